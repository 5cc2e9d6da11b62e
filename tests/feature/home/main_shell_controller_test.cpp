// The shell controller over fake storage, clock, chat and journey: the restore rules, intents
// (chat, agent, scheduled), new work, the chat-state listener and held-back milestones.
#include "core/routes/route_keys.h"
#include "shell_harness.h"
#include "wait.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::test;
using namespace Qt::StringLiterals;
using core::ShellDestination;
using core::ShellIntent;

namespace {

// Runs the event loop three times, so that queued work, and work which that queues in turn, is
// done before the next check. Where the number of rounds is not known, the tests use waitFor
// instead.
void turn()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Builds the arguments of a chat route. A task id adds a reply context with a run id made from it,
// so "t-1" gives "run-t-1". Without one the key is absent, which is how the tests send an intent
// that has no reply context.
QVariantMap chatArgs(const QString &id, const QString &taskId = {})
{
    QVariantMap m{{u"conversationId"_s, id}};
    if (!taskId.isEmpty())
        m.insert(u"replyContext"_s, QVariantMap{{u"taskId"_s, QVariant(taskId)},
                                                {u"runId"_s, QVariant(u"run-"_s + taskId)},
                                                {u"blockerKind"_s, QVariant(u"input_required"_s)}});
    return m;
}

// One start of the shell: the account, the index the route asks for and what was stored before,
// followed by the destination and conversation it must land on.
struct RestoreCase {
    const char *name;
    // Without a value the user has no id at all, which is a different input from a blank id but
    // must lead to the same result.
    std::optional<QString> accountId;
    int initialIndex;
    std::optional<QString> storedDestination;
    // When set, the route brings the conversation "c-route" with it.
    bool withChatArgs;
    std::optional<QString> storedConversation;
    int index;
    QString conversationId; // empty: none
};

class ShellRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(ShellRestore, StartsOnTheStoredOrGivenDestinationAndConversation)
{
    const RestoreCase &c = GetParam();
    ShellHarness h;
    h.accountId = c.accountId;
    // What an earlier run stored for "user-1" (and for a blank id, which must never be used).
    for (const QString &id : {u"user-1"_s, u""_s, u"  "_s}) {
        // The key with an empty id is filled as well. A shell that trimmed "   " and still built a
        // key from it would find the stored 2 and fail the blankId case.
        if (c.storedDestination)
            h.storage.insert(u"macos_workspace_v2_"_s + id + u"_destination"_s, *c.storedDestination);
        if (c.storedConversation)
            h.storage.insert(u"macos_workspace_v2_"_s + id + u"_conversation"_s, *c.storedConversation);
    }
    // A route without arguments is passed as no value, not as an empty map.
    auto shell =
        h.shell(c.initialIndex, c.withChatArgs ? std::optional(chatArgs(u"c-route"_s)) : std::nullopt);
    EXPECT_EQ(shell->state().index, c.index);
    EXPECT_EQ(shell->state().hasChatArgs, !c.conversationId.isEmpty());
    EXPECT_EQ(shell->state().chatArgs.value(u"conversationId"_s).toString(), c.conversationId);
    EXPECT_TRUE(shell->state().isBuilt(c.index));
    // A user without an id stores nothing either.
    shell->select(2);
    // The first test guards the second, so the id is only read when there is one. With a usable id
    // the write goes to the same key whether or not the id had spaces around it.
    if (!c.accountId || c.accountId->trimmed().isEmpty())
        EXPECT_TRUE(h.writes.isEmpty());
    else
        EXPECT_EQ(h.writes.last(), ShellHarness::destinationKey() + u"=2"_s);
}

// A stored 9 is cut to the last destination, 3; a negative number and text that is no number both
// give 0. An initial index of 1 outranks the stored 2, while an initial 0 lets the stored one
// through. A conversation in the route outranks the stored one, and a blank stored conversation
// counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellRestore,
    ::testing::Values(RestoreCase{"storedScheduled", u"user-1"_s, 0, u"2"_s, false, {}, 2, {}},
                      RestoreCase{"trimmedId", u"  user-1 "_s, 0, u"3"_s, false, {}, 3, {}},
                      RestoreCase{"notANumber", u"user-1"_s, 0, u"abc"_s, false, {}, 0, {}},
                      RestoreCase{"tooLarge", u"user-1"_s, 0, u"9"_s, false, {}, 3, {}},
                      RestoreCase{"negative", u"user-1"_s, 0, u"-1"_s, false, {}, 0, {}},
                      RestoreCase{"routeAsksWork", u"user-1"_s, 1, u"2"_s, false, {}, 1, {}},
                      RestoreCase{"storedConversation", u"user-1"_s, 1, {}, false, u"c-9"_s, 1, u"c-9"_s},
                      RestoreCase{"blankConversation", u"user-1"_s, 1, {}, false, u"  "_s, 1, {}},
                      RestoreCase{
                          "routeConversationWins", u"user-1"_s, 1, {}, true, u"c-9"_s, 1, u"c-route"_s},
                      RestoreCase{"noId", std::nullopt, 0, u"2"_s, false, u"c-9"_s, 0, {}},
                      RestoreCase{"blankId", u"   "_s, 0, u"2"_s, false, u"c-9"_s, 0, {}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(MainShell, WorkBuiltWithChatArgumentsOpensThatConversationOnce)
{
    ShellHarness h;
    h.storage.insert(ShellHarness::conversationKey(), u"c-9"_s);
    auto shell = h.shell(0); // Discover first; Work is built when first selected
    EXPECT_TRUE(h.chatCalls.isEmpty());
    // The first selection builds Work, and building it is what opens the stored conversation.
    // Going away and coming back reuses the built page, so a second open call would mean that the
    // user's place in the chat is lost.
    shell->select(1);
    shell->select(0);
    shell->select(1);
    EXPECT_EQ(h.chatCalls, QStringList{u"open:c-9"_s});
}

TEST(MainShell, HomeWithNoShellQueuesDiscoverAndTheRestoredDestinationGivesWay)
{
    ShellHarness h;
    h.storage.insert(ShellHarness::destinationKey(), u"2"_s);
    core::RouteHooks hooks;
    hooks.isLoggedIn = [] { return true; };
    // The intents get the hooks before they are moved into the generator; the other way round they
    // would be handed a moved-from object.
    h.intents.installRouteHooks(hooks);
    const core::PageRoute r = core::RouteGenerator(std::move(hooks)).generateRoute({core::routes::home, {}});
    auto shell = h.shell(r.properties.value(u"initialIndex"_s).toInt());
    EXPECT_EQ(shell->state().index, 2); // restored
    // Intents queued before the shell existed are applied here and not during construction, so the
    // restored 2 stands until this call. The change is also stored, as the last write shows.
    shell->firstFrameShown();
    EXPECT_EQ(shell->state().index, 0); // the queued Discover applies at attach
    EXPECT_EQ(h.writes.last(), ShellHarness::destinationKey() + u"=0"_s);
}

TEST(MainShell, OnlyTheLaterOfTwoChatIntentsAppliesItsReplyContext)
{
    ShellHarness h;
    auto shell = h.shell(1);
    shell->firstFrameShown();
    h.intents.dispatch(ShellIntent{ShellDestination::Work, chatArgs(u"c-1"_s, u"t-1"_s), {}, {}});
    h.intents.dispatch(ShellIntent{ShellDestination::Work, chatArgs(u"c-2"_s, u"t-2"_s), {}, {}});
    // The harness holds both loads open, so the test decides in which order they end.
    ASSERT_EQ(h.loads.size(), 2u);
    EXPECT_EQ(h.chatCalls, (QStringList{u"load:c-1"_s, u"load:c-2"_s}));
    EXPECT_EQ(shell->state().chatArgs.value(u"conversationId"_s).toString(), u"c-2"_s);
    // A reply context is applied only if the chat reports the intent's conversation as the open
    // one, so the chat has to name c-2 before the loads end.
    shell->chatStateChanged(home::ShellChatSnapshot{u"c-2"_s, false});
    // The newer load ends first. A shell that listened to whichever load ended last would apply
    // t-1, or apply two contexts; exactly one, for t-2, shows that the overtaken load is ignored.
    h.loads[1].second.resolve(core::Done{});
    h.loads[0].second.resolve(core::Done{}); // the earlier load ends last
    turn();
    ASSERT_EQ(h.replyContexts.size(), 1u);
    ASSERT_TRUE(h.replyContexts[0].has_value());
    EXPECT_EQ(h.replyContexts[0]->scheduledTaskId, u"t-2"_s);

    // a chat intent without a reply context clears the earlier one
    h.intents.dispatch(ShellIntent{ShellDestination::Work, chatArgs(u"c-2"_s), {}, {}});
    h.loads.back().second.resolve(core::Done{});
    turn();
    // The second entry is a call without a value, which clears. If no call were made, the context
    // of t-2 would stay in place for what is written next in c-2.
    ASSERT_EQ(h.replyContexts.size(), 2u);
    EXPECT_FALSE(h.replyContexts[1].has_value());
}

TEST(MainShell, AChatIntentForAnotherOpenConversationAppliesNothing)
{
    ShellHarness h;
    auto shell = h.shell(1);
    shell->firstFrameShown();
    h.intents.dispatch(ShellIntent{ShellDestination::Work, chatArgs(u"c-1"_s, u"t-1"_s), {}, {}});
    // Another conversation is opened while c-1 is still loading. Applying the context now would
    // tie a message in c-other to the task t-1.
    shell->chatStateChanged(home::ShellChatSnapshot{u"c-other"_s, false});
    h.loads[0].second.resolve(core::Done{});
    turn();
    EXPECT_TRUE(h.replyContexts.empty());
}

TEST(MainShell, AChatIntentBeforeWorkIsBuiltBuildsWorkWithoutTheLoader)
{
    ShellHarness h;
    auto shell = h.shell(2);
    shell->firstFrameShown();
    h.intents.dispatch(ShellIntent{ShellDestination::Work, chatArgs(u"c-5"_s), {}, {}});
    EXPECT_EQ(shell->state().index, 1);
    EXPECT_TRUE(shell->state().workBuilt);
    // A page that is not built yet takes the conversation as its opening argument. The loader is
    // for a page that already exists; using it here too would ask for c-5 twice.
    EXPECT_TRUE(h.loads.empty());
    EXPECT_EQ(h.chatCalls, QStringList{u"open:c-5"_s});
}

TEST(MainShell, ASkillIntentPushesItsPageOnDiscoverWithTheWholeArgument)
{
    ShellHarness h;
    auto shell = h.shell(2);
    shell->firstFrameShown();
    QSignalSpy pushes(shell.get(), &home::MainShellController::pushRequested);
    const QVariantMap argument{{u"id"_s, u"skill-4"_s}, {u"item"_s, QVariantMap{{u"title"_s, u"Notes"_s}}}};
    ShellIntent intent{ShellDestination::Discover, {}, {}, {}};
    // The nested item matters: the push must carry the map as it was given, not just the id.
    intent.creatorSkill = QVariant(argument);
    h.intents.dispatch(intent);
    EXPECT_EQ(shell->state().index, 0);
    // The destination changes within dispatch, but the push comes on a later turn. This check
    // fails if both happen in one call.
    EXPECT_EQ(pushes.count(), 0);
    turn();
    ASSERT_EQ(pushes.count(), 1);
    EXPECT_EQ(pushes.at(0).at(0).toInt(), 0);
    EXPECT_EQ(pushes.at(0).at(1).toString(), core::routes::creatorPromptDetail);
    EXPECT_EQ(pushes.at(0).at(2).toMap(), argument);
}

TEST(MainShell, AnAgentIntentPushesItsDetailOnDiscoverAfterTheFrame)
{
    ShellHarness h;
    auto shell = h.shell(1);
    shell->firstFrameShown();
    QSignalSpy pushes(shell.get(), &home::MainShellController::pushRequested);
    // The shell may have loaded the journey before this point, so the checks below count from
    // here.
    const int loadsBefore = h.journey.loads;
    h.intents.dispatch(ShellIntent{ShellDestination::Discover, {}, {}, u"pack-7"_s});
    EXPECT_EQ(shell->state().index, 0);
    EXPECT_EQ(h.journey.loads, loadsBefore + 1); // Discover reloads the journey
    EXPECT_EQ(pushes.count(), 0);                // not before the frame
    turn();
    ASSERT_EQ(pushes.count(), 1);
    EXPECT_EQ(pushes.at(0).at(0).toInt(), 0);
    EXPECT_EQ(pushes.at(0).at(1).toString(), core::routes::serviceDetail);
    EXPECT_EQ(pushes.at(0).at(2).toMap().value(u"packId"_s).toString(), u"pack-7"_s);

    // The same path with a task in place of an agent: the push names destination 2, and Scheduled
    // is built by the intent itself.
    h.intents.dispatch(ShellIntent{ShellDestination::Scheduled, {}, u"task-3"_s, {}});
    EXPECT_TRUE(shell->state().scheduledBuilt);
    turn();
    ASSERT_EQ(pushes.count(), 2);
    EXPECT_EQ(pushes.at(1).at(0).toInt(), 2);
    EXPECT_EQ(pushes.at(1).at(1).toString(), core::routes::scheduledTaskDetails);
    EXPECT_EQ(pushes.at(1).at(2).toMap().value(u"taskId"_s).toString(), u"task-3"_s);
    EXPECT_EQ(h.journey.loads, loadsBefore + 1); // Scheduled does not reload it

    // A root push of a task and its run reaches the scheduled navigator with the run.
    ShellIntent withRun{ShellDestination::Scheduled, {}, u"t1"_s, {}};
    // With a run set, the pushed map holds both ids. The map is compared whole, so a lost run and
    // a stray extra key both fail.
    withRun.scheduledRunId = u"r9"_s;
    h.intents.dispatch(withRun);
    turn();
    ASSERT_EQ(pushes.count(), 3);
    EXPECT_EQ(pushes.at(2).at(0).toInt(), 2);
    EXPECT_EQ(pushes.at(2).at(2).toMap(), (QVariantMap{{u"taskId"_s, u"t1"_s}, {u"runId"_s, u"r9"_s}}));
}

TEST(MainShell, SelectingTheShownDestinationAgainAsksForItsRootPage)
{
    ShellHarness h;
    auto shell = h.shell(0);
    QSignalSpy roots(shell.get(), &home::MainShellController::destinationRootRequested);
    // Of these four selections only the two that repeat the shown destination, 2 on 2 and then 0
    // on 0, ask for the root page. The others are real changes and must leave the pages of the
    // destination as they were.
    shell->select(2);
    EXPECT_EQ(roots.count(), 0); // another destination keeps its pages
    shell->select(2);
    shell->select(0);
    shell->select(0);
    ASSERT_EQ(roots.count(), 2);
    EXPECT_EQ(roots.at(0).at(0).toInt(), 2);
    EXPECT_EQ(roots.at(1).at(0).toInt(), 0);
}

TEST(MainShell, AnIntentAfterDisposalChangesNothing)
{
    ShellHarness h;
    auto shell = h.shell(0);
    shell->firstFrameShown();
    EXPECT_TRUE(h.intents.hasListener());
    // Disposal has to take the shell off the intents. Otherwise the dispatch below would reach a
    // shell that is finished, and the intent would be used up instead of kept in the queue.
    shell->dispose();
    EXPECT_FALSE(h.intents.hasListener());
    h.intents.dispatch(ShellIntent{ShellDestination::Journey, {}, {}, {}});
    EXPECT_EQ(shell->state().index, 0);
    EXPECT_TRUE(h.intents.hasQueuedIntent()); // it waits for the next shell
}

TEST(MainShell, NewWorkClearsTheChatSelectsWorkAndRaisesTheFocusSlot)
{
    ShellHarness h;
    auto shell = h.shell(0);
    // The focus request is a number that goes up, not a flag, so asking twice can be told from
    // asking once. Only the step from this value is checked.
    const int before = h.workspace.workComposerFocusRequest();
    shell->newWork();
    EXPECT_EQ(h.chatCalls, QStringList{u"clear"_s});
    EXPECT_EQ(shell->state().index, 1);
    EXPECT_TRUE(shell->state().workBuilt);
    EXPECT_EQ(h.workspace.workComposerFocusRequest(), before + 1);
    EXPECT_EQ(h.writes.last(), ShellHarness::destinationKey() + u"=1"_s);
}

TEST(MainShell, NewWorkAfterARestartOpensNoRestoredConversation)
{
    ShellHarness h;
    // With c-9 stored and Work not built, selecting Work would open c-9. New work has to drop the
    // stored conversation before it builds the page, and the later return to Work must not bring
    // it back either, so "clear" stays the only chat call.
    h.storage.insert(ShellHarness::conversationKey(), u"c-9"_s);
    auto shell = h.shell(0); // the start lands on Discover, Work not yet built
    shell->newWork();
    EXPECT_EQ(h.chatCalls, QStringList{u"clear"_s});
    EXPECT_FALSE(shell->state().hasChatArgs);
    shell->select(0);
    shell->select(1);
    EXPECT_EQ(h.chatCalls, QStringList{u"clear"_s});
}

TEST(MainShell, OpeningAnAgentPrefillsTheComposerAndShowsWork)
{
    ShellHarness h;
    auto shell = h.shell(0);
    shell->openAgent(chat::SelectedMiniApp{u"pack-1"_s, u"Travel"_s, {}});
    ASSERT_TRUE(h.workspace.pendingMiniAppComposerDraft().has_value());
    EXPECT_EQ(h.workspace.pendingMiniAppComposerDraft()->miniApp.packId, u"pack-1"_s);
    // The draft names the agent but has no words in it; the text is left for the user to write.
    EXPECT_EQ(h.workspace.pendingMiniAppComposerDraft()->text, QString());
    EXPECT_EQ(shell->state().index, 1);
    EXPECT_EQ(h.writes.last(), ShellHarness::destinationKey() + u"=1"_s);
}

TEST(MainShell, TheConversationIsStoredWhenTheChatsChanges)
{
    ShellHarness h;
    auto shell = h.shell(1);
    // Only a changed id is stored. The busy flag flips in the first and third calls, and neither
    // of them writes.
    shell->chatStateChanged(home::ShellChatSnapshot{std::nullopt, true}); // unchanged id: nothing
    shell->chatStateChanged(home::ShellChatSnapshot{u"c-1"_s, false});
    shell->chatStateChanged(home::ShellChatSnapshot{u"c-1"_s, true});
    shell->chatStateChanged(home::ShellChatSnapshot{std::nullopt, false});
    // Losing the conversation writes an empty value over c-1, so that a restart does not open a
    // conversation the user has left.
    EXPECT_EQ(h.writes, (QStringList{ShellHarness::conversationKey() + u"=c-1"_s,
                                     ShellHarness::conversationKey() + u"="_s}));
}

TEST(MainShell, AccountLabelAndAvatarLetter)
{
    // With nothing usable in either argument the label falls back to a fixed word, and the avatar
    // letter for blank text matches its first letter.
    EXPECT_EQ(home::MainShellController::accountLabelOf(u"  "_s, u""_s), u"Account"_s);
    EXPECT_EQ(home::MainShellController::avatarLetterOf(u"   "_s), u"A"_s);
    EXPECT_EQ(home::MainShellController::accountLabelOf(u" "_s, u" ada@example.com "_s),
              u"ada@example.com"_s);
    // Upper-casing must work beyond ASCII. Taking one code unit would pass here but fail the next
    // check, where the letter and its accent are two.
    EXPECT_EQ(home::MainShellController::avatarLetterOf(u"ébloui"_s), u"É"_s);
    // a whole grapheme cluster: e and a combining acute accent
    EXPECT_EQ(home::MainShellController::avatarLetterOf(u"e\u0301mile"_s), u"E\u0301"_s);
}

TEST(MainShell, UpdateCheckAnswersThatAreNotTrueShowTheNotice)
{
    // Both answers hold a value, which the dereference in the last check relies on. Each round
    // gets its own harness and shell, so a notice from the first cannot be counted in the second.
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>(true)}) {
        ShellHarness h;
        h.updateAnswer = answer;
        auto shell = h.shell(0);
        QSignalSpy notices(shell.get(), &home::MainShellController::updateUnavailable);
        shell->checkForUpdates();
        turn();
        EXPECT_EQ(notices.count(), *answer ? 0 : 1);
    }
}

// Milestones: held while the chat is busy on Work or the shell is covered, dropped after 9 minutes.
class Milestones : public ::testing::Test {
protected:
    // Starts on Work, the destination where a busy chat holds milestones back. The first frame is
    // left to each test, because it sets off the first claim and some tests change the state
    // before that.
    void SetUp() override
    {
        shell = h.shell(1);
        spy = std::make_unique<QSignalSpy>(shell.get(), &home::MainShellController::milestoneRequested);
    }
    static journey::JourneyMilestone milestone(const QString &id)
    {
        return {id, QDate(2026, 3, 1), u"tok"_s, 7};
    }
    // The order of these three matters: members are destroyed from last to first, so the spy goes
    // before the shell it watches, and the shell before the harness it runs on.
    ShellHarness h;
    std::unique_ptr<home::MainShellController> shell;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(Milestones, AFreeShellShowsTheClaimedMilestoneAndAcknowledgesIt)
{
    shell->firstFrameShown();
    // A claim stays open until the test answers it, so claiming, showing and dismissing can be
    // checked one after the other.
    ASSERT_TRUE(waitFor([&] { return h.journey.claims == 1; }));
    h.journey.answer(milestone(u"m-1"_s));
    ASSERT_TRUE(waitFor([&] { return spy->count() == 1; }));
    EXPECT_EQ(spy->at(0).at(0).toString(), u"m-1"_s);
    EXPECT_EQ(h.journey.events, QStringList{u"milestone_shown"_s});
    shell->milestoneDismissed();
    // Waiting for the second event is enough for the checks below: the acknowledgement has to be
    // in place by the time the return is recorded.
    ASSERT_TRUE(waitFor([&] { return h.journey.events.size() == 2; }));
    EXPECT_EQ(h.journey.acknowledged, QStringList{u"m-1"_s});
    EXPECT_EQ(h.journey.events.last(), u"milestone_returned"_s);
    EXPECT_FALSE(shell->milestoneBusy());
}

TEST_F(Milestones, ABusyChatOnWorkClaimsNothing)
{
    // Set before a new shell replaces the fixture's, so that this one meets a busy chat from its
    // start. The spy still belongs to the replaced shell, which is why the claim count is read
    // here and not the signal.
    h.chat = home::ShellChatSnapshot{u"c-1"_s, true};
    shell = h.shell(1);
    shell->firstFrameShown();
    turn();
    EXPECT_EQ(h.journey.claims, 0);
    EXPECT_FALSE(shell->milestoneBusy());
}

TEST_F(Milestones, AMilestoneClaimedAsTheChatTurnsBusyWaitsUntilItIsFree)
{
    shell->firstFrameShown();
    ASSERT_TRUE(waitFor([&] { return h.journey.claims == 1; }));
    // The chat turns busy between the claim and its answer. It is too late to hold the claim back,
    // so the shell has to keep the milestone that arrives.
    shell->chatStateChanged(home::ShellChatSnapshot{u"c-1"_s, true});
    h.journey.answer(milestone(u"m-1"_s));
    ASSERT_TRUE(waitFor([&] { return shell->pendingMilestone().has_value(); }));
    EXPECT_EQ(spy->count(), 0);
    // Eight minutes is within the nine a held milestone may wait, so the same one is shown once
    // the chat is free.
    h.clock = h.clock.addSecs(8 * 60);
    shell->chatStateChanged(home::ShellChatSnapshot{u"c-1"_s, false}); // busy to free
    ASSERT_TRUE(waitFor([&] { return spy->count() == 1; }));
    EXPECT_EQ(spy->at(0).at(0).toString(), u"m-1"_s);
    EXPECT_EQ(h.journey.claims, 1); // the held one, not a new claim
}

TEST_F(Milestones, AHeldMilestoneOlderThanNineMinutesIsDroppedForANewClaim)
{
    shell->firstFrameShown();
    ASSERT_TRUE(waitFor([&] { return h.journey.claims == 1; }));
    shell->chatStateChanged(home::ShellChatSnapshot{u"c-1"_s, true});
    h.journey.answer(milestone(u"m-old"_s));
    ASSERT_TRUE(waitFor([&] { return shell->pendingMilestone().has_value(); }));
    // One second beyond the limit. The age counts at the moment the chat turns free: m-old is
    // dropped, and a second claim goes out in its place.
    h.clock = h.clock.addSecs(9 * 60 + 1);
    shell->chatStateChanged(home::ShellChatSnapshot{u"c-1"_s, false});
    ASSERT_TRUE(waitFor([&] { return h.journey.claims == 2; }));
    h.journey.answer(milestone(u"m-new"_s));
    ASSERT_TRUE(waitFor([&] { return spy->count() == 1; }));
    EXPECT_EQ(spy->at(0).at(0).toString(), u"m-new"_s);
}

TEST_F(Milestones, ACoveredShellHoldsTheMilestoneUntilItIsOnTopAgain)
{
    shell->firstFrameShown();
    ASSERT_TRUE(waitFor([&] { return h.journey.claims == 1; }));
    // The chat is free here, so being covered is the only thing that holds the milestone back.
    shell->setOnTop(false); // a page or dialog covers the shell
    h.journey.answer(milestone(u"m-1"_s));
    ASSERT_TRUE(waitFor([&] { return shell->pendingMilestone().has_value(); }));
    // Gives the shell time to show it by mistake; without these rounds a count of zero would prove
    // little.
    turn();
    EXPECT_EQ(spy->count(), 0);
    shell->setOnTop(true);
    ASSERT_TRUE(waitFor([&] { return spy->count() == 1; }));
    // Showing a held milestone also takes it out of the waiting place, so it cannot be shown a
    // second time.
    EXPECT_FALSE(shell->pendingMilestone().has_value());
}

TEST(MainShell, CreatingAFolderTrimsTheNameAndSkipsABlankOne)
{
    ShellHarness h;
    auto shell = h.shell(0);
    // A blank name makes no call at all, so the single entry below comes from the second name,
    // without its spaces.
    shell->createFolder(u"   "_s);
    shell->createFolder(u"  Trips "_s);
    EXPECT_EQ(h.chatCalls, QStringList{u"folder:Trips"_s});
}

} // namespace

// A view hands a route's argument on as a script value: the route reads it as the map it holds.
TEST(MainShell, ADesktopRouteReadsAnArgumentAViewHandsOnAsAScriptValue)
{
    ShellHarness h;
    auto shell = h.shell(0);
    // Script values belong to an engine, so it has to live as long as the loop that uses them.
    QJSEngine engine;
    const QVariantMap map{{u"packId"_s, u"pack-7"_s}};
    // The second variant holds a QJSValue around the map, so the route must unwrap it before
    // looking up packId. The type name in the message tells which of the two forms failed.
    for (const QVariant &argument :
         QVariantList{QVariant(map), QVariant::fromValue(engine.toScriptValue(map))}) {
        const home::DesktopRoute r = shell->desktopRoute(core::routes::serviceDetail, argument);
        EXPECT_EQ(r.properties.value(u"packId"_s).toString(), u"pack-7"_s) << argument.typeName();
    }
}

// The navigator pushes the route it asks for at once: each ask makes the page's controller, one
// for each page, which the page owns.
TEST(MainShell, ADesktopRouteMakesItsPagesControllerWhenTheNavigatorAsks)
{
    ShellHarness h;
    QObject owner;
    int made = 0;
    // The hook works in two steps: the outer call takes the argument and returns a function, and
    // that function makes the controller. Counting in the inner one shows that each route asked
    // for runs it exactly once.
    h.routeHooks.serviceDetailPage = [&](const QString &) -> std::function<QObject *()> {
        return [&] {
            ++made;
            // The owner plays the part of the page: as parent it deletes both controllers when it
            // goes.
            return new QObject(&owner);
        };
    };
    auto shell = h.shell(0);
    const QVariantMap map{{u"packId"_s, u"pack-7"_s}};
    const home::DesktopRoute first = shell->desktopRoute(core::routes::serviceDetail, map);
    const home::DesktopRoute second = shell->desktopRoute(core::routes::serviceDetail, map);
    EXPECT_EQ(made, 2);
    QObject *a = first.properties.value(u"controller"_s).value<QObject *>();
    QObject *b = second.properties.value(u"controller"_s).value<QObject *>();
    // Two routes for the same argument must not share a controller. The page that closed first
    // would delete it while the other still used it.
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
}
