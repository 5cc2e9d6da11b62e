/*
 * Feeds hand-made JSON events to ChatTimelineEventHandler and checks what it reports through its
 * callbacks. Recorder ties the handler to a fake clock, collects message rows in one list and
 * writes most other callbacks as short strings into another. The flags a test sets on it are read
 * when the handler asks, so they must be set before the event is sent. Thinking deltas are
 * gathered and reach the rows only when the test advances the clock.
 */
#include "fake_chat_scheduler.h"
#include "feature/chat/controller/chat_timeline_event_handler.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::FakeChatScheduler;

namespace {

// The handler with every callback recording what it was told.
struct Recorder {
    // Declared before the handler, which receives it on construction; members are built in
    // declaration order and destroyed in reverse, so the clock outlives the handler.
    FakeChatScheduler clock;
    // Every upsert is appended, even for an id already present, so successive states of one row
    // can be compared.
    QList<ChatMessage> rows;
    QStringList calls;
    bool stopped = false;
    bool activeWork = false;
    // The callbacks capture this, so a Recorder must stay where it was built; a copy's handler
    // would still report to the first object.
    ChatTimelineEventHandler handler{clock, callbacks()};

    ChatTimelineEventHandler::Callbacks callbacks()
    {
        ChatTimelineEventHandler::Callbacks cb;
        cb.isStopped = [this](const QString &) { return stopped; };
        cb.isCancelledWork = [](const QString &w) { return w == u"cancelled-work"_s; };
        cb.applyWorkLifecycle = [this](const QString &, const QString &w, const QString &s, const QString &p,
                                       const QString &) {
            calls.append(u"work "_s + w + u' ' + s + u' ' + p);
        };
        cb.hasActiveWork = [this](const QString &) { return activeWork; };
        cb.interruptWork = [this](const QString &) { calls.append(u"interrupt"_s); };
        cb.startTyping = [this](const QString &, const QString &l) { calls.append(u"typing "_s + l); };
        cb.stopTyping = [this](const QString &) { calls.append(u"stopTyping"_s); };
        // A missing label is logged as "-", which keeps it apart from an empty one. The second
        // flag and the icon are not logged.
        cb.setProcessing = [this](const QString &, bool on, bool, const std::optional<QString> &label,
                                  const std::optional<ActivityIcon> &, ProcessingActivitySource source) {
            calls.append(u"processing "_s + (on ? u"on "_s : u"off "_s) + label.value_or(u"-"_s) + u' ' +
                         processingActivitySourceText(source));
        };
        cb.clearProcessingActivitySource = [this](const QString &, ProcessingActivitySource source) {
            calls.append(u"clear "_s + processingActivitySourceText(source));
        };
        cb.upsertMessage = [this](const ChatMessage &row) { rows.append(row); };
        cb.registerPendingApproval = [this](const QString &id, const QString &, const QString &summary,
                                            const std::optional<ChatDateTime> &) {
            calls.append(u"approval "_s + id + u' ' + summary);
        };
        cb.removePendingApproval = [this](const QString &id, const QString &) {
            calls.append(u"remove "_s + id);
        };
        cb.markPendingApprovalExpired = [this](const QString &id, const QString &) {
            calls.append(u"expire "_s + id);
        };
        return cb;
    }

    // All events go to the one conversation "c"; the id is what marks a redelivery.
    void event(const QString &id, const QString &type, const JsonObject &payload = {})
    {
        handler.handleTimelineEvent(JsonObject{
            {u"id"_s, id}, {u"conversationId"_s, u"c"_s}, {u"type"_s, type}, {u"payload"_s, payload}});
    }
    void delta(const QString &id, const QString &text)
    {
        event(id, u"assistant.message_update.thinking_delta"_s, JsonObject{{u"delta"_s, text}});
    }
};

TEST(TimelineEventHandlerTest, RepeatedTokensAreKeptRedeliveredEventsAreNot)
{
    Recorder r;
    r.event(u"s"_s, u"assistant.thinking.started"_s);
    // Drops what the started event produced, so that the counts below cover the deltas only.
    r.rows.clear();
    r.delta(u"d1"_s, u"ha"_s);
    r.clock.advance(300);
    r.delta(u"d2"_s, u"ha"_s); // the same token again, 300 ms later: kept
    r.delta(u"d2"_s, u"ha"_s); // the same event again: dropped
    r.delta(u"d3"_s, u"   "_s);
    // Lets the pending flush run. The blanks of d3 leave no trace in the text checked below.
    r.clock.advance(60);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows.at(0).content.text, u"ha"_s);
    // A row carries the whole text so far and not the last token, under the id of the event that
    // started the thinking.
    EXPECT_EQ(r.rows.at(1).content.text, u"haha"_s);
    EXPECT_EQ(r.rows.at(1).id, u"s"_s);
    EXPECT_EQ(r.rows.at(1).type, MessageType::thinking);
}

TEST(TimelineEventHandlerTest, TenDeltasWithinTheFlushMakeOneUpdate)
{
    Recorder r;
    for (int i = 0; i < 10; ++i)
        r.delta(u"d"_s + QString::number(i), QString::number(i));
    // The clock has not moved, so all ten deltas are still held back.
    EXPECT_TRUE(r.rows.isEmpty());
    r.clock.advance(50);
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows.at(0).content.text, u"0123456789"_s);
    // No started event came first, so the first delta's id names the row.
    EXPECT_EQ(r.rows.at(0).id, u"d0"_s);
}

TEST(TimelineEventHandlerTest, StoppedConversationsIgnoreAllButWork)
{
    Recorder r;
    r.stopped = true;
    r.event(u"e"_s, u"turn.started"_s);
    r.event(u"t"_s, u"tool.execution.started"_s, JsonObject{{u"toolCallId"_s, u"k"_s}});
    EXPECT_TRUE(r.calls.isEmpty());
    EXPECT_TRUE(r.rows.isEmpty());
    // Work events still pass when the conversation is stopped. The payload names only the work id,
    // so "model" in the expected line is a default.
    r.event(u"w"_s, u"work.cancelled"_s, JsonObject{{u"workId"_s, u"w1"_s}});
    EXPECT_EQ(r.calls, QStringList{u"work w1 cancelled model"_s});
}

TEST(TimelineEventHandlerTest, CancelledWorkAndUserToolsAreIgnored)
{
    Recorder r;
    r.event(u"e"_s, u"turn.started"_s, JsonObject{{u"workId"_s, u"cancelled-work"_s}});
    r.event(u"n"_s, u"tool.user.notify"_s);
    // The tool is recognised by its name here, even in capitals, since the event type is an
    // ordinary one.
    r.event(u"m"_s, u"tool.execution.completed"_s, JsonObject{{u"toolName"_s, u"MESSAGE_NOTIFY_USER"_s}});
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
    // Sent under the same id as before: the completion ignored during active work does not block
    // this one.
    r.event(u"e"_s, u"turn.completed"_s);
    EXPECT_EQ(r.calls, QStringList{u"stopTyping"_s});
}

TEST(TimelineEventHandlerTest, DisposeLeavesNoTimers)
{
    Recorder r;
    r.delta(u"d"_s, u"x"_s);
    r.event(u"c"_s, u"compaction_start"_s);
    r.event(u"a"_s, u"approval.resolved"_s,
            JsonObject{{u"approvalId"_s, u"a1"_s}, {u"outcome"_s, u"expired"_s}});
    // The held-back delta, the started compaction and the expired approval leave three timers
    // between them; after dispose none may remain to fire.
    EXPECT_EQ(r.clock.pendingTimers(), 3u);
    r.handler.dispose();
    EXPECT_EQ(r.clock.pendingTimers(), 0u);
}

} // namespace
