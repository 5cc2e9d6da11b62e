/*
 * Decodes a timeline event, drops it if its conversation is stopped or its work cancelled, and
 * sends it by type to a handler that writes to the runtime port. Thinking text is gathered per
 * conversation and written in batches by a timer, while tool calls, approvals and failed turns
 * write their effects at once. The hashes keyed by conversation hold what must survive between
 * events: text, row ids, start times and running timers. Ends of thinking and of turns flush the
 * gathered text before forgetting the row it belongs to. Timer callbacks use the handler itself,
 * so they must be cancelled before it goes away.
 */
#include "feature/chat/runtime/chat_timeline_event_handler.h"

#include "core/json/json_read.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/runtime/chat_timeline_activity_mapper.h"
#include "feature/chat/runtime/timeline_payload_decoder.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

const QString toolWorkingLabel = u"Working..."_s;

} // namespace

// Both arguments are kept as references. The destructor still cancels timers through the
// scheduler, so that must outlive the handler too.
ChatTimelineEventHandler::ChatTimelineEventHandler(core::Scheduler &scheduler, ChatRuntimePort &runtime)
    : _scheduler(scheduler), _runtime(runtime)
{}

ChatTimelineEventHandler::~ChatTimelineEventHandler()
{
    // The timer callbacks capture this, so none may stay scheduled once the members are destroyed.
    dispose();
}

// Holds the values shared by the rows written here. The caller must still set the id, type, text,
// times, row kind and durability before the upsert.
ChatMessage ChatTimelineEventHandler::baseRow(const QString &conversationId) const
{
    ChatMessage row;
    row.conversationId = conversationId;
    row.sender = MessageSender::agent;
    row.channel = MessageChannel::websocket;
    row.status = MessageStatus::delivered;
    row.trigger = MessageTrigger::agentResponse;
    row.isStreaming = false;
    return row;
}

// Removes the entry as well as cancelling the timer, because handleThinkingDelta takes an entry in
// the hash to mean that a flush is already due. Does nothing if the conversation has no timer.
void ChatTimelineEventHandler::cancelTimer(QHash<QString, core::Scheduler::TimerId> &timers,
                                           const QString &conversationId)
{
    if (const auto it = timers.constFind(conversationId); it != timers.cend()) {
        _scheduler.cancel(*it);
        timers.remove(conversationId);
    }
}

void ChatTimelineEventHandler::handleTimelineEvent(const core::JsonValue &data)
{
    const auto decoded = TimelineEventPayload::fromDynamic(data);
    if (!decoded)
        return;
    // Whatever an event writes (rows, typing, processing, approvals) is published as one state.
    _runtime.inOneChange([&] { handleEvent(*decoded); });
}

void ChatTimelineEventHandler::handleEvent(const TimelineEventPayload &event)
{
    const QString &c = event.conversationId;
    const QString &t = event.type;
    // Work events skip this filter, since a cancellation has to reach handleWork even when the
    // conversation is already stopped. For other events either condition is enough to drop them.
    if (!t.startsWith(u"work."_s)) {
        if (_runtime.isStopped(c) ||
            _runtime.isCancelledWork(core::json::textOrEmpty(event.payload.value(u"workId"_s))))
            return;
    }
    if (t.startsWith(u"work."_s)) {
        handleWork(event);
    } else if (t == u"assistant.thinking.started"_s) {
        handleThinkingStarted(event);
    } else if (t == u"assistant.message_update.thinking_delta"_s) {
        handleThinkingDelta(event);
    } else if (t == u"assistant.message_update.thinking_end"_s) {
        handleThinkingEnd(event);
    } else if (t == u"assistant.text.delta"_s || t == u"assistant.message_update.text_end"_s) {
        return;
    } else if (t.startsWith(u"tool."_s)) {
        // User-facing tool events and message notifications run as tools make no activity row and
        // leave the processing label alone.
        if (!t.startsWith(u"tool.user."_s) &&
            !TimelinePayloadDecoder::isMessageNotifyToolExecutionEvent(event))
            handleTool(event);
    } else if (t == u"approval.requested"_s) {
        handleApprovalRequested(event);
    } else if (t == u"approval.resolved"_s) {
        handleApprovalResolved(event);
    } else if (t == u"agent.started"_s || t == u"turn.started"_s) {
        _runtime.setProcessing({.conversationId = c,
                                .isProcessing = true,
                                .isThinking = false,
                                .label = toolWorkingLabel,
                                .icon = ActivityIcon::stars,
                                .source = ProcessingActivitySource::fallback});
    } else if (t == u"compaction_start"_s || t == u"system.agent.compaction_start"_s) {
        handleCompactionStart(c);
    } else if (t == u"compaction_end"_s || t == u"compaction_failed"_s ||
               t == u"system.agent.compaction_end"_s || t == u"system.agent.compaction_failed"_s) {
        // The delayed label is cancelled before the source is cleared; a timer left running could
        // otherwise show the compaction label after its end.
        endCompaction(c);
        _runtime.clearProcessingActivitySource(ProcessingActivitySource::compaction, c);
    } else if (t == u"agent.completed"_s || t == u"turn.completed"_s) {
        handleTurnCompleted(c);
    } else if (t == u"agent.failed"_s || t == u"turn.interrupted"_s) {
        handleTurnFailed(event);
    }
}

// Passes the work's state to the runtime, then tidies up the thinking and compaction state if a
// stopped conversation reports a cancellation.
void ChatTimelineEventHandler::handleWork(const TimelineEventPayload &event)
{
    const core::JsonObject &p = event.payload;
    const QString workId = core::json::textOrEmpty(p.value(u"workId"_s));
    const auto stateText = core::json::textForm(p.value(u"state"_s));
    // Without a state in the payload, the event type supplies it: mid(5) skips the five characters
    // of "work.", so "work.cancelled" gives "cancelled".
    const QString state = stateText ? *stateText : event.type.mid(5);
    const QString phase = core::json::textForm(p.value(u"phase"_s)).value_or(u"model"_s);
    const QString message = core::json::textOrEmpty(p.value(u"message"_s));
    _runtime.applyWorkLifecycle({.conversationId = event.conversationId,
                                 .workId = workId,
                                 .state = state,
                                 .phase = phase,
                                 .message = message});
    // Read after applyWorkLifecycle, so the check sees the runtime as that call left it. The
    // cancellation may be told by the type or by the payload's state; a missing state equals
    // neither.
    if (_runtime.isStopped(event.conversationId) &&
        (event.type == u"work.cancelled"_s || stateText == std::optional<QString>(u"cancelled"_s)))
        clearConversationBuffers(event.conversationId);
}

// Prefers the message id, then the event id. The generated form joins conversation and clock, as
// in "thinking-c7-1500" for conversation "c7" at microsecond 1500; an empty conversation id is
// replaced by the time in milliseconds.
QString ChatTimelineEventHandler::newThinkingId(const QString &conversationId, const QString &eventId,
                                                const std::optional<QString> &messageId) const
{
    const QString conversation =
        conversationId.isEmpty() ? QString::number(_scheduler.nowMilliseconds()) : conversationId;
    return TimelinePayloadDecoder::firstNonEmpty(
        {messageId, eventId,
         u"thinking-"_s + conversation + u'-' + QString::number(_scheduler.nowMicroseconds())});
}

// Opens the thinking row with a placeholder text and records its id and start. flushThinking
// reuses both, so the text that follows goes to this same row in place of the placeholder.
void ChatTimelineEventHandler::handleThinkingStarted(const TimelineEventPayload &event)
{
    const QString &c = event.conversationId;
    _runtime.startTyping(c, u"Osvara is working..."_s);
    _runtime.setProcessing({.conversationId = c,
                            .isProcessing = true,
                            .isThinking = false,
                            .label = toolWorkingLabel,
                            .icon = ActivityIcon::stars,
                            .source = ProcessingActivitySource::fallback});
    _thinkingBuffers.insert(c, QString());
    const QString id = newThinkingId(c, event.id, event.messageId);
    _thinkingMessageIds.insert(c, id);
    const ChatDateTime start = event.createdAt.value_or(ChatDateTime::fromClock(_scheduler));
    _thinkingStartedAt.insert(c, start);
    ChatMessage row = baseRow(c);
    row.id = id;
    row.type = MessageType::thinking;
    row.content.text = u"Thinking..."_s;
    row.createdAt = start;
    row.rowKind = keys::rowKindActivityAgentStatus;
    row.durability = keys::durabilityActivity;
    _runtime.upsertMessage(row);
}

// Remembers the id of a new delta and returns true for one seen before. Events without an id can't
// be compared and count as new. Ending a turn does not clear this memory, so a delta delivered
// again later is still recognised.
bool ChatTimelineEventHandler::isRepeatedDelta(const QString &conversationId, const QString &eventId)
{
    const QString id = eventId.trimmed();
    if (id.isEmpty())
        return false;
    // The set answers the lookup and the list keeps the order of arrival, so both must hold the
    // same ids. They live in separate hashes, so inserting into the second does not invalidate
    // this reference.
    QSet<QString> &seen = _seenDeltaIds[conversationId];
    if (seen.contains(id))
        return true;
    seen.insert(id);
    QList<QString> &order = _seenDeltaOrder[conversationId];
    order.append(id);
    // Forgets the oldest id first: the 513th id pushes out the first, after which that one would
    // count as new again.
    while (order.size() > seenDeltaLimit)
        seen.remove(order.takeFirst());
    return false;
}

// Collects deltas and lets one timer write them together, which limits the number of row updates
// while tokens stream in.
void ChatTimelineEventHandler::handleThinkingDelta(const TimelineEventPayload &event)
{
    const QString &c = event.conversationId;
    const QString delta = core::json::textOrEmpty(event.payload.value(u"delta"_s));
    // The same token may well come twice in a row; only a re-delivered event is a duplicate.
    if (delta.isEmpty() || isRepeatedDelta(c, event.id))
        return;
    _pendingThinkingDeltas[c] += delta;
    // A running timer is not restarted, so steady deltas can't postpone the write: those arriving
    // at 0, 10 and 40 ms are all written by the flush due at 50 ms.
    if (_thinkingFlushTimers.contains(c))
        return;
    // Copied because the event is only borrowed and the callback runs later. The ids are those of
    // the batch's first delta and matter only if no thinking row has an id yet.
    const QString eventId = event.id;
    const std::optional<QString> messageId = event.messageId;
    _thinkingFlushTimers.insert(c, _scheduler.start(thinkingFlushMs, [this, c, eventId, messageId] {
        // Removed before the flush, so that the next delta finds no entry and starts a new timer.
        _thinkingFlushTimers.remove(c);
        flushThinking(c, eventId, messageId);
    }));
}

void ChatTimelineEventHandler::handleThinkingEnd(const TimelineEventPayload &event)
{
    const QString &c = event.conversationId;
    // The order matters: the waiting timer is dropped, the remaining text is written while the
    // row's id is still known, and only then is the row forgotten. Flushing after the removals
    // would open a second row holding just the tail.
    cancelTimer(_thinkingFlushTimers, c);
    flushThinking(c, event.id, event.messageId);
    _thinkingBuffers.remove(c);
    _thinkingMessageIds.remove(c);
    _thinkingStartedAt.remove(c);
    _runtime.setProcessing({.conversationId = c,
                            .isProcessing = true,
                            .isThinking = false,
                            .label = toolWorkingLabel,
                            .icon = ActivityIcon::stars,
                            .source = ProcessingActivitySource::fallback});
}

// Moves the pending text into the gathered buffer and upserts the row with the whole text so far,
// not just the new part. Returns without a write when nothing is pending, so callers may flush at
// any time.
void ChatTimelineEventHandler::flushThinking(const QString &conversationId, const QString &eventId,
                                             const std::optional<QString> &messageId)
{
    const QString pending = _pendingThinkingDeltas.take(conversationId);
    if (pending.isEmpty())
        return;
    QString &buffer = _thinkingBuffers[conversationId];
    buffer += pending;
    QString id = _thinkingMessageIds.value(conversationId);
    // Deltas can arrive without a start event before them. The id and start are then made here and
    // stored, so that later flushes keep to the same row.
    if (id.isEmpty()) {
        id = newThinkingId(conversationId, eventId, messageId);
        _thinkingMessageIds.insert(conversationId, id);
    }
    if (!_thinkingStartedAt.contains(conversationId))
        _thinkingStartedAt.insert(conversationId, ChatDateTime::fromClock(_scheduler));
    ChatMessage row = baseRow(conversationId);
    row.id = id;
    row.type = MessageType::thinking;
    // Only the row's copy is trimmed. The buffer keeps its outer spaces, so "Let me " followed by
    // "check" still joins to "Let me check".
    row.content.text = buffer.trimmed();
    row.createdAt = _thinkingStartedAt.value(conversationId);
    row.rowKind = keys::rowKindActivityAgentStatus;
    row.durability = keys::durabilityActivity;
    _runtime.upsertMessage(row);
}

// Writes one row for the tool event. Started and progress events give an activity row and set the
// processing label; a terminal event gives a transcript row and clears that label's source.
void ChatTimelineEventHandler::handleTool(const TimelineEventPayload &event)
{
    const QString &c = event.conversationId;
    const QString &t = event.type;
    const TimelineToolActivity activity = ChatTimelineActivityMapper::toolActivity(event);
    const QString eventId = TimelinePayloadDecoder::toolEventId(event);
    const QString lifecycleId = TimelinePayloadDecoder::toolLifecycleId(event);
    const QString callId = TimelinePayloadDecoder::toolCallIdFromEvent(event);
    const core::JsonObject activityMap = TimelinePayloadDecoder::activityFromEvent(event);
    const QString toolName = TimelinePayloadDecoder::toolNameFromEvent(event);
    const ChatDateTime eventTime = event.createdAt.value_or(ChatDateTime::fromClock(_scheduler));
    std::optional<ChatDateTime> start;
    // The start time is kept under the lifecycle id, which links the events of one call. A
    // progress event whose start was not seen finds nothing here and falls back to its own time.
    if (TimelinePayloadDecoder::isToolStarted(t))
        _toolStartTimes.insert(lifecycleId, eventTime);
    else if (_toolStartTimes.contains(lifecycleId))
        start = _toolStartTimes.value(lifecycleId);

    ChatMessage row = baseRow(c);
    row.content.metadata.insert(u"eventType"_s, t);
    row.content.metadata.insert(u"toolName"_s, toolName);
    if (!callId.isEmpty())
        row.content.metadata.insert(u"toolCallId"_s, callId);
    // The activity keys are written only when the event carries an activity map, so other rows
    // don't get four empty entries.
    if (!activityMap.isEmpty()) {
        row.content.metadata.insert(u"activityIcon"_s, activityMap.value(u"icon"_s));
        row.content.metadata.insert(u"activityPhaseId"_s, activityMap.value(u"phaseId"_s));
        row.content.metadata.insert(u"activitySequence"_s, activityMap.value(u"sequence"_s));
        row.content.metadata.insert(u"activityState"_s, activityMap.value(u"state"_s));
    }
    // the work the call belongs to, so that a later run's tools stand apart from a finished turn's
    if (const QString work = core::json::textOrEmpty(event.payload.value(u"workId"_s)).trimmed();
        !work.isEmpty())
        row.content.metadata.insert(u"workId"_s, work);
    row.content.text = activity.label;
    row.agentRuntimeEpoch = event.agentRuntimeEpoch;
    row.agentEventSeq = event.agentEventSeq;
    if (!callId.isEmpty())
        row.toolCallId = callId;
    if (!toolName.trimmed().isEmpty())
        row.toolName = toolName.trimmed();
    row.updatedAt = event.updatedAt.value_or(eventTime);
    row.type = MessageType::notify;
    if (TimelinePayloadDecoder::isToolTerminal(t)) {
        _toolStartTimes.remove(lifecycleId);
        // The prefix keeps the transcript row apart from an activity row, whose id is the plain
        // event id: "e9" becomes "tool-completed-e9". The start time is dropped here, as the call
        // needs it no longer.
        row.id = u"tool-completed-"_s + eventId;
        row.createdAt = eventTime;
        row.rowKind = keys::rowKindTranscriptToolCompleted;
        row.durability = keys::durabilityTranscript;
        _runtime.upsertMessage(row);
        _runtime.clearProcessingActivitySource(ProcessingActivitySource::tool, c);
        return;
    }
    row.id = eventId;
    // A progress row keeps the time the call began. With a start at 10:00:00 and progress at
    // 10:00:05, it is created at 10:00:00 and, unless the event has its own update time, updated
    // at 10:00:05.
    row.createdAt = start.value_or(eventTime);
    row.rowKind = TimelinePayloadDecoder::isToolStarted(t) ? keys::rowKindActivityToolStarted
                                                           : keys::rowKindActivityToolProgress;
    row.durability = keys::durabilityActivity;
    _runtime.upsertMessage(row);
    _runtime.setProcessing({.conversationId = c,
                            .isProcessing = true,
                            .isThinking = false,
                            .label = activity.label,
                            .icon = activity.icon,
                            .source = ProcessingActivitySource::tool});
}

void ChatTimelineEventHandler::handleApprovalRequested(const TimelineEventPayload &event)
{
    const QString id = ChatTimelineActivityMapper::approvalIdFromEvent(event);
    // Without an id, no later resolution could find the entry, so nothing is registered and no
    // label is shown.
    if (id.isEmpty())
        return;
    _runtime.registerPendingApproval(
        {.approvalId = id,
         .conversationId = event.conversationId,
         .summary = ChatTimelineActivityMapper::approvalSummaryFromEvent(event),
         .expiresAt = ChatTimelineActivityMapper::approvalExpiresAtFromEvent(event)});
    // Uses the fallback source, the same one handleApprovalResolved clears when the answer
    // arrives.
    _runtime.setProcessing({.conversationId = event.conversationId,
                            .isProcessing = true,
                            .isThinking = false,
                            .label = u"Approval required"_s,
                            .icon = ActivityIcon::shieldCheck,
                            .source = ProcessingActivitySource::fallback});
}

// Removes the pending approval at once for any outcome but "expired". An expired one is marked
// first and stays for 1200 ms, so its state can be seen before it goes.
void ChatTimelineEventHandler::handleApprovalResolved(const TimelineEventPayload &event)
{
    const QString id = ChatTimelineActivityMapper::approvalIdFromEvent(event);
    if (id.isEmpty())
        return;
    const QString &c = event.conversationId;
    core::JsonValue outcomeValue = event.payload.value(u"outcome"_s);
    if (core::json::isAbsent(outcomeValue))
        outcomeValue = event.rawPayload.value(u"outcome"_s);
    if (core::json::lowerTrimmed(outcomeValue) == u"expired"_s) {
        _runtime.markPendingApprovalExpired(id, c);
        // The callback needs its own timer id, which is known only after start returns, so both
        // share a holder that is filled in afterwards. This relies on the callback not running
        // inside start, where it would still read 0.
        auto holder = std::make_shared<core::Scheduler::TimerId>(0);
        *holder = _scheduler.start(expiredApprovalRemovalMs, [this, id, c, holder] {
            _approvalRemovalTimers.remove(*holder);
            _runtime.removePendingApproval(id, c);
        });
        _approvalRemovalTimers.insert(*holder);
    } else {
        _runtime.removePendingApproval(id, c);
    }
    _runtime.clearProcessingActivitySource(ProcessingActivitySource::fallback, c);
}

// Delays the label by 500 ms, so a compaction that ends after, say, 300 ms never shows it. A
// repeated start cancels the earlier timer and begins the delay again.
void ChatTimelineEventHandler::handleCompactionStart(const QString &conversationId)
{
    _compactingConversations.insert(conversationId);
    cancelTimer(_compactionTimers, conversationId);
    _compactionTimers.insert(conversationId, _scheduler.start(compactionLabelDelayMs, [this, conversationId] {
        _compactionTimers.remove(conversationId);
        if (_compactingConversations.contains(conversationId))
            _runtime.setProcessing({.conversationId = conversationId,
                                    .isProcessing = true,
                                    .isThinking = false,
                                    .label = u"Compacting context..."_s,
                                    .icon = ActivityIcon::circlingArrows,
                                    .source = ProcessingActivitySource::compaction});
    }));
}

// Stops a label that is still waiting, but does not take down one already shown; that is left to
// the caller. Calling it with no compaction running changes nothing.
void ChatTimelineEventHandler::endCompaction(const QString &conversationId)
{
    _compactingConversations.remove(conversationId);
    cancelTimer(_compactionTimers, conversationId);
}

void ChatTimelineEventHandler::handleTurnCompleted(const QString &conversationId)
{
    // A turn can end while work in the conversation goes on. Typing, compaction and thinking state
    // are then left as they are.
    if (_runtime.hasActiveWork(conversationId))
        return;
    endCompaction(conversationId);
    _runtime.stopTyping(conversationId);
    clearConversationBuffers(conversationId);
}

// Unlike a completed turn, a failure does not wait for active work but interrupts it. The state is
// cleared first, whether or not a notice row follows.
void ChatTimelineEventHandler::handleTurnFailed(const TimelineEventPayload &event)
{
    const QString &c = event.conversationId;
    _runtime.interruptWork(c);
    endCompaction(c);
    _runtime.stopTyping(c);
    clearConversationBuffers(c);
    _runtime.setProcessing({.conversationId = c,
                            .isProcessing = false,
                            .isThinking = false,
                            .source = ProcessingActivitySource::fallback});
    const core::JsonValue visible = event.payload.value(u"userVisible"_s);
    // Only an explicit false suppresses the notice; a missing value or any other value still shows
    // it.
    if (visible.isFalse())
        return;
    ChatMessage row = baseRow(c);
    const QString message = core::json::textOrEmpty(event.payload.value(u"userMessage"_s)).trimmed();
    row.content.text =
        message.isEmpty() ? u"Connection to your workspace was interrupted. Please retry."_s : message;
    row.id = event.id.isEmpty() ? u"interrupt-"_s + c + u'-' + QString::number(_scheduler.nowMilliseconds())
                                : event.id;
    row.type = MessageType::notify;
    row.content.metadata.insert(u"eventType"_s, event.type);
    row.content.metadata.insert(u"reason"_s, event.payload.value(u"reason"_s));
    // The clock is read once, so a row without event times gets the same created and updated time.
    // If only the update time is missing, the creation time stands in for it.
    const ChatDateTime now = ChatDateTime::fromClock(_scheduler);
    row.createdAt = event.createdAt.value_or(now);
    row.updatedAt = event.updatedAt ? *event.updatedAt : event.createdAt.value_or(now);
    row.rowKind = keys::rowKindTranscriptAssistant;
    row.durability = keys::durabilityTranscript;
    _runtime.upsertMessage(row);
}

void ChatTimelineEventHandler::clearConversationBuffers(const QString &conversationId)
{
    // The flush must come before the removals below, while the row's id and start are still
    // stored. It passes no ids, so text without a row gets a generated one.
    cancelTimer(_thinkingFlushTimers, conversationId);
    flushThinking(conversationId, QString(), std::nullopt);
    _thinkingBuffers.remove(conversationId);
    _pendingThinkingDeltas.remove(conversationId);
    _thinkingMessageIds.remove(conversationId);
    _thinkingStartedAt.remove(conversationId);
    endCompaction(conversationId);
}

// Drops the waiting text without writing it. As the row's id stays, the next flush replaces that
// row's text with only what arrived after this call.
void ChatTimelineEventHandler::clearThinkingBuffer(const QString &conversationId)
{
    cancelTimer(_thinkingFlushTimers, conversationId);
    _pendingThinkingDeltas.remove(conversationId);
    _thinkingBuffers.remove(conversationId);
}

void ChatTimelineEventHandler::dispose()
{
    // Cancelling comes before clearing, since the hashes hold the only record of the timer ids.
    // as_const keeps the loop from detaching the shared Qt containers. Pending thinking text is
    // discarded, not flushed, and a second call finds nothing left to cancel, so the destructor
    // may follow an explicit dispose.
    for (const core::Scheduler::TimerId id : std::as_const(_thinkingFlushTimers))
        _scheduler.cancel(id);
    for (const core::Scheduler::TimerId id : std::as_const(_compactionTimers))
        _scheduler.cancel(id);
    for (const core::Scheduler::TimerId id : std::as_const(_approvalRemovalTimers))
        _scheduler.cancel(id);
    _thinkingFlushTimers.clear();
    _compactionTimers.clear();
    _approvalRemovalTimers.clear();
    _thinkingBuffers.clear();
    _pendingThinkingDeltas.clear();
    _thinkingMessageIds.clear();
    _thinkingStartedAt.clear();
    _seenDeltaIds.clear();
    _seenDeltaOrder.clear();
    _compactingConversations.clear();
    _toolStartTimes.clear();
}

} // namespace osvara::chat
