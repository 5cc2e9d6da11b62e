/*
 * Turns work events, runtime statuses, stream snapshots and stop requests into the status and rows
 * held by the session store. Per conversation it tracks the turn, the running work, stop marks and
 * one label and icon slot for each activity source. Events pass the stop and cancellation checks
 * first, then write a slot, and the label and icon resolved from the slots go to the store. Stream
 * parts are ordered by revision, and their bookkeeping outlives the work for a while on scheduler
 * timers. Completing a conversation does not clear its active work, so callers that end a work
 * remove it first.
 */
#include "feature/chat/runtime/chat_runtime_state_coordinator.h"

#include "core/json/json_read.h"
#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/message_record_reader.h"
#include "feature/chat/runtime/activity_label_text.h"
#include "feature/chat/runtime/runtime_status_handler.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Shared by the typing message and the activity label, so both read the same while a stop is
// pending.
const QString stoppingLabel = u"Stopping\u2026"_s;

// The order in which slots are consulted for the shown label and icon.
constexpr std::array<ProcessingActivitySource, 4> resolutionOrder{
    ProcessingActivitySource::compaction, ProcessingActivitySource::runtime, ProcessingActivitySource::tool,
    ProcessingActivitySource::fallback};

// The enumerator's number is the index into a conversation's label and icon slots, so it must stay
// within their bounds. Priority comes from resolutionOrder, not from this number.
int slotOf(ProcessingActivitySource source)
{
    return int(source);
}

// Collapses each run of whitespace to one space, so a label with line breaks fits on one line. A
// blank label becomes no label, which leaves its slot empty and lets the next source show.
std::optional<QString> normalizeActivityLabel(const std::optional<QString> &label)
{
    if (!label)
        return std::nullopt;
    // Static, so the pattern is built once and not on each label.
    static const QRegularExpression blanks(u"\\s+"_s);
    QString text = *label;
    text.replace(blanks, u" "_s);
    text = text.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Expects a phase that is already trimmed and in lower case. The message is used in the "tool"
// phase alone; "model", an empty phase and unknown ones all give "Working...".
QString workPhaseLabel(const QString &phase, const QString &message)
{
    if (phase == u"tool"_s) {
        const QString text = message.trimmed();
        return text.isEmpty() ? u"Running a tool..."_s : text;
    }
    if (phase == u"waiting_for_process"_s)
        return u"Waiting for background task..."_s;
    if (phase == u"reconnecting"_s)
        return u"Reconnecting..."_s;
    return u"Working..."_s;
}

// Whether a row that matches is dated no earlier than the latest user row (an undated one counts).
template <typename Matches> bool hasRowAtOrAfterLatestUser(const SharedRows &rows, Matches matches)
{
    // Takes the latest date over all user rows, so the order of the rows does not matter. With
    // user rows at 100 and 300, a match at 200 does not count and one at 300 does. Without a dated
    // user row the reference stays 0, and a match dated from the epoch on is enough.
    qint64 reference = 0;
    for (const ChatMessage &row : rows)
        if (row.sender == MessageSender::user && row.createdAt)
            reference = std::max(reference, row.createdAt->microsecondsSinceEpoch);
    for (const ChatMessage &row : rows)
        if (matches(row) && (!row.createdAt || row.createdAt->microsecondsSinceEpoch >= reference))
            return true;
    return false;
}

// Reads a date sent as a number of milliseconds or as text. Blank text gives no date, and the
// callers then put their own fallback in its place.
std::optional<ChatDateTime> protocolDate(const core::JsonValue &value)
{
    if (value.isInteger())
        return ChatDateTime::fromMillisecondsSinceEpoch(value.toInteger(), false);
    if (value.isDouble()) {
        // The check must precede the cast, because converting NaN, infinity or a value out of
        // range to an integer is undefined in C++. A fraction is cut off: 1500.7 becomes 1500.
        const double ms = value.toDouble();
        if (!std::isfinite(ms) || std::abs(ms) > double(ChatDateTime::maxMillisecondsSinceEpoch))
            return std::nullopt;
        return ChatDateTime::fromMillisecondsSinceEpoch(qint64(ms), false);
    }
    const QString text = core::json::textOrEmpty(value).trimmed();
    return text.isEmpty() ? std::nullopt : ChatDateTime::parse(text);
}

// Items that share one known kind give that type: "image" and " Image " count as one kind and give
// image. A mix such as image and audio gives file, and so does a missing or unknown kind.
std::optional<MessageType> typeForAttachments(const QList<ChatAttachmentPayloadDto> &items)
{
    if (items.isEmpty())
        return MessageType::text;
    QSet<QString> kinds;
    for (const ChatAttachmentPayloadDto &item : items)
        kinds.insert(item.kind.value_or(QString()).trimmed().toLower());
    if (kinds.size() == 1) {
        const QString kind = *kinds.cbegin();
        if (kind == u"image"_s)
            return MessageType::image;
        if (kind == u"audio"_s)
            return MessageType::audio;
        if (kind == u"video"_s)
            return MessageType::video;
    }
    return MessageType::file;
}

} // namespace

ChatRuntimeStateCoordinator::ChatRuntimeStateCoordinator(ChatSessionStateStore &store,
                                                         core::Scheduler &scheduler)
    : _store(store), _scheduler(scheduler)
{}

// The retention timers capture this object, so they have to be cancelled before it goes away.
ChatRuntimeStateCoordinator::~ChatRuntimeStateCoordinator()
{
    dispose();
}

QString ChatRuntimeStateCoordinator::resolve(const std::optional<QString> &conversationId) const
{
    return _store.resolveConversationId(conversationId);
}

// The first non-empty slot in resolutionOrder wins. A compaction label hides a runtime label
// without erasing it, so the runtime label shows again once the compaction slot is cleared.
std::optional<QString> ChatRuntimeStateCoordinator::resolvedActivityLabel(const QString &conversationId) const
{
    const auto it = _labelSlots.constFind(conversationId);
    if (it == _labelSlots.cend())
        return std::nullopt;
    for (ProcessingActivitySource source : resolutionOrder)
        if (const auto &label = (*it)[slotOf(source)]; label && !label->isEmpty())
            return label;
    return std::nullopt;
}

// Resolved separately from the label, so the two can come from different sources when one slot
// holds only a label or only an icon.
std::optional<ActivityIcon>
ChatRuntimeStateCoordinator::resolvedActivityIcon(const QString &conversationId) const
{
    const auto it = _iconSlots.constFind(conversationId);
    if (it == _iconSlots.cend())
        return std::nullopt;
    for (ProcessingActivitySource source : resolutionOrder)
        if (const auto &icon = (*it)[slotOf(source)])
            return icon;
    return std::nullopt;
}

// Marks the turn active and drops the completed and ended marks the previous turn left. Calling it
// again during the same turn changes nothing, so each typing or processing update may call it.
void ChatRuntimeStateCoordinator::beginTurn(const QString &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    _activeTurns.insert(id);
    _completedTurns.remove(id);
    _endedTurns.remove(id);
}

// With isProcessing false this ends the turn whatever the source is. Otherwise it begins or
// continues the turn, fills the slot of one source and publishes what all the slots resolve to.
void ChatRuntimeStateCoordinator::setProcessing(const ProcessingActivity &activity)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = resolve(activity.conversationId);
    const bool isThinking = activity.isThinking;
    ProcessingActivitySource source = activity.source;
    if (!activity.isProcessing) {
        // The ended mark is set here only if a turn was active, so clearing an idle conversation
        // does not make it look as if a turn had just ended.
        if (_activeTurns.remove(id))
            _endedTurns.insert(id);
        _labelSlots.remove(id);
        _iconSlots.remove(id);
        // The whole status is replaced by a default one, so the typing fields go too, not just the
        // processing flags.
        _store.updateConversationStatus(
            id, [](const ChatConversationStatus &) { return ChatConversationStatus{}; });
        return;
    }
    // Late activity must not light up a stopped conversation again. The check comes after the
    // clearing branch, so a stopped conversation can still be cleared.
    if (_stoppedConversationIds.contains(id))
        return;
    std::optional<QString> shownLabel = activity.label;
    // While a stop is pending, a label from any source is replaced and lands in the runtime slot.
    // A tool update therefore cannot hide the stopping label, although a compaction label still
    // ranks above it.
    if (_stoppingConversationIds.contains(id)) {
        shownLabel = stoppingLabel;
        source = ProcessingActivitySource::runtime;
    }
    beginTurn(id);
    if (id.isEmpty())
        return;
    // The slot is overwritten even when the activity has no label or icon. Such a call thus
    // empties this source's slot and lets a lower source show through.
    _labelSlots[id][slotOf(source)] = normalizeActivityLabel(shownLabel);
    _iconSlots[id][slotOf(source)] = activity.icon;
    // Resolved after the slots are written, so the new values take part. The result may still be
    // another source's label.
    const auto resolvedLabel = resolvedActivityLabel(id);
    const auto resolvedIcon = resolvedActivityIcon(id);
    _store.updateConversationStatus(id, [&](const ChatConversationStatus &status) {
        ChatConversationStatus::Changes changes;
        changes.isAgentProcessing = true;
        changes.isThinking = isThinking;
        changes.activityLabel = resolvedLabel;
        changes.activityIcon = resolvedIcon;
        return status.copyWith(changes);
    });
}

// Also begins a turn, so a conversation can have an active turn with no work id. The slots stay as
// they are, because the typing message is separate from the activity label.
void ChatRuntimeStateCoordinator::startTyping(const std::optional<QString> &conversationId,
                                              const QString &label)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = resolve(conversationId);
    if (_stoppedConversationIds.contains(id))
        return;
    const QString message = _stoppingConversationIds.contains(id) ? stoppingLabel : label;
    beginTurn(id);
    _store.updateConversationStatus(id, [&](const ChatConversationStatus &status) {
        ChatConversationStatus::Changes changes;
        changes.isTyping = true;
        changes.typingMessage = message;
        return status.copyWith(changes);
    });
}

// Ends only the typing indicator. The turn, the slots and the processing flag stay, so callers
// that end a turn also call setProcessing.
void ChatRuntimeStateCoordinator::stopTyping(const std::optional<QString> &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = resolve(conversationId);
    _store.updateConversationStatus(id, [](const ChatConversationStatus &status) {
        ChatConversationStatus::Changes changes;
        changes.isTyping = false;
        changes.typingMessage = clearValue<QString>();
        return status.copyWith(changes);
    });
}

void ChatRuntimeStateCoordinator::clearProcessingActivitySource(ProcessingActivitySource source,
                                                                const std::optional<QString> &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = resolve(conversationId);
    if (id.isEmpty())
        return;
    // The lookup comes first because operator[] would create an entry for an unknown conversation,
    // and remapConversation takes an existing entry as a sign that the conversation already has
    // state.
    if (_labelSlots.contains(id))
        _labelSlots[id][slotOf(source)].reset();
    if (_iconSlots.contains(id))
        _iconSlots[id][slotOf(source)].reset();
    // Whether the conversation counts as processing follows from its turn, not from the slots.
    // Clearing the last label of an active turn therefore shows "Working...", while without an
    // active turn no label is shown even if a slot still holds one.
    const bool active = _activeTurns.contains(id);
    std::optional<QString> label = resolvedActivityLabel(id);
    if (!label && active)
        label = u"Working..."_s;
    if (!active)
        label.reset();
    const auto icon = resolvedActivityIcon(id);
    _store.updateConversationStatus(id, [&](const ChatConversationStatus &status) {
        ChatConversationStatus::Changes changes;
        changes.isAgentProcessing = active;
        changes.activityLabel = label;
        changes.activityIcon = icon;
        return status.copyWith(changes);
    });
}

void ChatRuntimeStateCoordinator::addMessage(const ChatMessage &row)
{
    _store.addMessage(row);
}

void ChatRuntimeStateCoordinator::upsertMessage(const ChatMessage &row)
{
    _store.upsertMessage(row);
}

void ChatRuntimeStateCoordinator::updateMessageStatus(const QString &messageId, MessageStatus status,
                                                      const std::optional<QString> &conversationId)
{
    _store.updateMessageStatus(messageId, status, conversationId);
}

void ChatRuntimeStateCoordinator::registerPendingApproval(const ApprovalRequest &request)
{
    _store.registerPendingApproval(request.approvalId, request.conversationId, request.expiresAt,
                                   request.summary);
}

void ChatRuntimeStateCoordinator::removePendingApproval(const QString &approvalId,
                                                        const QString &conversationId)
{
    _store.removePendingApproval(approvalId, conversationId);
}

void ChatRuntimeStateCoordinator::markPendingApprovalExpired(const QString &approvalId,
                                                             const QString &conversationId)
{
    _store.markPendingApprovalExpired(approvalId, conversationId);
}

// A turn covers typing and processing as a whole and may be active before the first work event
// arrives; hasActiveWork asks for a recorded work id.
bool ChatRuntimeStateCoordinator::hasActiveTurn(const QString &conversationId) const
{
    return _activeTurns.contains(conversationId.trimmed());
}

bool ChatRuntimeStateCoordinator::hasActiveWork(const QString &conversationId) const
{
    return _activeWorkIds.contains(conversationId.trimmed());
}

bool ChatRuntimeStateCoordinator::isStopped(const QString &conversationId) const
{
    return _stoppedConversationIds.contains(conversationId.trimmed());
}

bool ChatRuntimeStateCoordinator::isCancelledWork(const QString &workId) const
{
    return _cancelledWorkIds.contains(workId);
}

// A tool counts as running while its "started" row has no whole-number duration. A notify row with
// eventType "tool.shell.started" and no durationMs is in progress; with 1200 or the text "1200" it
// is not.
bool ChatRuntimeStateCoordinator::isInProgressToolMessage(const ChatMessage &row)
{
    if (!row.type || *row.type != MessageType::notify)
        return false;
    const QString eventType = core::json::lowerTrimmed(row.content.metadata.value(u"eventType"_s));
    if (!eventType.startsWith(u"tool."_s) || !eventType.endsWith(u".started"_s))
        return false;
    const core::JsonValue duration = row.content.metadata.value(u"durationMs"_s);
    if (duration.isInteger())
        return false;
    const auto text = core::json::trimmedText(duration);
    // Stays false when there is no text to parse, so a missing duration means the tool is still
    // running.
    bool ok = false;
    if (text)
        text->toLongLong(&ok);
    return !ok;
}

// Decides whether a row may end a turn. It has to be a finished agent row with text or an
// attachment, of a content type and in the phase "final_answer". Streaming text, thinking, tool
// rows and agent text from other phases leave the turn open.
bool ChatRuntimeStateCoordinator::isCompletedAssistantResponse(const ChatMessage &row)
{
    if (row.sender != MessageSender::agent || row.isStreaming)
        return false;
    if (!row.type || *row.type == MessageType::thinking || isInProgressToolMessage(row))
        return false;
    const bool hasBody = !QStringView(row.content.text).trimmed().isEmpty() ||
                         !row.content.attachments.isEmpty() || !row.content.attachmentItems.isEmpty();
    if (!hasBody || lowerTrimmed(row.rowKind) == keys::rowKindTranscriptToolCompleted)
        return false;
    return lowerTrimmed(row.phase) == u"final_answer"_s && row.type->isContent();
}

bool ChatRuntimeStateCoordinator::hasCompletedAssistantResponseAfterLatestUser(const SharedRows &rows)
{
    return hasRowAtOrAfterLatestUser(ChatMessageProcessor().sortUniqueRows(rows),
                                     &ChatRuntimeStateCoordinator::isCompletedAssistantResponse);
}

bool ChatRuntimeStateCoordinator::hasPendingInteractiveRequestAfterLatestUser(const SharedRows &rows)
{
    return hasRowAtOrAfterLatestUser(rows, [](const ChatMessage &row) {
        // The ask-row check has to stay on the left, since the right side dereferences metadata
        // and interactiveRequest without testing them.
        return isInteractiveAskRow(row) && row.metadata->interactiveRequest->status == u"pending"_s;
    });
}

// Judges the last user row in list order and stops there, so a later send hides an earlier credit
// failure. The rows must already be in order, which is why reconcileConversationRuntimeState sorts
// them before the call.
bool ChatRuntimeStateCoordinator::latestUserMessageIsTerminalLowCreditFailure(const SharedRows &rows) const
{
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const ChatMessage &row = *it;
        if (row.sender != MessageSender::user)
            continue;
        return row.status && *row.status == MessageStatus::failed && row.errorDetails &&
               row.errorDetails->type.trimmed().toLower() == u"low_credits"_s;
    }
    return false;
}

// Ends the turn and clears typing, processing and the slots. The active work id is left alone:
// applyWorkLifecycle and interruptWork remove it before they call this.
void ChatRuntimeStateCoordinator::completeConversationRuntimeState(const QString &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    // Set here directly because setProcessing adds the ended mark only for a turn that is still
    // active, and the next line has removed it. A conversation with no recorded turn gets the mark
    // as well.
    _endedTurns.insert(id);
    _activeTurns.remove(id);
    stopTyping(id);
    setProcessing({.conversationId = id,
                   .isProcessing = false,
                   .isThinking = false,
                   .source = ProcessingActivitySource::fallback});
    // The rows are written back unchanged; what differs is the last argument, the flag that
    // restoreConversationActivity computes as keep.
    const QList<ChatMessage> activity = _store.getActivityForConversation(id);
    if (!activity.isEmpty())
        _store.setActivityMessages(id, activity, false);
}

// Looks at the transcript alone. Pending approvals and credit failures are weighed in
// reconcileConversationRuntimeState, which in turn does not count a pending question as an end.
void ChatRuntimeStateCoordinator::completeConversationRuntimeStateIfFinalAvailable(
    const QString &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    // A turn that ends by asking the user has no final answer; it waits for the answer, not the agent.
    const SharedRows rows = _store.getMessagesForConversation(id);
    if (hasCompletedAssistantResponseAfterLatestUser(rows) ||
        hasPendingInteractiveRequestAfterLatestUser(rows))
        completeConversationRuntimeState(id);
}

void ChatRuntimeStateCoordinator::reconcileConversationRuntimeState(const QString &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const SharedRows rows = _store.getMessagesForConversation(id);
    // Comes before the approval check, so a send that failed for lack of credits ends the turn
    // even while approvals are listed.
    if (latestUserMessageIsTerminalLowCreditFailure(_store.processor().sortUniqueRows(rows))) {
        completeConversationRuntimeState(id);
        return;
    }
    // An open approval means the turn is still waiting for the user, so a final answer in the
    // transcript does not end it yet.
    if (!_store.getApprovalsForConversation(id).isEmpty())
        return;
    if (hasCompletedAssistantResponseAfterLatestUser(rows))
        completeConversationRuntimeState(id);
}

// Sets only the mark that applyRuntimePrepareStatus hands to its filter; typing and processing
// stay as they are. The next beginTurn removes it.
void ChatRuntimeStateCoordinator::markConversationTurnCompleted(const QString &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = conversationId.trimmed();
    if (!id.isEmpty())
        _completedTurns.insert(id);
}

// Drops the active work and ends the turn without remembering the work as cancelled. A caller that
// needs the work id has to read it before this call.
void ChatRuntimeStateCoordinator::interruptWork(const QString &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    _activeWorkIds.remove(id);
    completeConversationRuntimeState(id);
}

// The set answers lookups and the list keeps the ids by age, so both must change together. With a
// limit of 2, cancelling a, b and then c would leave b and c.
void ChatRuntimeStateCoordinator::rememberCancelledWork(const QString &workId)
{
    // Keeps the list free of repeats. Otherwise dropping the older entry of a repeated id would
    // remove it from the set while a newer entry remained in the list.
    if (_cancelledWorkIds.contains(workId))
        return;
    _cancelledWorkIds.insert(workId);
    _cancelledWorkOrder.append(workId);
    while (_cancelledWorkOrder.size() > cancelledWorkLimit)
        _cancelledWorkIds.remove(_cancelledWorkOrder.takeFirst());
}

// Terminal states end the turn if they belong to the recorded work. Other states record the work
// as active and show its phase. Once a work is remembered as cancelled, its later events are
// dropped at the top.
void ChatRuntimeStateCoordinator::applyWorkLifecycle(const WorkLifecycle &lifecycle)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = lifecycle.conversationId.trimmed();
    const QString work = lifecycle.workId.trimmed();
    if (id.isEmpty() || work.isEmpty() || _cancelledWorkIds.contains(work))
        return;
    const QString normalizedState = lifecycle.state.trimmed().toLower();
    const bool terminal = normalizedState == u"completed"_s || normalizedState == u"failed"_s ||
                          normalizedState == u"cancelled"_s;
    if (terminal) {
        // Remembered even if this work is not the active one, so a "started" event that arrives
        // after its cancellation is ignored.
        if (normalizedState == u"cancelled"_s)
            rememberCancelledWork(work);
        // A work may end only its own turn. If a started and then b did, "completed" for a returns
        // here and b goes on showing. With no active work the value is empty and never equals the
        // non-empty work id.
        if (_activeWorkIds.value(id) != work)
            return;
        // From here on, further events other than "started" leave this conversation dark.
        if (normalizedState == u"cancelled"_s)
            _stoppedConversationIds.insert(id);
        _activeWorkIds.remove(id);
        retainSnapshotIdentitiesAfterWork(id);
        markConversationTurnCompleted(id);
        completeConversationRuntimeState(id);
        return;
    }
    // Leftover progress events must not revive a stopped conversation; a "started" event for work
    // that is not cancelled does.
    if (_stoppedConversationIds.contains(id) && normalizedState != u"started"_s)
        return;
    // Has to run before startTyping and setProcessing, since both return at once for a stopped
    // conversation.
    if (normalizedState == u"started"_s)
        resumeConversation(id);
    // Done for any non-terminal state, so the work is also picked up when its "started" event was
    // never received.
    _activeWorkIds.insert(id, work);
    const QString normalizedPhase = lifecycle.phase.trimmed().toLower();
    const QString label = workPhaseLabel(normalizedPhase, lifecycle.message);
    startTyping(id, label);
    // The tool phase passes no label or icon and so empties the runtime slot. A label in the tool
    // slot can then show through, and the phase text appears as the typing message.
    if (normalizedPhase == u"tool"_s) {
        setProcessing({.conversationId = id,
                       .isProcessing = true,
                       .isThinking = false,
                       .source = ProcessingActivitySource::runtime});
    } else {
        setProcessing({.conversationId = id,
                       .isProcessing = true,
                       .isThinking = false,
                       .label = label,
                       .icon = normalizedPhase == u"reconnecting"_s ? ActivityIcon::circlingArrows
                                                                    : ActivityIcon::stars,
                       .source = ProcessingActivitySource::runtime});
    }
}

// "failed" ends the turn, "ready" withdraws only the runtime label, and any other phase shows
// progress and begins or continues the turn.
void ChatRuntimeStateCoordinator::applyRuntimePrepareStatus(const QString &conversationId,
                                                            const QString &message, const QString &phase,
                                                            const QString &step)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const QString p = phase.trimmed().toLower();
    const QString s = step.trimmed().toLower();
    // Receives the completed turns so that it can take into account that this conversation's turn
    // is already over.
    if (RuntimeStatusHandler::shouldIgnorePrepareStatus(_completedTurns, id, p, s))
        return;
    const QString label = RuntimeStatusHandler::runtimeStatusLabel(message, p, s);
    if (p == u"failed"_s) {
        stopTyping(id);
        setProcessing({.conversationId = id,
                       .isProcessing = false,
                       .isThinking = false,
                       .source = ProcessingActivitySource::runtime});
    } else if (p == u"ready"_s) {
        // The turn stays active, so the label falls back to another source or to "Working...".
        // Typing is not touched.
        clearProcessingActivitySource(ProcessingActivitySource::runtime, id);
    } else {
        startTyping(id, label);
        setProcessing({.conversationId = id,
                       .isProcessing = true,
                       .isThinking = false,
                       .label = label,
                       .icon = ActivityIcon::circlingArrows,
                       .source = ProcessingActivitySource::runtime});
    }
}

// Opens the stopping state, which lasts until finishStopping. Until then setProcessing and
// startTyping replace the labels they are given.
void ChatRuntimeStateCoordinator::beginStopping(const QString &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = resolve(conversationId);
    if (id.isEmpty())
        return;
    // Remembers which work ran when the stop was asked for, or that none did, so finishStopping
    // can tell that work from one begun later.
    _stopWorkIds.insert(id, _activeWorkIds.contains(id) ? std::optional<QString>(_activeWorkIds.value(id))
                                                        : std::nullopt);
    _stoppingConversationIds.insert(id);
    setProcessing({.conversationId = id,
                   .isProcessing = true,
                   .isThinking = false,
                   .label = stoppingLabel,
                   .source = ProcessingActivitySource::runtime});
}

// Closes the stopping state. A successful stop cancels the work and ends the turn; a failed one
// only takes the runtime label away, and the turn goes on.
void ChatRuntimeStateCoordinator::finishStopping(const QString &conversationId, bool stopped)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    const QString id = resolve(conversationId);
    if (id.isEmpty())
        return;
    _stoppingConversationIds.remove(id);
    const std::optional<QString> remembered = _stopWorkIds.take(id);
    // Leaves newer work alone. If the stop was asked for during a and b is active by now, the
    // result concerns a and b keeps running. If a has already ended and nothing is active, the
    // call goes on.
    if (_activeWorkIds.contains(id) && (!remembered || _activeWorkIds.value(id) != *remembered))
        return;
    if (stopped) {
        // The id has to be read now, because interruptWork removes it. Remembering it makes later
        // events and snapshots of this work be ignored.
        if (_activeWorkIds.contains(id))
            rememberCancelledWork(_activeWorkIds.value(id));
        _stoppedConversationIds.insert(id);
        interruptWork(id);
    } else {
        clearProcessingActivitySource(ProcessingActivitySource::runtime, id);
    }
}

// Lifts the stopped mark only. Works remembered as cancelled stay cancelled.
void ChatRuntimeStateCoordinator::resumeConversation(const QString &conversationId)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    _stoppedConversationIds.remove(conversationId.trimmed());
}

// Gives a part its number at first sight and returns the same one for each later revision, so a
// growing part keeps its place. A part that was forgotten and comes back gets a new, higher
// number.
qint64 ChatRuntimeStateCoordinator::insertionOrderFor(const QString &partId)
{
    const auto it = _streamPartInsertionOrders.constFind(partId);
    if (it != _streamPartInsertionOrders.cend())
        return *it;
    const qint64 order = ++_streamInsertionCounter;
    _streamPartInsertionOrders.insert(partId, order);
    return order;
}

// Each snapshot carries the part's full text and replaces the row, so a missed revision does no
// lasting harm. Snapshots of stopped conversations, of cancelled work or without the needed ids
// are dropped before anything is recorded.
void ChatRuntimeStateCoordinator::applyAssistantStreamSnapshot(const core::JsonValue &value)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    if (!value.isMap())
        return;
    const core::JsonObject payload = value.toMap();
    const QString conversationId = core::json::textOrEmpty(payload.value(u"conversationId"_s)).trimmed();
    const QString workId = core::json::textOrEmpty(payload.value(u"workId"_s));
    if (isStopped(conversationId) || (!workId.isEmpty() && isCancelledWork(workId)))
        return;
    const QString partId = core::json::textOrEmpty(payload.value(u"streamPartId"_s)).trimmed();
    const QString messageId = core::json::textOrEmpty(payload.value(u"messageId"_s)).trimmed();
    const core::JsonValue revisionValue = payload.value(u"revision"_s);
    // Accepts 7 as well as the text "7". Without a readable revision the snapshot cannot be placed
    // in order and is dropped.
    std::optional<qint64> revision;
    if (revisionValue.isInteger())
        revision = revisionValue.toInteger();
    else if (revisionValue.isString())
        revision = core::json::parseIntegerText(revisionValue.toString());
    if (conversationId.isEmpty() || partId.isEmpty() || messageId.isEmpty() || !revision)
        return;

    // The part's last revision, once seen, decides alone; only a part first met here is looked up
    // among the stored rows, so later revisions do not search the transcript.
    qint64 last = -1;
    if (const auto it = _streamPartRevisions.constFind(partId); it != _streamPartRevisions.cend())
        last = *it;
    else if (const auto stored = _store.findMessageById(conversationId, messageId);
             stored && stored->streamRevision)
        last = *stored->streamRevision;
    // Repeats and late arrivals end here: after revision 5, another 5 or a 4 is dropped and a 6 is
    // applied. An unseen part starts from -1, so revision 0 is accepted.
    if (last >= *revision)
        return;
    // Recorded before the superseded branch, so that an older snapshot arriving later cannot bring
    // a removed part back.
    _streamPartRevisions.insert(partId, *revision);
    _streamPartConversations.insert(partId, conversationId);
    const qint64 order = insertionOrderFor(partId);

    const QString state = core::json::lowerTrimmed(payload.value(u"state"_s));
    if (state == u"superseded"_s) {
        _store.removeActivityStreamPart(conversationId, partId);
        return;
    }
    QList<ChatAttachmentPayloadDto> items;
    if (const core::JsonValue attachments = payload.value(u"attachments"_s); attachments.isArray())
        for (const core::JsonValue item : attachments.toArray())
            if (item.isMap())
                items.append(ChatAttachmentPayloadDto::fromJson(item.toMap()));
    // An attachment without a locator is missing from this list but stays in attachmentItems.
    QStringList locators;
    for (const ChatAttachmentPayloadDto &item : items)
        if (const QString locator = attachmentLocator(item); !locator.isEmpty())
            locators.append(locator);

    ChatMessage row;
    row.id = messageId;
    row.conversationId = conversationId;
    row.sender = MessageSender::agent;
    row.type = typeForAttachments(items);
    row.channel = MessageChannel::websocket;
    row.content.text = core::json::textOrEmpty(payload.value(u"text"_s));
    row.content.attachments = locators;
    row.content.attachmentItems = items;
    row.content.metadata.insert(u"protocol"_s, 2);
    row.content.metadata.insert(u"streamState"_s, state);
    // An open part already counts as delivered; isStreaming tells that it is still growing.
    row.status = state == u"failed"_s ? MessageStatus::failed : MessageStatus::delivered;
    row.trigger = MessageTrigger::agentResponse;
    // A missing or unreadable start becomes the scheduler's current time, and a missing update
    // time becomes the start.
    const ChatDateTime started =
        protocolDate(payload.value(u"streamStartedAt"_s)).value_or(ChatDateTime::fromClock(_scheduler));
    row.createdAt = started;
    row.updatedAt = protocolDate(payload.value(u"updatedAt"_s)).value_or(started);
    row.phase = core::json::textForm(payload.value(u"phase"_s));
    row.clientMessageId = partId;
    row.agentMessageId = core::json::textForm(payload.value(u"responseId"_s));
    row.responseId = row.agentMessageId;
    row.agentStreamId = core::json::textForm(payload.value(u"streamId"_s));
    row.agentStreamPartId = partId;
    row.streamRevision = *revision;
    row.streamStartedAt = started;
    row.streamInsertionOrder = order;
    row.agentRuntimeEpoch = core::json::textForm(payload.value(u"agentRuntimeEpoch"_s));
    row.agentEventSeq = core::json::optionalInteger(payload.value(u"agentEventSeq"_s));
    // Promotion turns the part from an activity row into a transcript row under the same message
    // id. Open, failed and other states stay activity.
    const bool promoted = state == u"promoted"_s;
    row.rowKind = promoted ? keys::rowKindTranscriptAssistant : keys::rowKindActivityAssistantStreaming;
    row.durability = promoted ? keys::durabilityTranscript : keys::durabilityActivity;
    row.isStreaming = state == u"open"_s;
    _store.upsertMessage(row);
}

// Rebuilds a conversation's activity rows from a snapshot entry, then decides whether they still
// stand for live work. The stream bookkeeping is filled as well, so live snapshots can continue
// from the restored parts.
void ChatRuntimeStateCoordinator::restoreConversationActivity(const core::JsonValue &value)
{
    const ChatSessionStateStore::ChangeScope change(_store);
    if (!value.isMap())
        return;
    const core::JsonObject entry = value.toMap();
    const core::JsonValue conversation = entry.value(u"conversation"_s);
    if (!conversation.isMap())
        return;
    const QString id = core::json::textOrEmpty(conversation.toMap().value(u"id"_s)).trimmed();
    if (id.isEmpty())
        return;
    const core::JsonValue activity = entry.value(u"activity"_s);
    // A missing list clears the activity. An empty array takes the longer path below and stores no
    // rows, with keep still depending on the active turn or work.
    if (!activity.isArray()) {
        _store.clearActivityMessages(id);
        return;
    }
    QList<ChatMessage> rows;
    for (const core::JsonValue item : activity.toArray()) {
        if (!item.isMap())
            continue;
        // A record that cannot be read is skipped and the others are still restored.
        auto parsed = MessageRecordReader::read(item.toMap(), RecordStrictness::strict);
        if (!parsed)
            continue;
        ChatMessage row = *parsed;
        if (row.type && *row.type == MessageType::thinking)
            continue;
        const QString part = row.agentStreamPartId.value_or(QString()).trimmed();
        if (!part.isEmpty()) {
            // Parts new to this object are numbered in snapshot order, while known parts keep
            // their number.
            row.streamInsertionOrder = insertionOrderFor(part);
            if (row.streamRevision) {
                // With the revision on record, applyAssistantStreamSnapshot drops a snapshot that
                // is not newer than the restored row.
                _streamPartRevisions.insert(part, *row.streamRevision);
                _streamPartConversations.insert(part, id);
            }
        }
        rows.append(row);
    }
    const SharedRows transcript = _store.getMessagesForConversation(id);
    const bool hasTranscript = !transcript.isEmpty();
    const bool open = _store.isActiveConversation(id);
    const bool answered = hasCompletedAssistantResponseAfterLatestUser(transcript);
    const qint64 nowUs = _scheduler.nowMicroseconds();
    bool recent = false;
    bool anyLive = false;
    std::optional<ChatMessage> lastLive;
    for (const ChatMessage &row : rows) {
        // Microseconds are divided down to whole minutes: 14 minutes 59 seconds gives 14 and is
        // recent, exactly 15 minutes is not. A date ahead of the local clock gives a negative or
        // zero age and counts as recent.
        if (row.createdAt && (nowUs - row.createdAt->microsecondsSinceEpoch) / 60'000'000 < 15)
            recent = true;
        if (row.isStreaming || isInProgressToolMessage(row)) {
            anyLive = true;
            lastLive = row;
        }
    }
    // A streaming or running row alone is not enough, as it may be left over from work long gone.
    // In a closed conversation with no transcript, a streaming row 20 minutes old does not show as
    // live; one 5 minutes old does, if there is no final answer.
    const bool showsLiveWork = !answered && (open || hasTranscript || recent) && anyLive;
    // Without any live row, the rows are still kept while a turn or work is active and no final
    // answer has arrived.
    const bool keep = showsLiveWork || (!answered && (hasActiveTurn(id) || hasActiveWork(id)));
    _store.setActivityMessages(id, rows, keep);
    if (showsLiveWork && lastLive) {
        // The label comes from the last live row in snapshot order and goes to the tool slot, so
        // compaction and runtime labels still rank above it.
        const QString text = activityLabelText(lastLive->content.text);
        const bool tool = lowerTrimmed(lastLive->rowKind).contains(keys::rowKindToolWord);
        setProcessing({.conversationId = id,
                       .isProcessing = true,
                       .isThinking = false,
                       .label = text.isEmpty() ? u"Working..."_s : text,
                       .icon = tool ? ActivityIcon::command : ActivityIcon::stars,
                       .source = ProcessingActivitySource::tool});
    }
}

// Runs when the retention timer fires and removes that timer's own entry too. A later snapshot of
// the part is then compared with the stored row again, as if the part were new.
void ChatRuntimeStateCoordinator::forgetStreamPart(const QString &partId)
{
    _streamPartRevisions.remove(partId);
    _streamPartConversations.remove(partId);
    _streamPartInsertionOrders.remove(partId);
    _streamPartRetentionTimers.remove(partId);
}

// Late or repeated snapshots can still arrive after the work has ended, so the revisions are kept
// for streamRetentionMs more and then released. Without the timers these maps would grow with each
// part.
void ChatRuntimeStateCoordinator::retainSnapshotIdentitiesAfterWork(const QString &conversationId)
{
    for (auto it = _streamPartConversations.cbegin(); it != _streamPartConversations.cend(); ++it) {
        if (it.value() != conversationId)
            continue;
        const QString &part = it.key();
        // An earlier timer is cancelled so that the time runs from the latest end of work. Left
        // running, it would forget the part too soon.
        if (const auto timer = _streamPartRetentionTimers.constFind(part);
            timer != _streamPartRetentionTimers.cend())
            _scheduler.cancel(*timer);
        // The lambda holds its own copy of the part id, since the map key it was read from may be
        // gone when the timer fires.
        _streamPartRetentionTimers.insert(
            part, _scheduler.start(streamRetentionMs, [this, part] { forgetStreamPart(part); }));
    }
}

// Returns true when the new id already had state of its own and the old id's state was dropped.
// False covers both a completed move and ids that are empty or equal after trimming.
bool ChatRuntimeStateCoordinator::remapConversation(const QString &oldId, const QString &newId)
{
    const QString from = oldId.trimmed();
    const QString to = newId.trimmed();
    if (from.isEmpty() || to.isEmpty() || from == to)
        return false;
    // Any one of these marks is enough, so the states of two ids are never mixed.
    const bool targetAlong = _activeTurns.contains(to) || _completedTurns.contains(to) ||
                             _endedTurns.contains(to) || _activeWorkIds.contains(to) ||
                             _labelSlots.contains(to) || _iconSlots.contains(to);
    if (targetAlong) {
        // The server id's turn began, or even ended, before the id was known here: the local
        // send's "working" state is older news and is dropped.
        _activeTurns.remove(from);
        _completedTurns.remove(from);
        _endedTurns.remove(from);
        _activeWorkIds.remove(from);
        _labelSlots.remove(from);
        _iconSlots.remove(from);
        return true;
    }
    // The target has none of these entries at this point, so no insert below can overwrite newer
    // state. Each entry moves only if the old id has it, which avoids creating empty ones.
    if (_activeTurns.remove(from))
        _activeTurns.insert(to);
    if (_completedTurns.remove(from))
        _completedTurns.insert(to);
    if (_endedTurns.remove(from))
        _endedTurns.insert(to);
    if (_activeWorkIds.contains(from))
        _activeWorkIds.insert(to, _activeWorkIds.take(from));
    if (_labelSlots.contains(from))
        _labelSlots.insert(to, _labelSlots.take(from));
    if (_iconSlots.contains(from))
        _iconSlots.insert(to, _iconSlots.take(from));
    return false;
}

// May run more than once: the destructor calls it again and then finds no timers left to cancel.
void ChatRuntimeStateCoordinator::dispose()
{
    // The timers are cancelled while the map still holds their ids; once it is cleared, they could
    // no longer be reached.
    for (const core::Scheduler::TimerId timer : std::as_const(_streamPartRetentionTimers))
        _scheduler.cancel(timer);
    _streamPartRetentionTimers.clear();
    _labelSlots.clear();
    _iconSlots.clear();
    _activeTurns.clear();
    _endedTurns.clear();
    _activeWorkIds.clear();
    _cancelledWorkIds.clear();
    _cancelledWorkOrder.clear();
    _stoppedConversationIds.clear();
    _stoppingConversationIds.clear();
    _streamPartRevisions.clear();
    _streamPartConversations.clear();
    _streamPartInsertionOrders.clear();
}

} // namespace osvara::chat
