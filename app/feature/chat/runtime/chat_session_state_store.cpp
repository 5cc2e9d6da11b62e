/*
 * Keeps the rows, activity, status and approvals of each conversation in the shared collections
 * and mirrors those of the open conversation into the published chat state. A changing method
 * opens a ChangeScope, takes current() as its base, works out new lists with the message
 * processor, writes them to the sub-stores and hands the next state to publishIfChanged. While a
 * change is open that state waits in _pending, so nested calls build on each other and endChange
 * publishes one result. Two caches, _transcriptParts and _plainTranscript, spare long transcripts
 * a full walk or sort on each streamed revision; both count as valid only while their list is
 * still shared with the transcript at hand.
 */
#include "feature/chat/runtime/chat_session_state_store.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// An absent text and a blank one both come out empty, so callers need a single isEmpty test for
// "no id".
QString trimmed(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// Works on its own copy of the list and keeps the order of the other ids. From [a, b], marking c
// busy gives [a, b, c], marking a busy again changes nothing, and clearing a gives [b]. The stable
// order lets updateConversationStatus compare the lists before and after to see whether anything
// changed.
QStringList withBusyMark(QStringList ids, const QString &conversationId, bool busy)
{
    if (!busy)
        ids.removeAll(conversationId);
    else if (!ids.contains(conversationId))
        ids.append(conversationId);
    return ids;
}

// Carries over the status fields alone; rows, approvals, the open id and the busy list stay unset,
// and callers add those they need.
ChatState::Changes statusChanges(const ChatConversationStatus &status)
{
    ChatState::Changes changes;
    changes.isTyping = status.isTyping;
    changes.typingMessage = status.typingMessage;
    changes.isAgentProcessing = status.isAgentProcessing;
    changes.isThinking = status.isThinking;
    changes.activityLabel = status.activityLabel;
    changes.activityIcon = status.activityIcon;
    return changes;
}

} // namespace

// The three sub-stores work on the same collections that writeConversationState also reads
// directly when it checks whether a transcript is the held one.
ChatSessionStateStore::ChatSessionStateStore(ChatSessionCollections &collections, ChatStatePort &state,
                                             const core::Scheduler &clock)
    : _collections(collections), _messageStore(collections), _activityStore(collections),
      _approvalStore(collections), _state(state), _clock(clock)
{}

// A missing or blank id stands for the open conversation. The result is still empty when no
// conversation is open, so callers must check it before using it as a key.
QString ChatSessionStateStore::resolveConversationId(const std::optional<QString> &conversationId) const
{
    QString id = trimmed(conversationId);
    if (!id.isEmpty())
        return id;
    return trimmed(current().conversationId());
}

// The check for an empty open id matters: without it a blank argument would count as active
// whenever no conversation is open.
bool ChatSessionStateStore::isActiveConversation(const QString &conversationId) const
{
    const QString open = trimmed(current().conversationId());
    return !open.isEmpty() && open == conversationId.trimmed();
}

// A blank id reads the rows from the state, because rows of a conversation that has no id yet have
// no key in the message store.
SharedRows ChatSessionStateStore::getMessagesForConversation(const QString &conversationId) const
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return current().getMessages();
    return _messageStore.messages(id);
}

// Follows the same rule as the transcript: a blank id means the rows shown in the state, any other
// id the activity store.
QList<ChatMessage> ChatSessionStateStore::getActivityForConversation(const QString &conversationId) const
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return current().activityMessages().toList();
    return _activityStore.activity(id);
}

// Reads the store alone. The fallback to the approvals in the state, for an open conversation
// without a store entry, is made by approvalsFor.
QList<PendingApproval> ChatSessionStateStore::getApprovalsForConversation(const QString &conversationId) const
{
    return _approvalStore.approvals(conversationId.trimmed());
}

ChatConversationStatus ChatSessionStateStore::conversationStatus(const QString &conversationId) const
{
    return _activityStore.status(conversationId.trimmed());
}

// Searches the transcript before the activity rows, so an id present in both yields the transcript
// row. The result is a copy; changing it does not change the held row.
std::optional<ChatMessage> ChatSessionStateStore::findMessageById(const QString &conversationId,
                                                                  const QString &messageId) const
{
    const QString conversation = conversationId.trimmed();
    const QString id = messageId.trimmed();
    if (conversation.isEmpty() || id.isEmpty())
        return std::nullopt;
    // Read through const lists: iterating the returned copies directly would detach them, copying
    // every row of the conversation on each streamed revision.
    // The ids are compared as views: trimming a copy of each id cost an allocation per row.
    const SharedRows transcript = _messageStore.messages(conversation);
    for (const ChatMessage &row : transcript)
        if (trimmedView(QStringView(row.id)) == id)
            return row;
    const QList<ChatMessage> activity = _activityStore.activity(conversation);
    for (const ChatMessage &row : activity)
        if (trimmedView(QStringView(row.id)) == id)
            return row;
    return std::nullopt;
}

// Inside a change the new state replaces _pending as a whole. A caller must therefore build next
// from a state read with current() after the last step that published; a base read earlier would
// silently undo that step. A next equal to its base is dropped and leaves _pending as it was.
void ChatSessionStateStore::publishIfChanged(const ChatState &before, const ChatState &next)
{
    if (next == before)
        return;
    if (_changeDepth > 0)
        _pending = next;
    else
        _state.publish(next);
}

// The waiting state of an open change comes before the published one, so a later step sees what
// earlier steps of the same change did, such as a conversation they opened.
ChatState ChatSessionStateStore::current() const
{
    return _pending ? *_pending : _state.readState();
}

// The steps may call any changing method of the store: their own scopes nest inside this one, and
// their results are published together once it closes.
void ChatSessionStateStore::inOneChange(const std::function<void()> &steps)
{
    const ChangeScope change(*this);
    steps();
}

// Only the outermost scope publishes. When upsertMessage passes a row without id on to addMessage,
// the depth is 2; the inner end lowers it to 1 and returns, the outer end lowers it to 0 and
// publishes what is pending.
void ChatSessionStateStore::endChange()
{
    if (--_changeDepth > 0 || !_pending)
        return;
    // _pending is emptied before publish is called, so code that runs during the publish and asks
    // for current() reads the port's state and not a leftover of the finished change.
    const ChatState next = *std::exchange(_pending, std::nullopt);
    // Steps can cancel each other out, for example a status set and then reset within one change.
    // Comparing with the port's state keeps such a change from being published.
    if (!(next == _state.readState()))
        _state.publish(next);
}

// A row that names no conversation is placed in the open one only if the user sent it. For another
// sender the conversation is unknown and the result is empty, which makes addMessage drop the row.
// A user row also gets an empty id when no conversation is open.
QString ChatSessionStateStore::rowConversation(const ChatMessage &row, const ChatState &state) const
{
    QString id = trimmed(row.conversationId);
    if (!id.isEmpty())
        return id;
    return row.sender == MessageSender::user ? trimmed(state.conversationId()) : QString();
}

// Returns the activity rows, sorted, without those the transcript already covers: rows whose
// stream part has moved there and steps of tool calls completed there. The part ids and completed
// calls of the transcript are cached per conversation, so calling this changes _transcriptParts.
QList<ChatMessage> ChatSessionStateStore::activityWithoutTranscriptStreams(const QString &conversationId,
                                                                           const SharedRows &transcript,
                                                                           const QList<ChatMessage> &activity)
{
    if (activity.isEmpty())
        return {};
    TranscriptParts &cache = _transcriptParts[conversationId];
    // The cache is rebuilt only when the transcript is another list than the one it was made from.
    // A revision that touches just the activity rows passes the same shared list and skips the
    // walk.
    if (!cache.transcript.isSharedWith(transcript) || cache.transcript.isEmpty() != transcript.isEmpty()) {
        cache.transcript = transcript;
        cache.partIds.clear();
        cache.completedToolPhases.clear();
        for (const ChatMessage &row : transcript) {
            const QString part = trimmed(row.agentStreamPartId);
            if (!part.isEmpty())
                cache.partIds.insert(part);
            const QString call = trimmed(row.toolCallId);
            // Phases are collected per call, as one call can have several completed rows. A
            // completed row without a phase adds the empty string, which the check below takes as
            // covering the whole call.
            if (!call.isEmpty() && ChatMessageProcessor::isCompletedToolTranscript(row))
                cache.completedToolPhases[call].insert(ChatMessageProcessor::activityPhaseId(row));
        }
    }
    // A tool step that arrives after its call completed is stale: it would show a running tool
    // forever. Steps of another phase of the call stay.
    const auto completedTool = [&](const ChatMessage &row) {
        const auto it = cache.completedToolPhases.constFind(trimmed(row.toolCallId));
        if (it == cache.completedToolPhases.cend())
            return false;
        // Say call c1 has completed in phase p1. An activity step of c1 in phase p1, or without a
        // phase, is dropped, while one in phase p2 stays. Had the completed row carried no phase,
        // each step of c1 would be dropped.
        const QString phase = ChatMessageProcessor::activityPhaseId(row);
        return phase.isEmpty() || it->contains(QString()) || it->contains(phase);
    };
    QList<ChatMessage> kept;
    kept.reserve(activity.size());
    for (const ChatMessage &row : activity) {
        const QString part = trimmed(row.agentStreamPartId);
        // The same stream part in both lists would show the answer twice, so the transcript's copy
        // wins.
        if (!part.isEmpty() && cache.partIds.contains(part))
            continue;
        if (!trimmed(row.toolCallId).isEmpty() && completedTool(row))
            continue;
        kept.append(row);
    }
    return _processor.sortActivityMessages(kept);
}

// Common last step of the row changes: sorts the transcript if needed, filters the activity rows
// against it, writes both to the stores and, for the open conversation, to the state. Pass ordered
// only for a transcript that is already sorted. The state argument must be the latest one from
// current(), as it is the base of what gets published.
void ChatSessionStateStore::writeConversationState(const QString &conversationId, const ChatState &state,
                                                   const SharedRows &transcript,
                                                   const std::optional<QList<ChatMessage>> &activity,
                                                   bool ordered)
{
    // A transcript this store already ordered is passed back shared and need not be sorted again.
    const bool unchanged =
        ordered || (!conversationId.isEmpty() && _messageStore.hasMessages(conversationId) &&
                    transcript.isSharedWith(_collections.messagesByConversation[conversationId]) &&
                    !transcript.isEmpty());
    const SharedRows sorted = unchanged ? transcript : sortedTranscript(transcript);
    // Without an activity argument the held rows are used, and they are filtered again too,
    // because a changed transcript may now cover some of them.
    const QList<ChatMessage> rows = activity ? *activity : getActivityForConversation(conversationId);
    const QList<ChatMessage> filtered = activityWithoutTranscriptStreams(conversationId, sorted, rows);
    // An empty id has no place in the stores, so its rows go to the state alone. For a
    // conversation that is not open it is the other way round: the stores are written and the
    // state is left alone.
    if (!conversationId.isEmpty()) {
        _messageStore.setMessages(conversationId, sorted);
        _activityStore.setActivity(conversationId, filtered);
        if (!isActiveConversation(conversationId))
            return;
    }
    ChatState::Changes changes;
    changes.messages = sorted;
    changes.activityMessages = filtered;
    publishIfChanged(state, state.copyWith(changes));
}

SharedRows ChatSessionStateStore::sortedTranscript(const SharedRows &rows) const
{
    return _processor.sortUniqueRows(rows);
}

// Replaces the row with the same stream part or id, or adds it when none is found. Activity rows
// are merged into the activity list here; other rows go on to upsertTranscriptRow. A row without
// an id cannot be looked up and takes the path of addMessage.
void ChatSessionStateStore::upsertMessage(const ChatMessage &incoming)
{
    const ChangeScope change(*this);
    if (incoming.id.trimmed().isEmpty()) {
        addMessage(incoming);
        return;
    }
    const ChatState state = current();
    const QString conversation = rowConversation(incoming, state);
    const bool activityRow = _processor.isActivityMessage(incoming);
    QList<ChatMessage> activity = getActivityForConversation(conversation);
    ChatMessage row = incoming;
    // For an activity row the list is changed before the search below, so from here on it may
    // differ from the held one. A transcript row instead takes its render identity from the
    // activity rows, which must happen before those rows are dropped.
    if (activityRow)
        activity = _processor.replaceActiveToolPhase(activity, row);
    else
        row = _processor.withActivityRenderIdentity(row, activity);
    const SharedRows transcript = getMessagesForConversation(conversation);

    // Compared as views: a trimmed copy of every row's id would cost an allocation per row.
    const QStringView partId = trimmedView(row.agentStreamPartId);
    // Both views point into row, so row must not be changed or reassigned while indexIn is in use.
    const QStringView id = trimmedView(QStringView(row.id));
    // A row with a stream part is matched by that part alone and its id is ignored: part p1 with
    // id m2 finds the row of part p1 even if that row's id is m1. Only rows without a part are
    // matched by id. The result is -1 when nothing matches.
    const auto indexIn = [&](const auto &rows) {
        qsizetype i = 0;
        for (const ChatMessage &candidate : rows) {
            if (!partId.isEmpty() ? trimmedView(candidate.agentStreamPartId) == partId
                                  : trimmedView(QStringView(candidate.id)) == id)
                return i;
            ++i;
        }
        return qsizetype(-1);
    };
    if (!activityRow) {
        // A part the transcript does not hold yet (an answer promoted) is not searched for row by row.
        const bool newPart = !partId.isEmpty() && lacksKey(conversation, transcript, partId);
        // Passes on whether the part is proven new, so that the next method can skip its own
        // search as well.
        upsertTranscriptRow(conversation, state, transcript, activity, row,
                            newPart ? -1 : indexIn(transcript), newPart);
        return;
    }
    const QList<ChatMessage> &target = activity;
    const qsizetype found = indexIn(target);
    QList<ChatMessage> merged;
    // No row has this key, but the merge may still pair the row with an optimistic copy. If the
    // sequence comes out the same there is nothing to write.
    if (found < 0) {
        ChatMessageProcessor::MergeOptions options;
        options.allowOptimisticReplacement = true;
        options.collapseTranscriptVariants = !activityRow;
        merged = _processor.mergeRealtimeMessage(target, row, options);
        if (ChatMessageProcessor::sameMessageSequence(merged, target))
            return;
    } else {
        // A revision that changes nothing is dropped, unless replaceActiveToolPhase has already
        // changed the number of rows. With three rows held and two left after it, the shorter list
        // still has to be written.
        const ChatMessage variant = _processor.mergeMessageVariants(target.at(found), row);
        if (variant == target.at(found) &&
            (!activityRow || activity.size() == getActivityForConversation(conversation).size()))
            return;
        merged = target;
        merged[found] = variant;
        // The merged variant may belong at another position than the row it replaces, so the list
        // is sorted again.
        merged = _processor.sortActivityMessages(merged);
    }
    writeConversationState(conversation, state, transcript, merged);
}

// Puts one row into the transcript and takes the activity rows it supersedes out of the activity
// list. It first tries to move just this row with placeTranscriptRow and falls back to sorting the
// whole list. Here found is the index of the row with the same key or -1, and newKey says that the
// key is known to be absent.
void ChatSessionStateStore::upsertTranscriptRow(const QString &conversation, const ChatState &state,
                                                const SharedRows &transcript,
                                                const QList<ChatMessage> &activity, const ChatMessage &row,
                                                qsizetype found, bool newKey)
{
    ChatMessageProcessor::MergeOptions options;
    options.allowOptimisticReplacement = true;
    // Beyond the key, a completed tool call and a user's optimistic copy are matched too.
    const bool otherMatches =
        ChatMessageProcessor::isCompletedToolTranscript(row) ||
        (row.sender == MessageSender::user && !trimmedView(row.clientMessageId).isEmpty());
    // An index found by key is used as it is. With newKey, a plain streamed answer gets -1 without
    // another search. A completed tool call, or a user row with a client id, still goes through
    // mergeTarget, because it can match a row that has a different key.
    const qsizetype at = found >= 0                ? found
                         : newKey && !otherMatches ? -1
                                                   : _processor.mergeTarget(transcript, row, options);
    const ChatMessage placed = at >= 0 ? _processor.mergeMessageVariants(transcript.at(at), row) : row;
    // A revision that leaves the row as it was ends here, before any list is copied, sorted or
    // written.
    if (at >= 0 && placed == transcript.at(at))
        return;
    // Promotable rows move from the activity list into the transcript together with this row. That
    // adds more than one row, which placeTranscriptRow cannot do, so it is tried only when there
    // are none.
    const QList<ChatMessage> promotable = _processor.promotableActivityMessages(activity, row);
    const QList<ChatMessage> rest = _processor.dropSupersededActivityMessages(activity, row);
    if (promotable.isEmpty() && placeTranscriptRow(conversation, state, transcript, rest, placed, at))
        return;
    // The whole list sorted again: its rows are copied once, as the sort makes a new list.
    const QList<ChatMessage> before = transcript.toList();
    QList<ChatMessage> merged = before;
    if (at >= 0) {
        merged[at] = placed;
    } else {
        merged.reserve(merged.size() + 1);
        merged.append(placed);
    }
    merged = _processor.sortUniqueMessages(merged);
    if (found < 0 && ChatMessageProcessor::sameMessageSequence(merged, before))
        return;
    // Promoted rows are added after the comparison above, which is about the incoming row alone,
    // and need a sort of their own.
    if (!promotable.isEmpty())
        merged = _processor.sortUniqueMessages(merged + promotable);
    writeConversationState(conversation, state, merged, rest, true);
}

// Returns false with the rows unwritten when the order is not plain or the processor cannot place
// the row; the caller must then sort the whole list. An at of -1 means that the row is new.
bool ChatSessionStateStore::placeTranscriptRow(const QString &conversation, const ChatState &state,
                                               const SharedRows &transcript,
                                               const QList<ChatMessage> &activity, const ChatMessage &row,
                                               qsizetype at)
{
    // One changed row moves into the ordered transcript; the whole list is sorted only when the
    // change could move other rows too.
    if (!hasPlainOrder(conversation, transcript))
        return false;
    // A new row is given the index one past the end: in a transcript of five rows, -1 becomes 5.
    // The keys passed along are those of this very transcript, which holds only because
    // hasPlainOrder has just checked or filled them.
    const auto next =
        _processor.placeRow(transcript, at >= 0 ? at : transcript.size(), row, &_plainTranscript.keys);
    if (!next)
        return false;
    // This has to come before writeConversationState. That method filters the activity rows
    // through the cache and would walk the whole new transcript if the cache still belonged to the
    // old list.
    carryTranscriptParts(conversation, transcript, next->rows, at >= 0 ? &transcript.at(at) : nullptr,
                         next->rows.at(next->at));
    if (next->plain) {
        // The keys follow the one row that changed.
        QSet<QString> keys = std::move(_plainTranscript.keys);
        // The old key is removed before the new one is inserted. A streamed revision usually keeps
        // its key, and in the reverse order that key would be lost from the set.
        if (at >= 0)
            keys.remove(ChatMessageProcessor::rowKey(transcript.at(at)));
        if (const QString key = ChatMessageProcessor::rowKey(row); !key.isEmpty())
            keys.insert(key);
        notePlainOrder(conversation, next->rows, std::move(keys));
    } else {
        // Empty rows mark the order as unknown, so the next call checks the transcript in full
        // again.
        notePlainOrder(conversation, SharedRows());
    }
    writeConversationState(conversation, state, next->rows, activity, true);
    return true;
}

// Tells whether the transcript has the order that lets placeRow move a single row, and fills
// _plainTranscript as a side effect. Only one conversation is remembered at a time, so streams
// that alternate between two conversations cause a full check on each switch.
bool ChatSessionStateStore::hasPlainOrder(const QString &conversation, const SharedRows &transcript)
{
    if (_plainTranscript.conversation == conversation && _plainTranscript.rows.isSharedWith(transcript) &&
        !transcript.isEmpty())
        return true;
    const bool plain = _processor.isPlainOrder(transcript);
    QSet<QString> keys;
    if (plain) {
        keys.reserve(transcript.size());
        for (const ChatMessage &row : transcript)
            if (const QString key = ChatMessageProcessor::rowKey(row); !key.isEmpty())
                keys.insert(key);
    }
    // For an order that is not plain, empty rows and keys are stored, so neither the shortcut
    // above nor lacksKey can rely on them.
    notePlainOrder(conversation, plain ? transcript : SharedRows(), std::move(keys));
    return plain;
}

// The rows are kept beside the keys to show which list the keys describe. hasPlainOrder and
// lacksKey compare them with isSharedWith, so the keys stop counting as soon as the transcript is
// a different list. Rows and keys must therefore be replaced together.
void ChatSessionStateStore::notePlainOrder(const QString &conversation, const SharedRows &rows,
                                           QSet<QString> keys)
{
    _plainTranscript.conversation = conversation;
    _plainTranscript.rows = rows;
    _plainTranscript.keys = std::move(keys);
}

// True means that the key is proven absent. False means either present or unknown, for instance
// because the keys belong to another conversation, so the caller still has to search.
bool ChatSessionStateStore::lacksKey(const QString &conversation, const SharedRows &transcript,
                                     QStringView key) const
{
    return !key.isEmpty() && !transcript.isEmpty() && _plainTranscript.conversation == conversation &&
           _plainTranscript.rows.isSharedWith(transcript) && !_plainTranscript.keys.contains(key.toString());
}

// Brings the cached part ids and completed calls up to date for one changed row instead of reading
// the transcript again. The replaced pointer is null for an added row. If the cache was not made
// from the list before the change, it is left alone and activityWithoutTranscriptStreams rebuilds
// it when needed.
void ChatSessionStateStore::carryTranscriptParts(const QString &conversation, const SharedRows &before,
                                                 const SharedRows &after, const ChatMessage *replaced,
                                                 const ChatMessage &row)
{
    const auto cached = _transcriptParts.find(conversation);
    if (cached == _transcriptParts.end() || !cached->transcript.isSharedWith(before) || before.isEmpty())
        return;
    TranscriptParts &parts = *cached;
    const QString part = trimmed(row.agentStreamPartId);
    const QString call = trimmed(row.toolCallId);
    const bool completedTool = !call.isEmpty() && ChatMessageProcessor::isCompletedToolTranscript(row);
    if (replaced) {
        // A key is held by one row, so the replaced row's part id was its own; a completed tool
        // call may be held by other rows too, so losing one is worked out again from the list.
        const QString oldPart = trimmed(replaced->agentStreamPartId);
        const QString oldCall = trimmed(replaced->toolCallId);
        const bool oldCompleted =
            !oldCall.isEmpty() && ChatMessageProcessor::isCompletedToolTranscript(*replaced);
        // If the replaced row completed call c1 in phase p1 and the new row does so too, the
        // cached entry still holds. If not, another row may or may not still complete that phase,
        // which the cache cannot tell.
        if (oldCompleted && (!completedTool || oldCall != call ||
                             ChatMessageProcessor::activityPhaseId(*replaced) !=
                                 ChatMessageProcessor::activityPhaseId(row))) {
            // Erasing the entry makes the parts reference invalid, so the method must return at
            // once.
            _transcriptParts.erase(cached);
            return;
        }
        if (!oldPart.isEmpty() && oldPart != part)
            parts.partIds.remove(oldPart);
    }
    if (!part.isEmpty())
        parts.partIds.insert(part);
    if (completedTool)
        parts.completedToolPhases[call].insert(ChatMessageProcessor::activityPhaseId(row));
    // Ties the updated sets to the new list; without this the next filter call would take them as
    // outdated and rebuild them.
    parts.transcript = after;
}

// Adds a row without the direct search by stream part or id that upsertMessage makes; whether it
// joins an existing row is left to the processor's merge. Activity rows go to the activity list,
// other rows to the transcript.
void ChatSessionStateStore::addMessage(const ChatMessage &incoming)
{
    const ChangeScope change(*this);
    const ChatState state = current();
    const QString conversation = rowConversation(incoming, state);
    if (conversation.isEmpty()) {
        // With no conversation to file the row under, only the user's own row is kept, and it
        // lives in the state alone because the stores have no key for it.
        if (incoming.sender != MessageSender::user)
            return;
        ChatState::Changes changes;
        changes.messages = _processor.mergeRealtimeMessage(state.getMessages().toList(), incoming);
        publishIfChanged(state, state.copyWith(changes));
        return;
    }
    const QList<ChatMessage> activity = getActivityForConversation(conversation);
    const SharedRows transcript = getMessagesForConversation(conversation);
    ChatMessageProcessor::MergeOptions options;
    if (_processor.isActivityMessage(incoming)) {
        // Variants are not collapsed for activity rows; upsertMessage sets the same option to
        // false for them.
        options.collapseTranscriptVariants = false;
        writeConversationState(conversation, state, transcript,
                               _processor.mergeRealtimeMessage(activity, incoming, options));
        return;
    }
    const ChatMessage row = _processor.withActivityRenderIdentity(incoming, activity);
    const QList<ChatMessage> promotable = _processor.promotableActivityMessages(activity, row);
    const QList<ChatMessage> rest = _processor.dropSupersededActivityMessages(activity, row);
    // With nothing to promote, a single row changes and can be placed directly. Otherwise, or when
    // placing fails, the whole list is built below.
    if (promotable.isEmpty()) {
        const qsizetype at = _processor.mergeTarget(transcript, row, options);
        const ChatMessage placed = at >= 0 ? _processor.mergeMessageVariants(transcript.at(at), row) : row;
        if (placeTranscriptRow(conversation, state, transcript, rest, placed, at))
            return;
    }
    // Promoted rows join the transcript before the new row is merged, so the row can be matched
    // against them as well. The result is not passed on as ordered, so writeConversationState
    // sorts it.
    const QList<ChatMessage> base = _processor.sortUniqueMessages(transcript.toList() + promotable);
    writeConversationState(conversation, state, _processor.mergeRealtimeMessage(base, row, options), rest);
}

// Sets the status on the transcript rows with this id; activity rows are not searched. Without a
// conversation id the open conversation is meant.
void ChatSessionStateStore::updateMessageStatus(const QString &messageId, MessageStatus status,
                                                const std::optional<QString> &conversationId)
{
    const ChangeScope change(*this);
    const ChatState state = current();
    const QString own = trimmed(conversationId);
    // The open conversation is read from the state, which also works while it has no id yet;
    // another one is read from the store.
    const bool elsewhere = !own.isEmpty() && !isActiveConversation(own);
    SharedRows rows = elsewhere ? getMessagesForConversation(own) : state.getMessages();
    const QStringView id = trimmedView(QStringView(messageId));
    // Only the rows that change are copied; the others stay shared with the held list.
    QList<qsizetype> changed;
    qsizetype i = 0;
    for (const ChatMessage &row : std::as_const(rows)) {
        // Rows that already have the status are left out, so reporting the same status twice
        // writes nothing.
        if (trimmedView(QStringView(row.id)) == id && row.status != status)
            changed.append(i);
        ++i;
    }
    for (const qsizetype at : std::as_const(changed)) {
        ChatMessage row = rows.at(at);
        row.status = status;
        rows.replace(at, row);
    }
    if (!changed.isEmpty())
        writeConversationState(elsewhere ? own : trimmed(state.conversationId()), state, rows, std::nullopt);
}

// Removes a row from the open conversation only. Its activity rows are kept, apart from the usual
// filtering on write.
void ChatSessionStateStore::deleteMessage(const QString &messageId)
{
    const ChangeScope change(*this);
    const ChatState state = current();
    SharedRows rows = state.getMessages();
    const QStringView id = trimmedView(QStringView(messageId));
    QList<qsizetype> removed;
    qsizetype i = 0;
    for (const ChatMessage &row : std::as_const(rows)) {
        if (trimmedView(QStringView(row.id)) == id)
            removed.append(i);
        ++i;
    }
    // Removal runs from the last index to the first so that the remaining indices stay right. With
    // 1 and 3 to remove, taking out 1 first would shift the rows, and index 3 would then hit the
    // row that was at 4.
    for (auto at = removed.crbegin(); at != removed.crend(); ++at)
        rows.removeAt(*at);
    if (!removed.isEmpty())
        writeConversationState(trimmed(state.conversationId()), state, rows, std::nullopt);
}

// Replaces the activity rows as a whole, after filtering them against the held transcript. Unless
// preserveRuntimeState is set, processing, thinking, label and icon are reset too; the typing
// fields stay as they are.
void ChatSessionStateStore::setActivityMessages(const QString &conversationId, const QList<ChatMessage> &rows,
                                                bool preserveRuntimeState)
{
    const ChangeScope change(*this);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const ChatState state = current();
    const QList<ChatMessage> filtered =
        activityWithoutTranscriptStreams(id, _messageStore.messages(id), rows);
    _activityStore.setActivity(id, filtered);
    if (!preserveRuntimeState) {
        ChatConversationStatus::Changes reset;
        reset.isAgentProcessing = false;
        reset.isThinking = false;
        // An unset field in a Changes object keeps the held value, so removing a label or icon has
        // to be asked for with clearValue.
        reset.activityLabel = clearValue<QString>();
        reset.activityIcon = clearValue<ActivityIcon>();
        _activityStore.setStatus(id, _activityStore.status(id).copyWith(reset));
    }
    if (!isActiveConversation(id))
        return;
    ChatState::Changes changes;
    changes.activityMessages = filtered;
    if (!preserveRuntimeState) {
        changes.isAgentProcessing = false;
        changes.isThinking = false;
        changes.activityLabel = clearValue<QString>();
        changes.activityIcon = clearValue<ActivityIcon>();
        QStringList busy = state.processingConversationIds().toList();
        busy.removeAll(id);
        changes.processingConversationIds = busy;
    }
    publishIfChanged(state, state.copyWith(changes));
}

// Removes the rows only. Status and busy marks stay, so a conversation can go on showing that it
// works while its activity list is empty.
void ChatSessionStateStore::clearActivityMessages(const QString &conversationId)
{
    const ChangeScope change(*this);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const ChatState state = current();
    _activityStore.setActivity(id, {});
    if (!isActiveConversation(id))
        return;
    ChatState::Changes changes;
    changes.activityMessages = QList<ChatMessage>();
    publishIfChanged(state, state.copyWith(changes));
}

// Takes out the activity rows of one stream part and leaves the transcript as it is. An unknown
// part writes nothing.
void ChatSessionStateStore::removeActivityStreamPart(const QString &conversationId,
                                                     const QString &streamPartId)
{
    const ChangeScope change(*this);
    const QString id = conversationId.trimmed();
    const QString part = streamPartId.trimmed();
    if (id.isEmpty() || part.isEmpty())
        return;
    const ChatState state = current();
    QList<ChatMessage> activity = getActivityForConversation(id);
    const qsizetype removed =
        activity.removeIf([&](const ChatMessage &row) { return trimmed(row.agentStreamPartId) == part; });
    if (removed == 0)
        return;
    // The transcript goes back as the shared list the store holds, so writeConversationState can
    // recognise it and skip the sort.
    writeConversationState(id, state, getMessagesForConversation(id), activity);
}

// Lets update turn the held status into the next one, then brings the busy list in line with it.
// The base state is read before update runs, so update must only compute: a change it made through
// this store would be overwritten by the publish at the end.
void ChatSessionStateStore::updateConversationStatus(
    const QString &conversationId,
    const std::function<ChatConversationStatus(const ChatConversationStatus &)> &update)
{
    const ChangeScope change(*this);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const ChatState state = current();
    const ChatConversationStatus old = _activityStore.status(id);
    const ChatConversationStatus next = update(old);
    const QStringList before = state.processingConversationIds().toList();
    const QStringList busy = withBusyMark(before, id, next.isBusy());
    // The busy list is compared as well as the status, because a status that stays equal may still
    // lack its mark in the list, or have one too many.
    if (next == old && busy == before)
        return;
    _activityStore.setStatus(id, next);
    // For a conversation that is not open, the state takes over just the busy list; its typing and
    // activity fields belong to the open one.
    ChatState::Changes changes = isActiveConversation(id) ? statusChanges(next) : ChatState::Changes{};
    changes.processingConversationIds = busy;
    publishIfChanged(state, state.copyWith(changes));
}

// Copies the held status into the state without checking that the id is the open one.
// addConversation and remapConversationId call it after they have made the id current.
void ChatSessionStateStore::applyConversationStatus(const QString &conversationId)
{
    const ChangeScope change(*this);
    const QString id = conversationId.trimmed();
    const ChatState state = current();
    ChatState::Changes changes = statusChanges(_activityStore.status(id));
    // A conversation without an activity entry in the store keeps the rows the state already
    // shows, rather than having them cleared.
    changes.activityMessages =
        _activityStore.hasActivity(id) ? _activityStore.activity(id) : state.activityMessages().toList();
    publishIfChanged(state, state.copyWith(changes));
}

// The store's list counts once it has an entry, even an empty one. Until then the open
// conversation falls back to the approvals in the state, so a first write does not lose them.
QList<PendingApproval> ChatSessionStateStore::approvalsFor(const QString &conversationId,
                                                           const ChatState &state) const
{
    if (_approvalStore.hasApprovals(conversationId))
        return _approvalStore.approvals(conversationId);
    if (isActiveConversation(conversationId))
        return state.pendingApprovals().toList();
    return {};
}

void ChatSessionStateStore::writeApprovals(const QString &conversationId, const ChatState &state,
                                           const QList<PendingApproval> &approvals)
{
    _approvalStore.setApprovals(conversationId, approvals);
    if (!isActiveConversation(conversationId))
        return;
    ChatState::Changes changes;
    changes.pendingApprovals = approvals;
    publishIfChanged(state, state.copyWith(changes));
}

// Adds an approval at the end of the conversation's list. An approval with the same id is
// replaced, so registering twice leaves one entry, with the later times and summary.
void ChatSessionStateStore::registerPendingApproval(const QString &approvalId, const QString &conversationId,
                                                    const std::optional<ChatDateTime> &expiresAt,
                                                    const std::optional<QString> &summary)
{
    const ChangeScope change(*this);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const ChatDateTime now = ChatDateTime::fromClock(_clock);
    // The times are in microseconds, so without a given expiry the approval lasts 120,000,000
    // microseconds, which is two minutes from now.
    const ChatDateTime expiry =
        expiresAt.value_or(ChatDateTime{now.microsecondsSinceEpoch + 120'000'000, false});
    // An expiry equal to the present moment already counts as past, and such an approval is not
    // registered.
    if (expiry.microsecondsSinceEpoch <= now.microsecondsSinceEpoch)
        return;
    const ChatState state = current();
    QList<PendingApproval> approvals = approvalsFor(id, state);
    approvals.removeIf([&](const PendingApproval &a) { return a.id == approvalId; });
    approvals.append(PendingApproval{approvalId, summary.value_or(QString()), id, now, expiry, false});
    writeApprovals(id, state, approvals);
}

void ChatSessionStateStore::removePendingApproval(const QString &approvalId,
                                                  const std::optional<QString> &conversationId)
{
    const ChangeScope change(*this);
    const QString id = resolveConversationId(conversationId);
    if (id.isEmpty())
        return;
    const ChatState state = current();
    QList<PendingApproval> approvals = approvalsFor(id, state);
    // If nothing was removed and the store has an entry, there is nothing to write. Without an
    // entry the list is written all the same, which copies the fallback from the state into the
    // store.
    if (approvals.removeIf([&](const PendingApproval &a) { return a.id == approvalId; }) == 0 &&
        _approvalStore.hasApprovals(id))
        return;
    writeApprovals(id, state, approvals);
}

// Keeps the approval in the list but flags it and sets its expiry to the present moment. An
// unknown id changes no entry.
void ChatSessionStateStore::markPendingApprovalExpired(const QString &approvalId,
                                                       const QString &conversationId)
{
    const ChangeScope change(*this);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const ChatState state = current();
    QList<PendingApproval> approvals = approvalsFor(id, state);
    const ChatDateTime now = ChatDateTime::fromClock(_clock);
    for (PendingApproval &approval : approvals) {
        if (approval.id == approvalId) {
            approval.expiresAt = now;
            approval.expired = true;
        }
    }
    writeApprovals(id, state, approvals);
}

// Makes the conversation the open one: its held rows, activity and approvals replace those in the
// state, and its status follows. Activity rows found among the transcript rows are moved over to
// the activity list on the way.
void ChatSessionStateStore::addConversation(const QString &conversationId)
{
    const ChangeScope change(*this);
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const ChatState state = current();
    const QList<ChatMessage> held = _messageStore.messages(id).toList();
    QList<ChatMessage> transcript;
    QList<ChatMessage> activityFromTranscript;
    for (const ChatMessage &row : held)
        (_processor.isActivityMessage(row) ? activityFromTranscript : transcript).append(row);
    if (!held.isEmpty())
        transcript = _processor.mergeLatestMessages(held, transcript);
    // Rows split off from the transcript join the held activity rows, and both are sorted as one
    // list.
    const QList<ChatMessage> activity =
        _processor.sortActivityMessages(_activityStore.activity(id) + activityFromTranscript);
    // One shared list for the store and the state: both hold the same rows.
    const SharedRows rows = held.isEmpty() || !transcript.isSharedWith(held) ? SharedRows(transcript)
                                                                             : _messageStore.messages(id);
    _messageStore.setMessages(id, rows);
    _activityStore.setActivity(id, activity);
    ChatState::Changes changes;
    changes.conversationId = id;
    changes.messages = rows;
    changes.activityMessages = activity;
    changes.pendingApprovals = _approvalStore.approvals(id);
    publishIfChanged(state, state.copyWith(changes));
    // Has to come after the publish above: it builds on current(), which by then names this
    // conversation and holds its rows.
    applyConversationStatus(id);
}

// Moves rows, activity, approvals, status and busy mark from the old id to the new one and merges
// them with what the new id already holds. With no old id and no open conversation, the new id is
// simply given to the state. Equal ids, or a missing old id while a conversation is open, change
// nothing.
void ChatSessionStateStore::remapConversationId(const std::optional<QString> &oldId, const QString &newId,
                                                bool keepTargetStatus)
{
    const ChangeScope change(*this);
    const QString from = trimmed(oldId);
    const QString to = newId.trimmed();
    if (to.isEmpty())
        return;
    const ChatState state = current();
    const QString open = trimmed(state.conversationId());
    const bool wasOpen = !open.isEmpty() && open == from;
    if (!from.isEmpty() && from != to) {
        // The store's entry is preferred; if there is none, an open conversation supplies the rows
        // from the state, and otherwise the list starts empty. Activity and approvals follow the
        // same rule.
        QList<ChatMessage> transcript = _messageStore.hasMessages(from)
                                            ? _messageStore.messages(from).toList()
                                        : wasOpen ? state.getMessages().toList()
                                                  : QList<ChatMessage>();
        QList<ChatMessage> activity = _activityStore.hasActivity(from) ? _activityStore.activity(from)
                                      : wasOpen                        ? state.activityMessages().toList()
                                                                       : QList<ChatMessage>();
        QList<PendingApproval> approvals = _approvalStore.hasApprovals(from) ? _approvalStore.approvals(from)
                                           : wasOpen ? state.pendingApprovals().toList()
                                                     : QList<PendingApproval>();
        // Only rows that name the old id are rewritten; a row without an id, or with another one,
        // keeps what it has.
        const auto moveRows = [&](QList<ChatMessage> &rows) {
            for (ChatMessage &row : rows)
                if (trimmed(row.conversationId) == from)
                    row.conversationId = to;
        };
        moveRows(transcript);
        moveRows(activity);
        for (PendingApproval &approval : approvals)
            if (approval.conversationId == from)
                approval.conversationId = to;
        // Events of the server id may have arrived before its id was known here: what it holds is
        // merged with the local rows, its copies replacing the optimistic ones.
        if (_messageStore.hasMessages(to))
            transcript = _processor.mergeLatestMessages(transcript, _messageStore.messages(to).toList());
        else
            transcript = _processor.sortUniqueMessages(transcript);
        if (_activityStore.hasActivity(to))
            activity.append(_activityStore.activity(to));
        // Both cache entries describe rows from before the move. The filter call below makes a new
        // one for the new id, and the old id leaves none behind.
        _transcriptParts.remove(from);
        _transcriptParts.remove(to);
        notePlainOrder(QString(), {});
        activity = activityWithoutTranscriptStreams(to, transcript, activity);
        // When both sides hold an approval with the same id, the moved one stays and the one held
        // under the new id is skipped.
        for (const PendingApproval &held : _approvalStore.approvals(to)) {
            const bool known = std::any_of(approvals.cbegin(), approvals.cend(),
                                           [&](const PendingApproval &a) { return a.id == held.id; });
            if (!known)
                approvals.append(held);
        }
        // With keepTargetStatus the status already held under the new id stands, and that of the
        // old id is dropped.
        const ChatConversationStatus status =
            keepTargetStatus ? _activityStore.status(to) : _activityStore.status(from);
        // The new id takes the place of the old one in the busy list: [x, old, y] becomes [x, new,
        // y]. If the new id is listed already it keeps its own place, and if the status is not
        // busy both ids are removed.
        QStringList busy = state.processingConversationIds().toList();
        const qsizetype at = busy.indexOf(from);
        busy.removeAll(from);
        if (!status.isBusy())
            busy.removeAll(to);
        else if (!busy.contains(to))
            busy.insert(at >= 0 ? at : busy.size(), to);
        // One shared list goes to both the state and the store, so later isSharedWith checks see
        // them as the same rows.
        const SharedRows rows = transcript;
        ChatState::Changes changes;
        if (wasOpen) {
            changes = statusChanges(status);
            changes.conversationId = to;
            changes.messages = rows;
            changes.activityMessages = activity;
            changes.pendingApprovals = approvals;
        }
        changes.processingConversationIds = busy;
        publishIfChanged(state, state.copyWith(changes));
        _messageStore.remap(from, to, rows);
        _activityStore.remap(from, to, activity, keepTargetStatus);
        _approvalStore.remap(from, to, approvals);
        // Runs after the remaps because it reads the status and activity under the new id, which
        // are in the store only from then on.
        if (wasOpen)
            applyConversationStatus(to);
        return;
    }
    // The open conversation had no id until now. Only the id is set here, so the rows already in
    // the state stay, and the status held for the new id is then applied.
    if (from.isEmpty() && open.isEmpty()) {
        ChatState::Changes changes;
        changes.conversationId = to;
        publishIfChanged(state, state.copyWith(changes));
        applyConversationStatus(to);
    }
}

} // namespace osvara::chat
