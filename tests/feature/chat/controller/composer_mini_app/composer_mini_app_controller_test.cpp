// The mention controller over a fake catalog: filtering, the row actions by agent state, the
// highlight, the picker's refreshes and enabling an agent from the composer.
#include "agent_fixtures.h"
#include "feature/chat/controller/composer_mini_app/composer_mini_app_controller.h"
#include "feature/chat/controller/composer_mini_app/mention_rules.h"
#include "wait.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using namespace osvara::chat;
using namespace osvara::chat::test;

namespace {

// Keeps the list order, so comparing the result checks the order as well as the members.
QStringList ids(const QList<store::ServicePack> &packs)
{
    QStringList out;
    for (const auto &p : packs)
        out << p.id();
    return out;
}

// Five agents cover the states: research and calendar are ready, the other three are disabled, not
// ready and not entitled. The controller is declared after the catalog and so is destroyed before
// the catalog it works on.
class MentionController : public testing::Test {
protected:
    FakeAgentCatalog catalog;
    std::unique_ptr<ComposerMiniAppController> mentions;

    void SetUp() override
    {
        // The calendar's keyword "scheduling" appears in neither its id nor its name, so a match
        // on it can only come from the keywords.
        catalog.set(
            {agent(u"research"_s, u"Research Assistant"_s),
             agent(
                 u"calendar"_s, u"Calendar"_s, u"ready"_s,
                 {{u"manifest"_s, QJsonObject{{u"discovery"_s,
                                               QJsonObject{{u"keywords"_s, QJsonArray{u"scheduling"_s}}}}}}}),
             agent(u"budget"_s, u"Budget"_s, u"disabled"_s), agent(u"shop"_s, u"Shopping"_s, u"notReady"_s),
             agent(u"notes"_s, u"Notes"_s, u"notEntitled"_s)});
        mentions = std::make_unique<ComposerMiniAppController>(catalog);
    }
};

TEST_F(MentionController, FiltersLeavingSelectedOutAndMatchesInsideKeywords)
{
    // The second argument is the caret, here right behind the "@". The empty query lists every
    // agent in catalog order, including those that cannot be added.
    mentions->updateComposer(u"@"_s, 1);
    EXPECT_EQ(ids(mentions->state().matches),
              (QStringList{u"research"_s, u"calendar"_s, u"budget"_s, u"shop"_s, u"notes"_s}));
    mentions->selectPack(mentions->state().matches.first());
    // The token is retyped after other text, with the caret at 3, behind "x @". The selected agent
    // is now left out of the list.
    mentions->updateComposer(u"x @"_s, 3);
    EXPECT_FALSE(ids(mentions->state().matches).contains(u"research"_s));
    // "HEDUL" sits in the middle of the keyword "scheduling".
    mentions->updateComposer(u"x @HEDUL"_s, 8);
    EXPECT_EQ(ids(mentions->state().matches), QStringList{u"calendar"_s});
    mentions->updateComposer(u"x @zzz"_s, 6);
    // A query without matches keeps the picker open on an empty list; only the loss of the active
    // token closes it here.
    EXPECT_TRUE(mentions->state().isPickerOpen);
    EXPECT_TRUE(mentions->state().matches.isEmpty());
    // Deleting the token lists the agent again.
    mentions->setSelected({});
    mentions->updateComposer(u"@res"_s, 4);
    EXPECT_EQ(ids(mentions->state().matches), QStringList{u"research"_s});
}

// The refresh belongs to the change from closed to open, not to each keystroke, so three updates
// of one token cost a single call.
TEST_F(MentionController, OpeningRefreshesOnceAndTypingOnDoesNot)
{
    mentions->updateComposer(u"@"_s, 1);
    mentions->updateComposer(u"@r"_s, 2);
    mentions->updateComposer(u"@re"_s, 3);
    EXPECT_EQ(catalog.invalidateCalls, 1);
    // The blank before the caret ends the token and closes the picker. The next "@" opens it anew,
    // which brings the count to 2.
    mentions->updateComposer(u"@re "_s, 4);
    EXPECT_FALSE(mentions->state().isPickerOpen);
    mentions->updateComposer(u"@re @"_s, 5);
    EXPECT_EQ(catalog.invalidateCalls, 2);
}

TEST_F(MentionController, HighlightDoesNotWrap)
{
    mentions->updateComposer(u"@"_s, 1);
    mentions->moveActive(-1);
    EXPECT_EQ(mentions->state().activeIndex, 0);
    // Seven steps over five rows would reach index 7; the highlight stops at 4, the last row,
    // where wrapping would have given 2.
    for (int i = 0; i < 7; ++i)
        mentions->moveActive(1);
    EXPECT_EQ(mentions->state().activeIndex, 4);
    EXPECT_EQ(mentions->activePack()->id(), u"notes"_s);
    // The row model must carry the same highlight as the state, since it is kept in the rows as
    // well as in activeIndex.
    EXPECT_EQ(mentions->matchRows()->rows().at(4).highlighted, true);
    // Fewer matches clamp the highlight.
    mentions->updateComposer(u"@cal"_s, 4);
    // The index was 4 before the list shrank; left there, it would point past the matches for
    // "cal".
    EXPECT_EQ(mentions->state().activeIndex, 0);
}

// One agent state with the catalog's freshness and the three answers expected from the rules.
struct StateCase {
    const char *kind;
    bool fresh;
    bool canAdd;
    bool canEnable;
    MiniAppRowAction::Value action;
};

class AgentStates : public testing::TestWithParam<StateCase> {};

// The three rules must agree with each other: Add goes with canAdd, Enable with canEnableInline,
// and View is left when both are false. A stale catalog makes both false, so even a ready agent
// only offers View.
TEST_P(AgentStates, DecideTheRowAction)
{
    const auto &c = GetParam();
    const auto pack = agent(u"a"_s, u"A"_s, QString::fromLatin1(c.kind));
    EXPECT_EQ(mention_rules::canAdd(pack, c.fresh), c.canAdd);
    EXPECT_EQ(mention_rules::canEnableInline(pack, c.fresh), c.canEnable);
    EXPECT_EQ(mention_rules::rowAction(pack, c.fresh), c.action);
}

INSTANTIATE_TEST_SUITE_P(Cases, AgentStates,
                         testing::Values(StateCase{"ready", true, true, false, MiniAppRowAction::Add},
                                         StateCase{"disabled", true, false, true, MiniAppRowAction::Enable},
                                         StateCase{"notReady", true, false, false, MiniAppRowAction::View},
                                         StateCase{"notEntitled", true, false, false, MiniAppRowAction::View},
                                         StateCase{"ready", false, false, false, MiniAppRowAction::View},
                                         StateCase{"disabled", false, false, false, MiniAppRowAction::View}),
                         [](const auto &c) {
                             // Kinds occur twice in the table, so the freshness is added to keep
                             // the test names unique, as in "readyFresh" and "readyStale".
                             return std::string(c.param.kind) + (c.param.fresh ? "Fresh" : "Stale");
                         });

// The extra values replace the "1.0.0" that the ready state sets. A version of one blank counts as
// missing, although runtimeReady stays true.
TEST(AgentRuntime, AnActiveRuntimeNeedsAVersion)
{
    EXPECT_FALSE(mention_rules::canAdd(
        agent(u"a"_s, u"A"_s, u"ready"_s, {{u"activeRuntimeVersion"_s, u" "_s}}), true));
    // With a null active version, the installed version "1.2" takes its place and the agent can be
    // added.
    EXPECT_TRUE(mention_rules::canAdd(
        agent(u"a"_s, u"A"_s, u"ready"_s,
              {{u"activeRuntimeVersion"_s, QJsonValue()}, {u"installedVersion"_s, u"1.2"_s}}),
        true));
}

// Adds the enable round trip: enable() starts it and records the outcome, settle() answers the
// store request and waits for that outcome.
class Enabling : public MentionController {
protected:
    // Empty until the enable finishes, which lets a test tell "still waiting" from any outcome.
    std::optional<MiniAppEnableResult> result;
    // The id must be one of the catalog's, because the optional pack is dereferenced unchecked.
    void enable(const QString &id)
    {
        mentions->enableAndSelect(*mentions->packById(id))
            .onFinished(nullptr, [this](const MiniAppEnableResult &r) { result = r; });
    }
    // Call it after enable(): the wait ends once result holds a value, so a result left from an
    // earlier enable would end it too early.
    void settle(int status, const QByteArray &json)
    {
        catalog.enableReply.resolve(storeReply(status, json));
        ASSERT_TRUE(osvara::test::waitFor([&] { return result.has_value(); }));
    }
};

// The first enable is never answered here, so budget stays busy for the whole test.
TEST_F(Enabling, AnotherEnableRunningGivesPendingAndSendsNothing)
{
    enable(u"budget"_s);
    EXPECT_EQ(mentions->state().busyPackId, u"budget"_s);
    std::optional<MiniAppEnableResult> second;
    mentions->enableAndSelect(*mentions->packById(u"notes"_s)).onFinished(nullptr, [&](const auto &r) {
        second = r;
    });
    // The outcome is there without waiting for anything. Notes is not entitled, yet the answer is
    // pending and not failed: the running enable decides before the agent's own state matters.
    EXPECT_EQ(second, MiniAppEnableResult::pending);
    EXPECT_EQ(catalog.enableRequests, QStringList{u"budget"_s});
}

// Here no enable runs; the mark in the catalog alone is enough to answer pending at once, without
// a request.
TEST_F(Enabling, AlreadyPendingSendsNothing)
{
    catalog.markEnablePending(u"budget"_s);
    enable(u"budget"_s);
    EXPECT_EQ(result, MiniAppEnableResult::pending);
    EXPECT_TRUE(catalog.enableRequests.isEmpty());
}

// The pending flag tells whether the reply's operation counts as still running.
struct OperationCase {
    const char *name;
    QByteArray reply;
    bool pending;
};

class EnableOperation : public Enabling, public testing::WithParamInterface<OperationCase> {};

TEST_P(EnableOperation, RunningOperationsWaitOthersRefresh)
{
    // Set for the pending cases too, so that a refresh would be possible there and the empty
    // refreshRequests shows that none was asked for.
    catalog.refreshed = agent(u"budget"_s, u"Budget"_s, u"ready"_s);
    enable(u"budget"_s);
    settle(202, GetParam().reply);
    if (GetParam().pending) {
        EXPECT_EQ(result, MiniAppEnableResult::pending);
        EXPECT_TRUE(mentions->state().pendingEnablePackIds.contains(u"budget"_s));
        EXPECT_TRUE(catalog.refreshRequests.isEmpty());
    } else {
        // The selection rests on the refreshed pack, which is now ready, and not on the state
        // named in the reply; that is why "failed" and "cancelled" also end as selected here.
        EXPECT_EQ(result, MiniAppEnableResult::selected);
        EXPECT_EQ(catalog.refreshRequests, QStringList{u"budget"_s});
        ASSERT_EQ(mentions->state().selectedMiniApps.size(), 1);
        EXPECT_EQ(mentions->state().selectedMiniApps.first().packId, u"budget"_s);
    }
    // Pending also frees the composer: the agent stays marked as pending, but it no longer blocks
    // another enable as busy.
    EXPECT_FALSE(mentions->state().busyPackId);
}

// The state is read without regard to case or outer blanks, so " Downloading " counts as running,
// and the operation may sit at the top or under "data". A blank state, a number, a text in place
// of the map or no operation at all counts as not running and leads to the refresh.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnableOperation,
    testing::Values(OperationCase{"running", R"({"operation":{"state":" Downloading "}})", true},
                    OperationCase{"runningUnderData", R"({"data":{"operation":{"state":"queued"}}})", true},
                    OperationCase{"ready", R"({"operation":{"state":"READY"}})", false},
                    OperationCase{"failedState", R"({"operation":{"state":"failed"}})", false},
                    OperationCase{"cancelled", R"({"operation":{"state":"cancelled"}})", false},
                    OperationCase{"emptyState", R"({"operation":{"state":"  "}})", false},
                    OperationCase{"stateNotText", R"({"operation":{"state":7}})", false},
                    OperationCase{"operationNotMap", R"({"operation":"queued"})", false},
                    OperationCase{"noOperation", R"({"ok":true})", false}),
    [](const auto &c) { return std::string(c.param.name); });

// A 200 reply alone is not success: the agent is judged again after the refresh, and one whose
// runtime is not ready is not selected.
TEST_F(Enabling, RefreshedAgentThatCannotBeAddedFails)
{
    catalog.refreshed = agent(u"budget"_s, u"Budget"_s, u"notReady"_s);
    enable(u"budget"_s);
    settle(200, R"({"ok":true})");
    EXPECT_EQ(result, MiniAppEnableResult::failed);
    EXPECT_TRUE(mentions->state().selectedMiniApps.isEmpty());
    EXPECT_FALSE(mentions->state().busyPackId);
}

// Two ways to fail: a response with status 500, and an error in place of a response. Both must end
// as failed and clear the busy mark, or later enables would answer pending.
TEST_F(Enabling, RefusedOrThrownEnableFails)
{
    enable(u"budget"_s);
    settle(500, R"({"message":"no"})");
    EXPECT_EQ(result, MiniAppEnableResult::failed);
    EXPECT_FALSE(mentions->state().busyPackId);
    // Both resets must come before the next enable(): the old result would satisfy the wait at
    // once, and enablePack takes its future from the promise held at the time of the call.
    result.reset();
    catalog.enableReply = {};
    enable(u"budget"_s);
    core::QentAppException offline;
    offline.message = u"offline"_s;
    catalog.enableReply.resolve(core::unexpected(offline));
    ASSERT_TRUE(osvara::test::waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(result, MiniAppEnableResult::failed);
    EXPECT_FALSE(mentions->state().busyPackId);
}

// Shop is installed and on, but its runtime is not ready. The refused selection also leaves the
// picker open, so the user can choose another agent.
TEST_F(MentionController, SelectingAnAgentThatCannotBeAddedChangesNothing)
{
    mentions->updateComposer(u"@"_s, 1);
    mentions->selectPack(*mentions->packById(u"shop"_s));
    EXPECT_TRUE(mentions->state().selectedMiniApps.isEmpty());
    EXPECT_TRUE(mentions->state().isPickerOpen);
}

TEST_F(MentionController, StaleCatalogShowsSpinnersAndAddableRail)
{
    // Keeps the packs and turns only the freshness off; set() takes the list by value, so passing
    // the catalog's own list is fine.
    catalog.set(catalog.state.packs, false);
    mentions->updateComposer(u"@"_s, 1);
    // Opening already starts the refresh, so ensureLoaded is not called as well. It is called on
    // the next keystroke, while the catalog is still stale.
    EXPECT_EQ(catalog.ensureLoadedCalls, 0);
    mentions->updateComposer(u"@r"_s, 2);
    EXPECT_EQ(catalog.ensureLoadedCalls, 1);
    EXPECT_EQ(mentions->matchRows()->rows().first().action, MiniAppRowAction::View);
    EXPECT_EQ(mentions->addableRows()->count(), 0);
    // No updateComposer follows: the changed signal alone must rebuild the rows and turn View into
    // Add.
    catalog.set(catalog.state.packs, true);
    EXPECT_EQ(mentions->matchRows()->rows().first().action, MiniAppRowAction::Add);
    // Research and calendar, the two ready agents.
    EXPECT_EQ(mentions->addableRows()->count(), 2);
}

} // namespace
