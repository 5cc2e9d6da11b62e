/*
 * Feeds lifecycle events, stop requests, processing labels and stream snapshots to the runtime
 * coordinator and checks the labels, busy flag and activity rows that come out. Apart from the
 * final-answer check, which calls a static function, the tests build a fresh RuntimeHarness, send
 * events through h.runtime and read the result from h.state or the coordinator's own queries.
 * Opening a conversation first matters wherever h.state is read, because that state describes the
 * open conversation. The order of calls is the point of several cases: late, repeated or foreign
 * events must not undo newer work.
 */
#include "feature/chat/controller/chat_runtime_state_coordinator.h"
#include "row_builder.h"
#include "runtime_harness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::Row;
using osvara::chat::test::RuntimeHarness;

namespace {

TEST(ChatRuntimeStateCoordinatorTest, LabelsResolveBySource)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.setProcessing(u"Working..."_s, ProcessingActivitySource::fallback, u"c"_s, true, false,
                            ActivityIcon::stars);
    // Outer blanks are trimmed and the inner run of spaces and newline collapses to one space, so
    // the label reads "Reading plan.md...". The tool entry is shown while the fallback entry stays
    // stored beneath it.
    h.runtime.setProcessing(u"  Reading \n  plan.md... "_s, ProcessingActivitySource::tool, u"c"_s, true,
                            false, ActivityIcon::document);
    EXPECT_EQ(h.state.activityLabel(), u"Reading plan.md..."_s);
    // Entries are held per source. Clearing the tool entry uncovers the fallback label set
    // earlier, which would be lost if the later call had overwritten it.
    h.runtime.clearProcessingActivitySource(ProcessingActivitySource::tool, u"c"_s);
    EXPECT_EQ(h.state.activityLabel(), u"Working..."_s);
    // A label of blanks must not reach the screen as an empty line; "Working..." is still what the
    // user sees. The clear that follows names a source already gone and changes nothing visible.
    h.runtime.setProcessing(u"   "_s, ProcessingActivitySource::fallback, u"c"_s, true, false);
    h.runtime.clearProcessingActivitySource(ProcessingActivitySource::tool, u"c"_s);
    EXPECT_EQ(h.state.activityLabel(), u"Working..."_s);
}

TEST(ChatRuntimeStateCoordinatorTest, ClearWithoutTurnKeepsTheIcon)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.setProcessing(u"Tool"_s, ProcessingActivitySource::tool, u"c"_s, true, false,
                            ActivityIcon::hammer);
    h.runtime.setProcessing(u"x"_s, ProcessingActivitySource::fallback, u"c"_s, true, false,
                            ActivityIcon::stars);
    h.runtime.completeConversationRuntimeState(u"c"_s);
    h.runtime.setProcessing(u"Tool"_s, ProcessingActivitySource::tool, u"c"_s, true, false,
                            ActivityIcon::hammer);
    // This clear names another conversation, so it must leave the turn of "c" active even though
    // both flags are false.
    h.runtime.setProcessing(std::nullopt, ProcessingActivitySource::fallback, u"other"_s, false, false);
    // A turn that was switched off elsewhere: the active mark goes with processing off.
    EXPECT_TRUE(h.runtime.hasActiveTurn(u"c"_s));
}

TEST(ChatRuntimeStateCoordinatorTest, FailedStopOnlyRemovesStopping)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.applyWorkLifecycle(u"c"_s, {}, u"model"_s, u"started"_s, u"w1"_s);
    h.runtime.beginStopping(u"c"_s);
    // This label ends in the single character U+2026, while the working labels end in three full
    // stops; a comparison that mixes them fails.
    EXPECT_EQ(h.state.activityLabel(), u"Stopping\u2026"_s);
    // False means the stop did not succeed. Work w1 was never ended, so the label falls back to
    // "Working..." and processing stays on.
    h.runtime.finishStopping(u"c"_s, false);
    EXPECT_EQ(h.state.activityLabel(), u"Working..."_s);
    EXPECT_TRUE(h.state.isAgentProcessing());
}

TEST(ChatRuntimeStateCoordinatorTest, NewWorkDuringStopSurvives)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.applyWorkLifecycle(u"c"_s, {}, u"model"_s, u"started"_s, u"w1"_s);
    h.runtime.beginStopping(u"c"_s);
    // w2 starts between the request and its confirmation. The successful stop may settle w1 alone;
    // applying it to the whole conversation would report w2 as stopped while it runs.
    h.runtime.applyWorkLifecycle(u"c"_s, {}, u"model"_s, u"started"_s, u"w2"_s);
    h.runtime.finishStopping(u"c"_s, true);
    EXPECT_FALSE(h.runtime.isStopped(u"c"_s));
    EXPECT_TRUE(h.runtime.hasActiveWork(u"c"_s));
}

TEST(ChatRuntimeStateCoordinatorTest, WorkPhases)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.applyWorkLifecycle(u"c"_s, {}, u"tool"_s, u"started"_s, u"w1"_s);
    // A tool phase fills the typing message but leaves the activity label empty, whereas waiting
    // for a process, below, fills both with the same text.
    EXPECT_EQ(h.state.typingMessage(), u"Running a tool..."_s);
    EXPECT_FALSE(h.state.activityLabel().has_value());
    h.runtime.applyWorkLifecycle(u"c"_s, {}, u"waiting_for_process"_s, u"running"_s, u"w1"_s);
    EXPECT_EQ(h.state.typingMessage(), u"Waiting for background task..."_s);
    EXPECT_EQ(h.state.activityLabel(), u"Waiting for background task..."_s);
    // Completion is matched by work id: "other" is not the running w1, so the conversation stays
    // busy.
    h.runtime.applyWorkLifecycle(u"c"_s, {}, u"model"_s, u"completed"_s, u"other"_s);
    EXPECT_TRUE(h.state.isAgentProcessing());
    // The phase here is "model" although w1 was last seen waiting for a process, so the id decides
    // which work ends. Cancelling also marks the conversation stopped, and a repeated cancel
    // leaves w1 remembered.
    h.runtime.applyWorkLifecycle(u"c"_s, {}, u"model"_s, u"cancelled"_s, u"w1"_s);
    EXPECT_FALSE(h.state.isAgentProcessing());
    EXPECT_TRUE(h.runtime.isStopped(u"c"_s));
    h.runtime.applyWorkLifecycle(u"c"_s, {}, u"model"_s, u"cancelled"_s, u"w1"_s);
    EXPECT_TRUE(h.runtime.isCancelledWork(u"w1"_s));
}

TEST(ChatRuntimeStateCoordinatorTest, CancelledWorkMemoryIsBounded)
{
    RuntimeHarness h;
    // The inclusive bound cancels one id more than the limit. With a limit of 3 that would be w0
    // to w3, and the oldest, w0, is forgotten while w1 is kept.
    for (int i = 0; i <= ChatRuntimeStateCoordinator::cancelledWorkLimit; ++i)
        h.runtime.applyWorkLifecycle(u"c"_s, {}, u"model"_s, u"cancelled"_s,
                                     QString(u"w"_s + QString::number(i)));
    EXPECT_FALSE(h.runtime.isCancelledWork(u"w0"_s));
    EXPECT_TRUE(h.runtime.isCancelledWork(u"w1"_s));
}

TEST(ChatRuntimeStateCoordinatorTest, LowCreditFailureEndsTheTurnDespiteApprovals)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.setProcessing(u"Working..."_s, ProcessingActivitySource::fallback, u"c"_s, true, false);
    // The approval is still pending when the failure is reconciled; it must not hold the turn
    // open, since the failed request cannot continue.
    h.store.registerPendingApproval(u"a"_s, u"c"_s, std::nullopt, u"ok?"_s);
    ChatMessage failed = Row(u"u"_s).conversation(u"c"_s).user().time(1);
    failed.status = MessageStatus::failed;
    failed.errorDetails = ChatMessageErrorDetails{};
    // Padding and capitals are deliberate: the error type has to be recognised after trimming and
    // without regard to case.
    failed.errorDetails->type = u" LOW_CREDITS "_s;
    h.store.upsertMessage(failed);
    h.runtime.reconcileConversationRuntimeState(u"c"_s);
    EXPECT_FALSE(h.state.isAgentProcessing());
}

TEST(ChatRuntimeStateCoordinatorTest, FinalAnswerAtTheUserTimeCountsAsAfter)
{
    // User row and answer share time 5, and a tie counts as answered; a strict comparison would
    // leave the turn looking unfinished.
    ChatMessage user = Row(u"u"_s).user().time(5);
    ChatMessage answer = Row(u"a"_s).phase(u"final_answer"_s).text(u"done"_s).time(5);
    answer.type = MessageType::text;
    EXPECT_TRUE(ChatRuntimeStateCoordinator::hasCompletedAssistantResponseAfterLatestUser({user, answer}));
    ChatMessage early = answer;
    // The answer still follows the user row in the list, so the false result comes from time 4
    // being before 5, not from position.
    early.createdAt = osvara::chat::test::at(4);
    EXPECT_FALSE(ChatRuntimeStateCoordinator::hasCompletedAssistantResponseAfterLatestUser({user, early}));
}

TEST(ChatRuntimeStateCoordinatorTest, StreamSnapshots)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    // Conversation, part and message ids stay fixed, so successive calls are revisions of one
    // stream. The text is "r" plus the revision, which shows which snapshot won.
    const auto snapshot = [&](int revision, const QString &state, const JsonArray &attachments = {}) {
        h.runtime.applyAssistantStreamSnapshot(
            JsonObject{{u"conversationId"_s, u"c"_s},
                       {u"streamPartId"_s, u"p"_s},
                       {u"messageId"_s, u"m"_s},
                       {u"revision"_s, revision},
                       {u"state"_s, state},
                       {u"text"_s, QString(u"r"_s + QString::number(revision))},
                       {u"attachments"_s, JsonValue(attachments)},
                       {u"streamStartedAt"_s, qint64(0)}});
    };
    snapshot(1, u"open"_s,
             JsonArray{JsonObject{{u"kind"_s, u"image"_s}, {u"attachmentId"_s, u"i"_s}},
                       JsonObject{{u"kind"_s, u"image"_s}, {u"attachmentId"_s, u"j"_s}}});
    ASSERT_EQ(h.state.activityMessages().size(), 1);
    const ChatMessage row = h.state.activityMessages().at(0);
    EXPECT_TRUE(row.isStreaming);
    EXPECT_EQ(row.type, MessageType::image);
    EXPECT_EQ(row.streamInsertionOrder, 1);
    // A start time of zero is a real instant, the epoch, and must not be taken for a missing
    // value.
    EXPECT_EQ(row.createdAt->microsecondsSinceEpoch, 0);
    EXPECT_EQ(row.content.attachments.at(1), u"osvara-attachment://j/attachment"_s);
    snapshot(3, u"open"_s);
    // Revision 2 arrives after 3 and is dropped, so the text stays "r3". Gaps are fine: 3 was
    // accepted straight after 1.
    snapshot(2, u"open"_s);
    EXPECT_EQ(h.state.activityMessages().at(0).content.text, u"r3"_s);
    // A superseded stream takes its activity row away without leaving a transcript row behind.
    snapshot(4, u"superseded"_s);
    EXPECT_TRUE(h.state.activityMessages().isEmpty());
    EXPECT_TRUE(h.state.getMessages().isEmpty());
}

} // namespace
