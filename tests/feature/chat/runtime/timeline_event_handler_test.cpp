/*
 * Feeds timeline events to the handler and checks what it passes on. Recorder is both the runtime
 * port and the owner of the handler, so each event comes back as entries in its lists: message
 * rows in one, most other calls as short texts in another, in the order they were made. Text
 * deltas are gathered and reach the port only when the fake clock is moved on, so tests advance it
 * before they count rows.
 */
#include "fake_scheduler.h"
#include "feature/chat/runtime/chat_timeline_event_handler.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::test::FakeScheduler;

namespace {

// The handler over a runtime port that records what it was told.
struct Recorder : ChatRuntimePort {
    osvara::test::FakeScheduler clock;
    // Added and updated rows both land here, so the size counts deliveries, not distinct messages:
    // one message updated twice makes two entries.
    QList<ChatMessage> rows;
    QStringList calls;
    QList<WorkLifecycle> work;
    QList<ApprovalRequest> approvals;
    bool stopped = false;
    bool activeWork = false;
    // Declared last because members are built in order: the clock and the lists exist before the
    // handler receives them, and they outlive it on destruction.
    ChatTimelineEventHandler handler{clock, *this};

    bool isStopped(const QString &) const override { return stopped; }
    // One fixed id counts as cancelled, so a test picks this answer through the event's workId
    // instead of a flag.
    bool isCancelledWork(const QString &w) const override { return w == u"cancelled-work"_s; }
    bool hasActiveWork(const QString &) const override { return activeWork; }
    void applyWorkLifecycle(const WorkLifecycle &w) override
    {
        // Kept twice: whole for checks field by field, and as text for checks of which calls came
        // in what order.
        work.append(w);
        calls.append(u"work "_s + w.workId + u' ' + w.state + u' ' + w.phase);
    }
    void interruptWork(const QString &) override { calls.append(u"interrupt"_s); }
    void setProcessing(const ProcessingActivity &a) override
    {
        calls.append(u"processing "_s + (a.isProcessing ? u"on "_s : u"off "_s) + a.label.value_or(u"-"_s) +
                     u' ' + processingActivitySourceText(a.source));
    }
    void clearProcessingActivitySource(ProcessingActivitySource source,
                                       const std::optional<QString> &) override
    {
        calls.append(u"clear "_s + processingActivitySourceText(source));
    }
    void startTyping(const std::optional<QString> &, const QString &l) override
    {
        calls.append(u"typing "_s + l);
    }
    void stopTyping(const std::optional<QString> &) override { calls.append(u"stopTyping"_s); }
    void addMessage(const ChatMessage &row) override { rows.append(row); }
    void upsertMessage(const ChatMessage &row) override { rows.append(row); }
    // Leaves no trace in calls or rows, so an empty list there doesn't prove that no status was
    // changed.
    void updateMessageStatus(const QString &, MessageStatus, const std::optional<QString> &) override {}
    void registerPendingApproval(const ApprovalRequest &request) override
    {
        approvals.append(request);
        calls.append(u"approval "_s + request.approvalId + u' ' + request.summary.value_or(QString()));
    }
    void removePendingApproval(const QString &id, const QString &) override
    {
        calls.append(u"remove "_s + id);
    }
    void markPendingApprovalExpired(const QString &id, const QString &) override
    {
        calls.append(u"expire "_s + id);
    }

    // Every event goes to conversation c; tests that check the conversation itself build the event
    // by hand.
    void event(const QString &id, const QString &type, const osvara::core::JsonObject &payload = {})
    {
        handler.handleTimelineEvent(osvara::core::JsonObject{
            {u"id"_s, id}, {u"conversationId"_s, u"c"_s}, {u"type"_s, type}, {u"payload"_s, payload}});
    }
    void delta(const QString &id, const QString &text)
    {
        event(id, u"assistant.message_update.thinking_delta"_s, osvara::core::JsonObject{{u"delta"_s, text}});
    }
};

TEST(TimelineEventHandlerTest, RepeatedTokensAreKeptRedeliveredEventsAreNot)
{
    Recorder r;
    r.event(u"s"_s, u"assistant.thinking.started"_s);
    // The start event has already delivered a row; dropping it leaves only the updates that deltas
    // cause, while the handler goes on using its id, s.
    r.rows.clear();
    r.delta(u"d1"_s, u"ha"_s);
    // Long enough for the first delta to be delivered alone, which makes "ha" the first of the two
    // rows.
    r.clock.advance(300);
    r.delta(u"d2"_s, u"ha"_s); // the same token again, 300 ms later: kept
    r.delta(u"d2"_s, u"ha"_s); // the same event again: dropped
    // Blank text adds nothing visible: the last row still reads "haha", not "haha" with spaces
    // behind it.
    r.delta(u"d3"_s, u"   "_s);
    r.clock.advance(60);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows.at(0).content.text, u"ha"_s);
    EXPECT_EQ(r.rows.at(1).content.text, u"haha"_s);
    EXPECT_EQ(r.rows.at(1).id, u"s"_s);
    EXPECT_EQ(r.rows.at(1).type, MessageType::thinking);
}

TEST(TimelineEventHandlerTest, TenDeltasWithinTheFlushMakeOneUpdate)
{
    Recorder r;
    // No start event came, so the row takes the id of the first delta, d0. The clock stands still
    // during the loop, which leaves all ten waiting for the same flush.
    for (int i = 0; i < 10; ++i)
        r.delta(u"d"_s + QString::number(i), QString::number(i));
    EXPECT_TRUE(r.rows.isEmpty());
    r.clock.advance(50);
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows.at(0).content.text, u"0123456789"_s);
    EXPECT_EQ(r.rows.at(0).id, u"d0"_s);
}

TEST(TimelineEventHandlerTest, StoppedConversationsIgnoreAllButWork)
{
    Recorder r;
    r.stopped = true;
    r.event(u"e"_s, u"turn.started"_s);
    r.event(u"t"_s, u"tool.execution.started"_s, osvara::core::JsonObject{{u"toolCallId"_s, u"k"_s}});
    EXPECT_TRUE(r.calls.isEmpty());
    EXPECT_TRUE(r.rows.isEmpty());
    // Work news passes even when stopped. The payload names neither state nor phase: cancelled
    // comes from the event's type, and model is what the handler fills in for the phase.
    r.event(u"w"_s, u"work.cancelled"_s, osvara::core::JsonObject{{u"workId"_s, u"w1"_s}});
    EXPECT_EQ(r.calls, QStringList{u"work w1 cancelled model"_s});
}

TEST(TimelineEventHandlerTest, CancelledWorkAndUserToolsAreIgnored)
{
    Recorder r;
    // Three different reasons to ignore an event: the work it belongs to was cancelled, its type
    // is a user tool's, or its payload names such a tool, here in capitals.
    r.event(u"e"_s, u"turn.started"_s, osvara::core::JsonObject{{u"workId"_s, u"cancelled-work"_s}});
    r.event(u"n"_s, u"tool.user.notify"_s);
    r.event(u"m"_s, u"tool.execution.completed"_s,
            osvara::core::JsonObject{{u"toolName"_s, u"MESSAGE_NOTIFY_USER"_s}});
    EXPECT_TRUE(r.calls.isEmpty());
    EXPECT_TRUE(r.rows.isEmpty());
}

TEST(TimelineEventHandlerTest, TurnCompletedWaitsForActiveWork)
{
    Recorder r;
    r.activeWork = true;
    r.event(u"e"_s, u"turn.completed"_s);
    EXPECT_TRUE(r.calls.isEmpty());
    r.activeWork = false;
    // The id is the same as before and the event still takes effect, so the one held back by
    // active work did not use it up.
    r.event(u"e"_s, u"turn.completed"_s);
    EXPECT_EQ(r.calls, QStringList{u"stopTyping"_s});
}

// Five strings travel from a work event to the runtime; each must arrive in its own field.
TEST(TimelineEventHandlerTest, WorkEventsReachTheRuntimeFieldForField)
{
    Recorder r;
    r.handler.handleTimelineEvent(osvara::core::JsonObject{
        {u"id"_s, u"e"_s},
        {u"conversationId"_s, u"conv"_s},
        {u"type"_s, u"work.updated"_s},
        {u"payload"_s, osvara::core::JsonObject{{u"workId"_s, u"w7"_s},
                                                {u"state"_s, u"running"_s},
                                                {u"phase"_s, u"tool"_s},
                                                {u"message"_s, u"Reading files"_s}}}});
    ASSERT_EQ(r.work.size(), 1);
    // Each field has a value of its own, so two swapped strings would fail; comparing the whole
    // struct also covers fields not named here.
    EXPECT_EQ(r.work.at(0), (WorkLifecycle{.conversationId = u"conv"_s,
                                           .workId = u"w7"_s,
                                           .state = u"running"_s,
                                           .phase = u"tool"_s,
                                           .message = u"Reading files"_s}));
}

// The approval's id, conversation, summary and expiry arrive in their own fields.
TEST(TimelineEventHandlerTest, ApprovalRequestsReachTheRuntimeFieldForField)
{
    Recorder r;
    r.handler.handleTimelineEvent(osvara::core::JsonObject{
        {u"id"_s, u"e"_s},
        {u"conversationId"_s, u"conv"_s},
        {u"type"_s, u"approval.requested"_s},
        {u"payload"_s, osvara::core::JsonObject{{u"approvalId"_s, u"a9"_s},
                                                {u"summary"_s, u"Run the build?"_s},
                                                {u"expiresAt"_s, qint64(1767225720000)}}}});
    ASSERT_EQ(r.approvals.size(), 1);
    const ApprovalRequest &a = r.approvals.at(0);
    EXPECT_EQ(a.approvalId, u"a9"_s);
    EXPECT_EQ(a.conversationId, u"conv"_s);
    EXPECT_EQ(a.summary, u"Run the build?"_s);
    // Stops the test before the next check reads an expiry that isn't there.
    ASSERT_TRUE(a.expiresAt.has_value());
    // The payload carries the expiry as a number of milliseconds, not as text; 1767225720000 is
    // two minutes past midnight UTC on 1 January 2026.
    EXPECT_EQ(*a.expiresAt, ChatDateTime::fromMillisecondsSinceEpoch(1767225720000, false));
}

TEST(TimelineEventHandlerTest, DisposeLeavesNoTimers)
{
    Recorder r;
    // Each of the three events leaves one timer behind: the delta waits for its flush, and the
    // compaction start and the expired approval each set another.
    r.delta(u"d"_s, u"x"_s);
    r.event(u"c"_s, u"compaction_start"_s);
    r.event(u"a"_s, u"approval.resolved"_s,
            osvara::core::JsonObject{{u"approvalId"_s, u"a1"_s}, {u"outcome"_s, u"expired"_s}});
    EXPECT_EQ(r.clock.pendingTimers(), 3u);
    r.handler.dispose();
    // The clock was never advanced, so the count falls from 3 to 0 because dispose cancelled the
    // timers, not because they ran.
    EXPECT_EQ(r.clock.pendingTimers(), 0u);
}

} // namespace
