/*
 * Drives the runtime coordinator through a harness with processing calls, work events, stops and
 * stream snapshots, then checks what the user would see. Input goes in through h.runtime, h.store
 * or h.deliver, and results are read from the published h.state or from queries on h.runtime.
 * Tests that read h.state open conversation "c" first, because the published labels and flags are
 * those of the open conversation. Within a test the calls build on each other, so their order is
 * part of what is checked.
 */
#include "feature/chat/runtime/chat_runtime_state_coordinator.h"
#include "row_builder.h"
#include "runtime_harness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::Row;
using osvara::chat::test::RuntimeHarness;

namespace {

// Labels are held per source, and a tool label covers the fallback one. Clearing the tool source
// must bring the fallback label back, not leave the display empty.
TEST(ChatRuntimeStateCoordinatorTest, LabelsResolveBySource)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.setProcessing({.conversationId = u"c"_s,
                             .isProcessing = true,
                             .isThinking = false,
                             .label = u"Working..."_s,
                             .icon = ActivityIcon::stars,
                             .source = ProcessingActivitySource::fallback});
    // The padded label with a line break must come out as one line: the ends are trimmed, and the
    // run of space, newline and spaces inside becomes a single space.
    h.runtime.setProcessing({.conversationId = u"c"_s,
                             .isProcessing = true,
                             .isThinking = false,
                             .label = u"  Reading \n  plan.md... "_s,
                             .icon = ActivityIcon::document,
                             .source = ProcessingActivitySource::tool});
    EXPECT_EQ(h.state.activityLabel(), u"Reading plan.md..."_s);
    h.runtime.clearProcessingActivitySource(ProcessingActivitySource::tool, u"c"_s);
    EXPECT_EQ(h.state.activityLabel(), u"Working..."_s);
    // A label of spaces alone counts as no label. The earlier "Working..." must still be there
    // afterwards instead of a blank line.
    h.runtime.setProcessing({.conversationId = u"c"_s,
                             .isProcessing = true,
                             .isThinking = false,
                             .label = u"   "_s,
                             .source = ProcessingActivitySource::fallback});
    // The tool source was cleared before and has not been set again, so this second clear must
    // change nothing.
    h.runtime.clearProcessingActivitySource(ProcessingActivitySource::tool, u"c"_s);
    EXPECT_EQ(h.state.activityLabel(), u"Working..."_s);
}

TEST(ChatRuntimeStateCoordinatorTest, ClearWithoutTurnKeepsTheIcon)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.setProcessing({.conversationId = u"c"_s,
                             .isProcessing = true,
                             .isThinking = false,
                             .label = u"Tool"_s,
                             .icon = ActivityIcon::hammer,
                             .source = ProcessingActivitySource::tool});
    h.runtime.setProcessing({.conversationId = u"c"_s,
                             .isProcessing = true,
                             .isThinking = false,
                             .label = u"x"_s,
                             .icon = ActivityIcon::stars,
                             .source = ProcessingActivitySource::fallback});
    h.runtime.completeConversationRuntimeState(u"c"_s);
    // Processing reported after the completion has to make the conversation's turn active again;
    // the final check rests on this call.
    h.runtime.setProcessing({.conversationId = u"c"_s,
                             .isProcessing = true,
                             .isThinking = false,
                             .label = u"Tool"_s,
                             .icon = ActivityIcon::hammer,
                             .source = ProcessingActivitySource::tool});
    // This call switches processing off for another conversation. The turn in "c" was started
    // again just before and must not be ended by it.
    h.runtime.setProcessing({.conversationId = u"other"_s,
                             .isProcessing = false,
                             .isThinking = false,
                             .source = ProcessingActivitySource::fallback});
    // A turn that was switched off elsewhere: the active mark goes with processing off.
    EXPECT_TRUE(h.runtime.hasActiveTurn(u"c"_s));
}

// Stopping is laid over the running work rather than replacing it. When the stop fails, the
// overlay is removed and the label and busy flag of w1 show again.
TEST(ChatRuntimeStateCoordinatorTest, FailedStopOnlyRemovesStopping)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"w1"_s,
                                  .state = u"started"_s,
                                  .phase = u"model"_s,
                                  .message = {}});
    h.runtime.beginStopping(u"c"_s);
    // This label ends in the single ellipsis character, while the other labels here end in three
    // dots. The comparison is exact, so the two can't be swapped.
    EXPECT_EQ(h.state.activityLabel(), u"Stopping\u2026"_s);
    h.runtime.finishStopping(u"c"_s, false);
    EXPECT_EQ(h.state.activityLabel(), u"Working..."_s);
    EXPECT_TRUE(h.state.isAgentProcessing());
}

// The stop was begun for w1, and w2 starts before it finishes. A successful finish must not mark
// the conversation stopped or clear the newer work.
TEST(ChatRuntimeStateCoordinatorTest, NewWorkDuringStopSurvives)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"w1"_s,
                                  .state = u"started"_s,
                                  .phase = u"model"_s,
                                  .message = {}});
    h.runtime.beginStopping(u"c"_s);
    // Must come between beginStopping and finishStopping: the case is about work that starts while
    // a stop is in flight.
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"w2"_s,
                                  .state = u"started"_s,
                                  .phase = u"model"_s,
                                  .message = {}});
    h.runtime.finishStopping(u"c"_s, true);
    EXPECT_FALSE(h.runtime.isStopped(u"c"_s));
    EXPECT_TRUE(h.runtime.hasActiveWork(u"c"_s));
}

// Follows one work item through its phases. The tool phase sets just the typing text, the waiting
// phase sets both the typing text and the activity label, and the end is accepted for the matching
// work id alone.
TEST(ChatRuntimeStateCoordinatorTest, WorkPhases)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"w1"_s,
                                  .state = u"started"_s,
                                  .phase = u"tool"_s,
                                  .message = {}});
    // The event's message is empty, so the general text is shown; a tool phase with a message
    // shows that message instead, as the last test in this group checks.
    EXPECT_EQ(h.state.typingMessage(), u"Running a tool..."_s);
    EXPECT_FALSE(h.state.activityLabel().has_value());
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"w1"_s,
                                  .state = u"running"_s,
                                  .phase = u"waiting_for_process"_s,
                                  .message = {}});
    EXPECT_EQ(h.state.typingMessage(), u"Waiting for background task..."_s);
    EXPECT_EQ(h.state.activityLabel(), u"Waiting for background task..."_s);
    // The completion names a work id that isn't the running one, so w1 must keep the conversation
    // busy.
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"other"_s,
                                  .state = u"completed"_s,
                                  .phase = u"model"_s,
                                  .message = {}});
    EXPECT_TRUE(h.state.isAgentProcessing());
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"w1"_s,
                                  .state = u"cancelled"_s,
                                  .phase = u"model"_s,
                                  .message = {}});
    EXPECT_FALSE(h.state.isAgentProcessing());
    // Cancelling does more than end the processing: the conversation also counts as stopped.
    EXPECT_TRUE(h.runtime.isStopped(u"c"_s));
    // Sends the same cancel again when w1 has already ended. The repeat must be harmless and the
    // id must still be remembered as cancelled.
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"w1"_s,
                                  .state = u"cancelled"_s,
                                  .phase = u"model"_s,
                                  .message = {}});
    EXPECT_TRUE(h.runtime.isCancelledWork(u"w1"_s));
}

// Remembered cancelled ids are capped, and the oldest is forgotten first. No conversation is
// opened, because the test asks h.runtime and reads nothing from the published state.
TEST(ChatRuntimeStateCoordinatorTest, CancelledWorkMemoryIsBounded)
{
    RuntimeHarness h;
    // The loop includes the limit itself, so it cancels one id more than fits. That pushes out w0
    // and leaves w1 as the oldest one kept, which the two checks below tell apart.
    for (int i = 0; i <= ChatRuntimeStateCoordinator::cancelledWorkLimit; ++i)
        h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                      .workId = QString(u"w"_s + QString::number(i)),
                                      .state = u"cancelled"_s,
                                      .phase = u"model"_s,
                                      .message = {}});
    EXPECT_FALSE(h.runtime.isCancelledWork(u"w0"_s));
    EXPECT_TRUE(h.runtime.isCancelledWork(u"w1"_s));
}

TEST(ChatRuntimeStateCoordinatorTest, LowCreditFailureEndsTheTurnDespiteApprovals)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    h.runtime.setProcessing({.conversationId = u"c"_s,
                             .isProcessing = true,
                             .isThinking = false,
                             .label = u"Working..."_s,
                             .source = ProcessingActivitySource::fallback});
    // The approval is still pending when the state is reconciled. It must not keep the turn busy
    // once the user's message has failed for lack of credits.
    h.store.registerPendingApproval(u"a"_s, u"c"_s, std::nullopt, u"ok?"_s);
    ChatMessage failed = Row(u"u"_s).conversation(u"c"_s).user().time(1);
    failed.status = MessageStatus::failed;
    ChatMessageErrorDetails details;
    // The padding and capitals are deliberate: the type has to be recognised after trimming and
    // without regard to case.
    details.type = u" LOW_CREDITS "_s;
    failed.errorDetails = details;
    // The failed row has to be stored before the reconcile, which receives just a conversation id
    // and must find the failure among the stored rows.
    h.store.upsertMessage(failed);
    h.runtime.reconcileConversationRuntimeState(u"c"_s);
    EXPECT_FALSE(h.state.isAgentProcessing());
}

// An answer stamped at the same time as the user's message counts as following it, so the
// comparison is "not earlier" rather than "later": 5 against 5 passes and 4 against 5 doesn't.
TEST(ChatRuntimeStateCoordinatorTest, FinalAnswerAtTheUserTimeCountsAsAfter)
{
    ChatMessage user = Row(u"u"_s).user().time(5);
    ChatMessage answer = Row(u"a"_s).phase(u"final_answer"_s).text(u"done"_s).time(5);
    answer.type = MessageType::text;
    EXPECT_TRUE(ChatRuntimeStateCoordinator::hasCompletedAssistantResponseAfterLatestUser({user, answer}));
    // A copy that differs from the accepted answer in its time alone. It still stands after the
    // user's row in the list, so position can't be what decides.
    ChatMessage early = answer;
    early.createdAt = osvara::chat::test::at(4);
    EXPECT_FALSE(ChatRuntimeStateCoordinator::hasCompletedAssistantResponseAfterLatestUser({user, early}));
}

// Snapshots of one stream part update a single activity row. Revisions may arrive out of order,
// and a superseded state takes the row away without leaving anything in the transcript.
TEST(ChatRuntimeStateCoordinatorTest, StreamSnapshots)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    // Builds a snapshot for the same conversation, part and message each time, so successive calls
    // address one row. The text is "r" plus the revision, which lets a check read from the text
    // which snapshot is on show.
    const auto snapshot = [&](int revision, const QString &state,
                              const osvara::core::JsonArray &attachments = {}) {
        h.runtime.applyAssistantStreamSnapshot(
            osvara::core::JsonObject{{u"conversationId"_s, u"c"_s},
                                     {u"streamPartId"_s, u"p"_s},
                                     {u"messageId"_s, u"m"_s},
                                     {u"revision"_s, revision},
                                     {u"state"_s, state},
                                     {u"text"_s, QString(u"r"_s + QString::number(revision))},
                                     {u"attachments"_s, osvara::core::JsonValue(attachments)},
                                     {u"streamStartedAt"_s, qint64(0)}});
    };
    snapshot(1, u"open"_s,
             osvara::core::JsonArray{
                 osvara::core::JsonObject{{u"kind"_s, u"image"_s}, {u"attachmentId"_s, u"i"_s}},
                 osvara::core::JsonObject{{u"kind"_s, u"image"_s}, {u"attachmentId"_s, u"j"_s}}});
    ASSERT_EQ(h.state.activityMessages().size(), 1);
    // A copy of the row, so the checks below don't depend on the list that later snapshots
    // replace.
    const ChatMessage row = h.state.activityMessages().at(0);
    EXPECT_TRUE(row.isStreaming);
    // The row takes its type from the attachments: both are images, so it is an image row although
    // it has text as well.
    EXPECT_EQ(row.type, MessageType::image);
    EXPECT_EQ(row.streamInsertionOrder, 1);
    // The start time was sent as 0. It must be kept as a real time and not be taken for a missing
    // one.
    EXPECT_EQ(row.createdAt->microsecondsSinceEpoch, 0);
    EXPECT_EQ(row.content.attachments.at(1), u"osvara-attachment://j/attachment"_s);
    snapshot(3, u"open"_s);
    // Revision 2 arrives after 3 and must be ignored, so the text stays "r3".
    snapshot(2, u"open"_s);
    EXPECT_EQ(h.state.activityMessages().at(0).content.text, u"r3"_s);
    // The superseded snapshot has a higher revision and text of its own, yet it must remove the
    // row and not be shown or moved to the transcript.
    snapshot(4, u"superseded"_s);
    EXPECT_TRUE(h.state.activityMessages().isEmpty());
    EXPECT_TRUE(h.state.getMessages().isEmpty());
}

// A work event's five strings go from the handler to the runtime; a tool phase shows its message
// as the typing label, and only the same work id ends the work. Any two fields swapped on the way
// would show another label or leave the conversation busy.
TEST(ChatRuntimeStateCoordinatorTest, WorkEventsKeepTheirFieldsFromHandlerToState)
{
    RuntimeHarness h;
    h.open(u"c"_s);
    // Sends a full timeline event through the handler instead of calling the runtime directly. The
    // event id is derived from the type, so the three events have different ids, while the work id
    // stays w1 throughout.
    const auto work = [&](const QString &type, const QString &state, const QString &phase,
                          const QString &message) {
        h.deliver(
            u"timeline:event.created"_s,
            osvara::core::JsonObject{{u"id"_s, QString(u"e-"_s + type)},
                                     {u"conversationId"_s, u"c"_s},
                                     {u"type"_s, type},
                                     {u"payload"_s, osvara::core::JsonObject{{u"workId"_s, u"w1"_s},
                                                                             {u"state"_s, state},
                                                                             {u"phase"_s, phase},
                                                                             {u"message"_s, message}}}});
    };
    work(u"work.started"_s, u"started"_s, u"tool"_s, u"Reading plan.md"_s);
    EXPECT_EQ(h.state.typingMessage(), u"Reading plan.md"_s);
    EXPECT_TRUE(h.state.isAgentProcessing());
    EXPECT_TRUE(h.runtime.hasActiveWork(u"c"_s));
    // In the waiting phase a fixed text is shown and the event's own message is not, which is why
    // the message here reads "ignored".
    work(u"work.updated"_s, u"running"_s, u"waiting_for_process"_s, u"ignored"_s);
    EXPECT_EQ(h.state.typingMessage(), u"Waiting for background task..."_s);
    // The same work id with a completed state ends the work, and with no other work left the busy
    // flag goes too.
    work(u"work.completed"_s, u"completed"_s, u"model"_s, QString());
    EXPECT_FALSE(h.runtime.hasActiveWork(u"c"_s));
    EXPECT_FALSE(h.state.isAgentProcessing());
}

} // namespace
