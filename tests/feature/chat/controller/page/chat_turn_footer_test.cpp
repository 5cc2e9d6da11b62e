// The chat page's footer and actions on a fake clock: the working indicator's verbs and hints, the
// approval banners' countdown, expiry and dismissal, the scheduled results' report, reply and
// restore, and the actions on a user's message (copy, select, a single delete).
#include "../../runtime/row_builder.h"
#include "fake_chat_controller.h"
#include "fake_chat_page_services.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/timeline/typing_indicator_text.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

using test::Row;

// Checks the parts of a chat page that surround its messages, from the typing indicator to the
// actions on a single message. The fixture's services write what the page asks for into lists, so
// a test reads the outcome from those lists, from the fake chat's recorded actions or from the
// page's models. A typical path is to publish a ChatUiState, open the page, move the fake clock
// and compare. The clock starts at this fixed moment, so deadlines and the order of the verbs are
// the same in every run.
constexpr qint64 kStartMs = 1'760'000'000'000;
// Separates the readable text of a result message from the JSON that follows it; scheduled()
// builds its rows in this form.
const QString marker = u"OSVARA_TASK_RESULT_JSON:"_s;

// Holds the fakes and the recording lists for one test. The services keep pointers to its members
// and lambdas that capture it, so TearDown closes the page while they all still exist.
class ChatTurnFooterTest : public ::testing::Test {
protected:
    void SetUp() override { chat.page()->setServices(pageServices(replyContext)); }
    // The reply context is a parameter so that a test can give the page the one the composer uses
    // instead of the fixture's own. Its address is kept, so it must outlive the page's use of it.
    ChatPageServices pageServices(ScheduledReplyContextProvider &reply)
    {
        ChatPageServices services;
        services.scheduler = &clock;
        services.replyContext = &reply;
        services.scheduledRuns = runs;
        services.openRunReport = [this](const ScheduledTaskRun &run) { reports.push_back(run); };
        // Recorded as route, bar and packId, such as "/service-detail|web-search"; without a
        // packId nothing follows the bar.
        services.navigate = [this](const QString &route, const QVariant &arg) {
            navigations << route + u"|"_s + arg.toMap().value(u"packId"_s).toString();
        };
        services.copyText = [this](const QString &t) { copied << t; };
        // Successes and errors share one list, told apart by prefix, so a test can check their
        // order and that no other toast appeared.
        services.showSuccess = [this](const QString &t) { toasts << u"ok:"_s + t; };
        services.showError = [this](const QString &t) { toasts << u"error:"_s + t; };
        return services;
    }
    void TearDown() override { chat.page()->close(); }

    // Six rounds of events and due timers let a chain of queued steps run to its end without
    // moving the time.
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::processEvents();
            clock.advance(0);
        }
    }
    void advance(qint64 ms)
    {
        clock.advance(ms);
        settle();
    }
    ChatPageController &page() { return *chat.page(); }

    // Builds a state of conversation c1. hasMessages follows from the rows, so the two cannot
    // contradict each other.
    static ChatUiState state(const QList<ChatMessage> &rows, bool turnActive = false,
                             const QString &activity = {})
    {
        ChatUiState ui;
        ui.active = true;
        ui.conversationId = u"c1"_s;
        ui.messages = rows;
        ui.hasMessages = !rows.isEmpty();
        ui.turnActive = turnActive;
        ui.activityLabel = activity;
        return ui;
    }
    // Makes an approval of c1 that runs out inMs after the clock's present time; a negative value
    // puts the deadline in the past.
    PendingApproval approval(const QString &id, qint64 inMs,
                             const QString &summary = u"exec: npm test"_s) const
    {
        // The times are in microseconds, so the deadline is added up in milliseconds and
        // multiplied by 1000: an inMs of 42'000 ends 42'000'000 µs from now.
        return PendingApproval{id,
                               summary,
                               u"c1"_s,
                               ChatDateTime{clock.nowMicroseconds(), true},
                               ChatDateTime{(clock.nowMilliseconds() + inMs) * 1000, true},
                               false};
    }
    // Every row made here has the time 1. A test that needs a later result builds its row by hand.
    static ChatMessage scheduled(const QString &id, const QString &json)
    {
        return Row(id).conversation(u"c1"_s).time(1).text(u"Run done\n"_s + marker + json).m;
    }

    osvara::test::FakeScheduler clock{kStartMs};
    osvara::test::FakeChatController chat;
    ScheduledReplyContextProvider replyContext;
    std::shared_ptr<osvara::test::RecordingScheduledRuns> runs =
        std::make_shared<osvara::test::RecordingScheduledRuns>();
    QStringList navigations, copied, toasts;
    std::vector<ScheduledTaskRun> reports;
};

// --- the working indicator

TEST_F(ChatTurnFooterTest, AVerbEveryFourSecondsFromTheClock)
{
    page().open(QVariant(), true);
    settle();
    EXPECT_FALSE(page().typing()->shown());
    chat.publish(state({}, true, u"Searching the web..."_s));
    TypingIndicatorController &typing = *page().typing();
    ASSERT_TRUE(typing.shown());
    // The clock has not moved since the state was published, so this gives the same sequence the
    // indicator started with.
    const QStringList verbs = rotatedVerbSequence(clock.nowMicroseconds());
    // The activity's own trailing dots are dropped: "Searching the web..." appears after the verb
    // as "... Searching the web".
    EXPECT_EQ(typing.label(), verbs.at(0) + u"... Searching the web"_s);
    advance(3'999);
    EXPECT_EQ(typing.verb(), verbs.at(0));
    advance(1);
    EXPECT_EQ(typing.label(), verbs.at(1) + u"... Searching the web"_s);
    // One step of 4'000 ms is already done. Another 68 make 69 steps, or 276'000 ms, which is one
    // full round of the verbs.
    advance(4'000 * 68);
    EXPECT_EQ(typing.verb(), verbs.at(0)); // after the 69th back to the first
}

TEST_F(ChatTurnFooterTest, AHintChangeKeepsTheVerbAndItsTime)
{
    page().open(QVariant(), true);
    chat.publish(state({}, true));
    TypingIndicatorController &typing = *page().typing();
    const QString first = typing.verb();
    EXPECT_EQ(typing.label(), first + u"..."_s); // "Working..." gives no hint
    // The new hint arrives halfway through the verb's four seconds. The verb still changes at
    // 2'000 + 1'999 + 1 = 4'000 ms; a timer restarted by the hint would hold it until 6'000 ms.
    advance(2'000);
    chat.publish(state({}, true, u"Reading report.pdf"_s));
    EXPECT_EQ(typing.label(), first + u"... Reading report.pdf"_s);
    advance(1'999);
    EXPECT_EQ(typing.verb(), first);
    advance(1);
    EXPECT_NE(typing.verb(), first);
    EXPECT_TRUE(typing.label().endsWith(u"... Reading report.pdf"_s));
}

TEST_F(ChatTurnFooterTest, EachWorkingPhaseStartsAtANewVerbAndEndsItsTimer)
{
    page().open(QVariant(), true);
    settle();
    // Counted after settling, so timers the page keeps for other reasons are part of the baseline
    // and only the indicator's own makes a difference.
    const size_t idle = clock.pendingTimers();
    chat.publish(state({}, true));
    settle();
    EXPECT_EQ(clock.pendingTimers(), idle + 1);
    chat.publish(state({}, false));
    settle();
    EXPECT_FALSE(page().typing()->shown());
    // Back to the baseline: a timer left over from the ended phase would add up with every turn.
    EXPECT_EQ(clock.pendingTimers(), idle);
    clock.lag(7); // 7 µs later: the sequence starts seven verbs on
    chat.publish(state({}, true));
    // The expected verb is worked out for the new time, so an indicator that went on with the
    // first phase's sequence would fail here.
    EXPECT_EQ(page().typing()->verb(), rotatedVerbSequence(clock.nowMicroseconds()).first());
}

// --- the approval banners

TEST_F(ChatTurnFooterTest, CountdownRedrawsEverySecondAndStopsAt120)
{
    page().open(QVariant(), true);
    ChatUiState ui = state({});
    // One deadline below the limit of 120 s and one above it, with two kinds of summary: "exec: "
    // is cut off and the command is quoted, while "approval required" names no command and gives
    // the general sentence.
    ui.approvals = {approval(u"a1"_s, 42'000), approval(u"a2"_s, 200'000, u"approval required"_s)};
    chat.publish(ui);
    ApprovalBannerModel &banners = *page().approvalBanners();
    ASSERT_EQ(banners.rows().size(), 2);
    EXPECT_EQ(banners.rows().at(0).sentence, u"I need your approval to run this command: npm test"_s);
    EXPECT_EQ(banners.rows().at(0).countdown, u"Expires in 42s"_s);
    EXPECT_EQ(banners.rows().at(1).sentence, u"I need your approval to continue."_s);
    EXPECT_EQ(banners.rows().at(1).countdown, u"Expires in 120s"_s);
    // Watches from after the first drawing, so the count covers the ticks alone.
    QSignalSpy redraws(&banners, &QAbstractItemModel::dataChanged);
    advance(1'000);
    EXPECT_EQ(banners.rows().at(0).countdown, u"Expires in 41s"_s);
    EXPECT_EQ(banners.rows().at(1).countdown, u"Expires in 120s"_s);
    EXPECT_EQ(redraws.count(), 1); // only the banner whose text changed
    // 80 s have now passed, so the second approval has 200 - 80 = 120 s left and the text is the
    // same as under the limit. The first ran out at 42 s, but its row stays while the published
    // state holds it, which keeps the second at index 1.
    advance(79'000);
    EXPECT_EQ(banners.rows().at(1).countdown, u"Expires in 120s"_s); // 120 s left exactly
    // The first second below the limit, 200 - 81 = 119, and so the first change of this text.
    advance(1'000);
    EXPECT_EQ(banners.rows().at(1).countdown, u"Expires in 119s"_s);
}

TEST_F(ChatTurnFooterTest, AnExpiredApprovalIsDismissed1200msLater)
{
    page().open(QVariant(), true);
    ChatUiState ui = state({});
    ui.approvals = {approval(u"a1"_s, 3'000)};
    chat.publish(ui);
    ApprovalBannerModel &banners = *page().approvalBanners();
    // One millisecond before the deadline the banner is still open; the next one expires it.
    advance(2'999);
    EXPECT_FALSE(banners.rows().at(0).expired);
    advance(1);
    ASSERT_TRUE(banners.rows().at(0).expired);
    EXPECT_TRUE(chat.actions.isEmpty());
    // The expired banner stays for 1'200 ms before the chat is told: at 3'000 + 1'199 ms nothing
    // has been sent, at 4'200 ms the dismissal goes out.
    advance(1'199);
    EXPECT_TRUE(chat.actions.isEmpty());
    advance(1);
    EXPECT_EQ(chat.actions, QStringList{u"dismiss:a1|c1"_s});
    advance(5'000);
    EXPECT_EQ(chat.actions.size(), 1); // once, although the state still holds it
}

TEST_F(ChatTurnFooterTest, AFlaggedOrPastApprovalExpiresAtOnce)
{
    page().open(QVariant(), true);
    ChatUiState ui = state({});
    PendingApproval flagged = approval(u"f"_s, 60'000);
    // The first deadline has passed before the banner exists, so the banner is expired from its
    // first publication, with no tick needed.
    ui.approvals = {approval(u"past"_s, -1'000), flagged};
    chat.publish(ui);
    ApprovalBannerModel &banners = *page().approvalBanners();
    EXPECT_TRUE(banners.rows().at(0).expired);
    EXPECT_FALSE(banners.rows().at(1).expired);
    advance(500);
    flagged.expired = true; // the runtime flags it before the deadline: the banner starts over
    // 500 ms have passed, so -1'500 from now is the same deadline as -1'000 was before. This
    // approval therefore keeps the dismissal time it already had.
    ui.approvals = {approval(u"past"_s, -1'500), flagged};
    chat.publish(ui);
    EXPECT_TRUE(banners.rows().at(1).expired);
    // 500 + 700 = 1'200 ms since the first approval expired, but only 700 ms since the other was
    // flagged, so one dismissal is due.
    advance(700);
    EXPECT_EQ(chat.actions, QStringList{u"dismiss:past|c1"_s});
    // 700 + 500 = 1'200 ms after the flag: the second dismissal counts from the moment of
    // flagging, not from the deadline at 60 s.
    advance(500);
    EXPECT_EQ(chat.actions, (QStringList{u"dismiss:past|c1"_s, u"dismiss:f|c1"_s}));
}

TEST_F(ChatTurnFooterTest, DecisionsGoToTheChatAndTheTickerEndsWithTheLastBanner)
{
    page().open(QVariant(), true);
    settle();
    const size_t idle = clock.pendingTimers();
    ChatUiState ui = state({});
    ui.approvals = {approval(u"a1"_s, 42'000)};
    chat.publish(ui);
    ApprovalBannerModel &banners = *page().approvalBanners();
    // Three decisions in a row on one banner all get through, because a decision does not remove
    // the row; only a state without the approval does.
    banners.allow(u"a1"_s);
    banners.alwaysAllow(u"a1"_s);
    banners.decline(u"a1"_s);
    banners.allow(u"other"_s); // no banner, no decision
    EXPECT_EQ(chat.actions,
              (QStringList{u"resolve:a1|allow-once"_s, u"resolve:a1|allow-always"_s, u"resolve:a1|deny"_s}));
    // A state without approvals empties the model, and the countdown's timer must end with it.
    chat.publish(state({}));
    settle();
    EXPECT_EQ(banners.count(), 0);
    EXPECT_EQ(clock.pendingTimers(), idle);
}

// --- scheduled results

TEST_F(ChatTurnFooterTest, ReadReportHandsTheRunToTheReport)
{
    // The adjacent raw strings form one JSON object. The second run has neither a title nor a run
    // id, yet its report can be opened too.
    chat.publish(state({scheduled(u"s1"_s, uR"({"status":"succeeded","title":"Digest","runId":"run-1",)"
                                           uR"("summary":"All fine","reportMarkdown":"# Report"})"_s),
                        scheduled(u"s2"_s, uR"({"status":"failed","error":"x"})"_s)}));
    page().open(QVariant(), true);
    ScheduledResultActions &results = *page().scheduledResults();
    // The row is found by its message id, and the run read from its JSON goes to the openRunReport
    // service.
    results.openReport(u"s1"_s);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].runId, u"run-1"_s);
    EXPECT_EQ(reports[0].taskName, u"Digest"_s);
    EXPECT_EQ(reports[0].summary(), u"All fine"_s);
    EXPECT_EQ(reports[0].reportMarkdown(), u"# Report"_s);
    results.openReport(u"s2"_s);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].scheduledFor,
              ChatDateTime::fromClock(clock)); // no "finishedAt": the moment of the tap
    // An id that matches no row opens nothing, so the count stays at two.
    results.openReport(u"unknown"_s);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(ChatTurnFooterTest, ReplySetsTheContextOfABlockedRun)
{
    const QString blocked =
        uR"({"status":"blocked","blockerKind":"input_required","question":"Which city?","taskId":"t1","runId":"r1","title":"Weather"})"_s;
    chat.publish(
        state({scheduled(u"s1"_s, blocked),
               scheduled(u"s2"_s, uR"({"status":"blocked","blockerKind":"quota","runId":"r2"})"_s)}));
    page().open(QVariant(), true);
    // s1 is the only run waiting for input, so opening the page may already have set it as the
    // context. Clearing makes sure that what follows comes from reply().
    replyContext.clear();
    // A run blocked by its quota has no question the user could answer, so replying to it sets no
    // context.
    page().scheduledResults()->reply(u"s2"_s);
    EXPECT_FALSE(replyContext.context());
    page().scheduledResults()->reply(u"s1"_s);
    ASSERT_TRUE(replyContext.context());
    EXPECT_EQ(*replyContext.context(),
              (ScheduledReplyContext{u"t1"_s, u"r1"_s, u"Weather"_s, u"input_required"_s}));
}

// Rows without an id (only sent, or still streaming) are named by their render key: the card's
// Reply and the message actions still find them.
TEST_F(ChatTurnFooterTest, RowsWithoutAnIdAnswerByTheirRenderKey)
{
    ChatMessage card = scheduled(QString(), uR"({"status":"blocked","blockerKind":"input_required",)"
                                            uR"("taskId":"t1","runId":"r1","title":"Weather"})"_s);
    // The row has an empty id, so this client id is the key it must be found by.
    card.clientMessageId = u"local-card"_s;
    ChatMessage mine = Row(QString()).conversation(u"c1"_s).user().time(2).text(u"Sent just now"_s).m;
    mine.clientMessageId = u"local-1"_s;
    chat.publish(state({card, mine}));
    page().open(QVariant(), true);
    settle();
    ChatRenderItemModel &items = *chat.items();
    QStringList keys;
    // The keys are read through the model's role, and those exact keys are then passed to the
    // page's actions.
    for (int i = 0; i < items.rowCount(); ++i)
        keys << items.data(items.index(i), ChatRenderItemModel::ActionKeyRole).toString();
    ASSERT_TRUE(keys.contains(u"local-card"_s)) << keys.join(u',').toStdString();
    ASSERT_TRUE(keys.contains(u"local-1"_s)) << keys.join(u',').toStdString();
    // Removes a context the page may have restored by itself for this single waiting run.
    replyContext.clear();
    page().scheduledResults()->reply(u"local-card"_s);
    ASSERT_TRUE(replyContext.context());
    EXPECT_EQ(replyContext.context()->scheduledRunId, u"r1"_s);
    MessageActionsController &actions = *page().messageActions();
    actions.openFor(u"local-1"_s, 500, 1000);
    ASSERT_TRUE(actions.isOpen());
    actions.copy();
    EXPECT_EQ(copied, QStringList{u"Sent just now"_s});
}

TEST_F(ChatTurnFooterTest, RestoreNeedsExactlyOneUnansweredRun)
{
    // The declared return type turns the joined pieces into a real QString, also where Qt's string
    // builder would make the sum an expression that refers to its operands.
    const auto blocked = [](const QString &run) -> QString {
        return uR"({"status":"blocked","blockerKind":"input_required","taskId":"t","title":"T","runId":")"_s +
               run + u"\"}"_s;
    };
    ChatMessage answer = Row(u"u1"_s).conversation(u"c1"_s).user().time(2).text(u"Paris"_s).m;
    // The spaces are deliberate: the run id in an answer must match r1 after trimming.
    answer.metadata = MessageMetadata{.scheduledRunId = u" r1 "_s};
    page().open(QVariant(), true);
    settle();
    chat.publish(state({scheduled(u"s1"_s, blocked(u"r1"_s)), scheduled(u"s2"_s, blocked(u"r2"_s))}));
    settle();
    EXPECT_FALSE(replyContext.context()); // two candidates
    // Naming a run settles the choice, so the rule of a single candidate does not apply here.
    page().scheduledResults()->restoreReplyContext(u"r2"_s);
    ASSERT_TRUE(replyContext.context());
    EXPECT_EQ(replyContext.context()->scheduledRunId, u"r2"_s);
    // Without this the context set by hand for r2 would satisfy the last checks, and the automatic
    // restore would go untested.
    replyContext.clear();
    chat.publish(state({scheduled(u"s1"_s, blocked(u"r1"_s)), answer, scheduled(u"s2"_s, blocked(u"r2"_s))}));
    settle();
    ASSERT_TRUE(replyContext.context()); // r1 is answered: r2 alone is left
    EXPECT_EQ(replyContext.context()->scheduledRunId, u"r2"_s);
}

// Opening a conversation shows the rows held from live events (here the newest run's result)
// while its history loads; only the loaded conversation decides, and the composer (sharing the
// page's reply context, as in the app) sends a plain message as no run's answer.
TEST_F(ChatTurnFooterTest, TwoWaitingRunsRestoreNoReplyAndOneWaitingRunDoes)
{
    // Replaces the services from SetUp before the page opens, so that the page and the composer
    // work on one reply context.
    chat.page()->setServices(pageServices(chat.replyContext));
    const auto blocked = [](const QString &run) -> QString {
        return uR"({"status":"blocked","blockerKind":"input_required","taskId":"task-weekly","title":"Weekly report","runId":")"_s +
               run + u"\"}"_s;
    };
    const ChatMessage older = scheduled(u"s1"_s, blocked(u"run-1"_s));
    // Built by hand for its time of 3, which leaves room for the user's answer at time 2 between
    // the two runs.
    const ChatMessage newer =
        Row(u"s2"_s).conversation(u"c1"_s).time(3).text(u"Run waits\n"_s + marker + blocked(u"run-2"_s)).m;
    page().open(QVariant(), true);
    settle();
    // Only run-2 is among the held rows, so a decision made now would wrongly find a single
    // candidate.
    ChatUiState opening = state({newer});
    chat.publish(opening); // the conversation switches to the rows it holds...
    opening.loadingMessages = true;
    // Published before any settling, so the queued decision already sees that the history is
    // loading.
    chat.publish(opening); // ...and its history starts loading in the same turn
    settle();
    EXPECT_FALSE(chat.replyContext.context());
    ChatUiState loaded = state({older, newer});
    loaded.loadingMessages = true;
    // The rows arrive while the loading flag is still set. The decision falls with the next state,
    // which clears it.
    chat.publish(loaded);
    loaded.loadingMessages = false;
    chat.publish(loaded);
    settle();
    EXPECT_FALSE(chat.replyContext.context()); // two candidates
    EXPECT_FALSE(chat.composer()->state().replying);

    chat.composer()->edit(u"Hello"_s, 5, 5);
    chat.composer()->send();
    ASSERT_EQ(chat.composerChat.sends.size(), 1);
    EXPECT_FALSE(chat.composerChat.sends.at(0).metadata.contains(u"scheduledRunId"_s));
    EXPECT_TRUE(chat.composerChat.sends.at(0).metadata.isEmpty());
    // Answers the first message, so the second one below is sent with nothing outstanding.
    chat.composerChat.sends[0].reply.resolve(SendMessageResult{true, u"c1"_s, std::nullopt});
    settle();

    // With the older run answered, the newer one alone waits: it becomes the reply.
    ChatMessage answer = Row(u"u1"_s).conversation(u"c1"_s).user().time(2).text(u"The sales team"_s).m;
    answer.metadata = MessageMetadata{.scheduledRunId = u"run-1"_s};
    // The answer names run-1 in its metadata, which takes that run off the candidates and leaves
    // run-2.
    chat.publish(state({older, answer, newer}));
    settle();
    ASSERT_TRUE(chat.replyContext.context());
    EXPECT_EQ(*chat.replyContext.context(),
              (ScheduledReplyContext{u"task-weekly"_s, u"run-2"_s, u"Weekly report"_s, u"input_required"_s}));
    EXPECT_TRUE(chat.composer()->state().replying);
    chat.composer()->edit(u"Only the totals"_s, 15, 15);
    chat.composer()->send();
    ASSERT_EQ(chat.composerChat.sends.size(), 2);
    EXPECT_EQ(chat.composerChat.sends.at(1).metadata.value(u"scheduledRunId"_s).toString(), u"run-2"_s);
}

TEST_F(ChatTurnFooterTest, TerminalRunsReloadTheListWhileThePageIsActive)
{
    page().open(QVariant(), true);
    settle();
    // Drops the calls made while the page opened, so the next check sees only the reload caused by
    // the finished run.
    chat.pageCalls.clear();
    runs->finishRun();
    EXPECT_EQ(chat.pageCalls, QStringList{u"loadConversations"_s});
    // An inactive page ignores the finished run, so the count stays at one.
    page().setActive(false);
    runs->finishRun();
    EXPECT_EQ(chat.pageCalls.size(), 1);
    page().close();
    // Closing takes the page's listener off; one left behind would be called for a page that is
    // closed.
    EXPECT_TRUE(runs->listeners.isEmpty());
}

TEST_F(ChatTurnFooterTest, AMentionOpensTheAgentsDetail)
{
    // A name of spaces leads nowhere and the next one is trimmed, so a single navigation proves
    // both.
    page().openAgent(u"  "_s);
    page().openAgent(u" web-search "_s);
    EXPECT_EQ(navigations, QStringList{u"/service-detail|web-search"_s});
}

// --- the message actions

TEST_F(ChatTurnFooterTest, CopyAndSelectCloseTheActions)
{
    // The second message has no text, which the copy further down relies on.
    chat.publish(state({Row(u"u1"_s).conversation(u"c1"_s).user().time(1).text(u"Hello there"_s).m,
                        Row(u"u2"_s).conversation(u"c1"_s).user().time(2).m}));
    MessageActionsController &actions = *page().messageActions();
    actions.openFor(u"u1"_s, 500, 1000);
    ASSERT_TRUE(actions.isOpen());
    // 500 of 1000 is the middle and gives 0. Further down, 950 gives -0.8 and 50 gives 0.8, so the
    // sign is opposite to the side that was pressed.
    EXPECT_DOUBLE_EQ(actions.alignment(), 0.0);
    actions.copy();
    EXPECT_FALSE(actions.isOpen());
    EXPECT_EQ(copied, QStringList{u"Hello there"_s});
    actions.openFor(u"u2"_s, 950, 1000);
    EXPECT_DOUBLE_EQ(actions.alignment(), -0.8);
    actions.copy(); // attachments only: an empty text, still "Message copied"
    EXPECT_EQ(copied, (QStringList{u"Hello there"_s, QString()}));
    EXPECT_EQ(toasts, (QStringList{u"ok:Message copied"_s, u"ok:Message copied"_s}));
    actions.openFor(u"u1"_s, 50, 1000);
    EXPECT_DOUBLE_EQ(actions.alignment(), 0.8);
    // Selecting closes the actions but opens a sheet, which keeps the message's text after the
    // actions are gone.
    actions.selectText();
    EXPECT_FALSE(actions.isOpen());
    EXPECT_TRUE(actions.selectSheetOpen());
    EXPECT_EQ(actions.selectSheetText(), u"Hello there"_s);
}

TEST_F(ChatTurnFooterTest, ASecondDeleteTapWhileOneRunsStartsNothing)
{
    chat.publish(state({Row(u"u1"_s).conversation(u"c1"_s).user().time(1).text(u"Hi"_s).m}));
    MessageActionsController &actions = *page().messageActions();
    actions.openFor(u"u1"_s, 300, 1000);
    actions.requestDelete();
    ASSERT_TRUE(actions.confirmingDelete());
    actions.answerDelete(false); // "Cancel": back to the actions, nothing deleted
    EXPECT_TRUE(actions.isOpen());
    EXPECT_FALSE(actions.deleting());
    EXPECT_TRUE(chat.actions.isEmpty());
    actions.requestDelete();
    actions.answerDelete(true);
    EXPECT_TRUE(actions.deleting());
    // The first delete has no answer yet. Asking and confirming again must add no second
    // "delete:u1" to the chat's actions.
    actions.requestDelete();
    actions.answerDelete(true);
    EXPECT_EQ(chat.actions, QStringList{u"delete:u1"_s});
    ASSERT_EQ(chat.deletes.size(), 1);
    // The value true means that the message was deleted; only this answer closes the actions and
    // shows the success toast.
    chat.deletes.first().resolve(core::Expected<bool, core::QentAppException>(true));
    settle();
    EXPECT_FALSE(actions.isOpen());
    EXPECT_FALSE(actions.deleting());
    EXPECT_EQ(toasts, QStringList{u"ok:Message deleted"_s});
}

TEST_F(ChatTurnFooterTest, ARefusedDeleteClosesAndAFailedOneStaysOpen)
{
    chat.publish(state({Row(u"u1"_s).conversation(u"c1"_s).user().time(1).text(u"Hi"_s).m}));
    MessageActionsController &actions = *page().messageActions();
    actions.openFor(u"u1"_s, 300, 1000);
    actions.requestDelete();
    actions.answerDelete(true);
    // A refusal is a normal answer with the value false. It closes the actions and shows the
    // page's own error text.
    chat.deletes.last().resolve(core::Expected<bool, core::QentAppException>(false));
    settle();
    EXPECT_FALSE(actions.isOpen());
    EXPECT_EQ(toasts, QStringList{u"error:Unable to delete message"_s});

    actions.openFor(u"u1"_s, 300, 1000);
    actions.requestDelete();
    // The chat keeps every delete it was asked for, so last() below is this second one; the first
    // already has its answer.
    actions.answerDelete(true);
    core::QentAppException failure;
    failure.message = u"offline"_s;
    // Here the call itself failed. The actions stay open so the user can try again, and the page
    // adds no toast: the one counted is from the refusal.
    chat.deletes.last().resolve(core::Expected<bool, core::QentAppException>(core::unexpected(failure)));
    settle();
    EXPECT_TRUE(actions.isOpen());
    EXPECT_FALSE(actions.deleting());
    EXPECT_EQ(toasts.size(), 1);
}

} // namespace
} // namespace osvara::chat
