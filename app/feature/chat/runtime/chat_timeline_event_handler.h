#pragma once
// ChatTimelineEventHandler: turns each "timeline:event.created" event into effects on the chat
// runtime: activity and notice rows, typing and processing labels, pending approvals, the work
// that runs, and one growing thinking row per conversation.
#include "core/async/scheduler.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/timeline_event_payload.h"
#include "feature/chat/runtime/activity_icon.h"
#include "feature/chat/runtime/chat_runtime_port.h"
#include "feature/chat/runtime/processing_activity_source.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

namespace osvara::chat {

class ChatTimelineEventHandler {
public:
    // Every effect goes to the runtime port, which outlives the handler.
    ChatTimelineEventHandler(core::Scheduler &scheduler, ChatRuntimePort &runtime);
    ~ChatTimelineEventHandler();

    void handleTimelineEvent(const core::JsonValue &data);
    // Writes pending thinking text, then forgets the conversation's thinking and compaction state.
    void clearConversationBuffers(const QString &conversationId);
    // Forgets the pending and gathered thinking text; keeps the thinking row's id and start.
    void clearThinkingBuffer(const QString &conversationId);
    void dispose();

    static constexpr int thinkingFlushMs = 50;
    static constexpr int compactionLabelDelayMs = 500;
    static constexpr int expiredApprovalRemovalMs = 1200;
    // Delta event ids remembered per conversation to drop re-delivered deltas.
    static constexpr int seenDeltaLimit = 512;

private:
    void handleEvent(const TimelineEventPayload &event);
    void handleWork(const TimelineEventPayload &event);
    void handleThinkingStarted(const TimelineEventPayload &event);
    void handleThinkingDelta(const TimelineEventPayload &event);
    void handleThinkingEnd(const TimelineEventPayload &event);
    void handleTool(const TimelineEventPayload &event);
    void handleApprovalRequested(const TimelineEventPayload &event);
    void handleApprovalResolved(const TimelineEventPayload &event);
    void handleCompactionStart(const QString &conversationId);
    void endCompaction(const QString &conversationId);
    void handleTurnCompleted(const QString &conversationId);
    void handleTurnFailed(const TimelineEventPayload &event);
    void flushThinking(const QString &conversationId, const QString &eventId,
                       const std::optional<QString> &messageId);
    QString newThinkingId(const QString &conversationId, const QString &eventId,
                          const std::optional<QString> &messageId) const;
    ChatMessage baseRow(const QString &conversationId) const;
    void cancelTimer(QHash<QString, core::Scheduler::TimerId> &timers, const QString &conversationId);
    bool isRepeatedDelta(const QString &conversationId, const QString &eventId);

    core::Scheduler &_scheduler;
    ChatRuntimePort &_runtime;
    QHash<QString, QString> _thinkingBuffers;
    QHash<QString, QString> _pendingThinkingDeltas;
    QHash<QString, QString> _thinkingMessageIds;
    QHash<QString, ChatDateTime> _thinkingStartedAt;
    QHash<QString, core::Scheduler::TimerId> _thinkingFlushTimers;
    QHash<QString, QList<QString>> _seenDeltaOrder;
    QHash<QString, QSet<QString>> _seenDeltaIds;
    QSet<QString> _compactingConversations;
    QHash<QString, core::Scheduler::TimerId> _compactionTimers;
    QHash<QString, ChatDateTime> _toolStartTimes;
    QSet<core::Scheduler::TimerId> _approvalRemovalTimers;
};

} // namespace osvara::chat
