#include "feature/chat/controller/timeline/timeline_items_tracker.h"

#include "feature/chat/controller/timeline/timeline_render_items.h"
#include "feature/chat/controller/timeline/timeline_row_rules.h"

#include <algorithm>
#include <numeric>

namespace osvara::chat {

namespace {

QList<const ChatMessage *> shownRefs(const QList<ChatMessage> &rows)
{
    QList<const ChatMessage *> out;
    out.reserve(rows.size());
    for (const ChatMessage &row : rows)
        if (!isHiddenRuntimeMessage(row))
            out.append(&row);
    return out;
}

// rows sorted by their keys (stable), with the keys in the same order.
void sortWithKeys(QList<ChatMessage> &rows, QList<TimelineSortKey> &keys)
{
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    QList<ChatMessage> sortedRows;
    QList<TimelineSortKey> sortedKeys;
    sortedRows.reserve(rows.size());
    sortedKeys.reserve(rows.size());
    for (qsizetype i : std::as_const(order)) {
        sortedRows.append(std::move(rows[i]));
        sortedKeys.append(keys.at(i));
    }
    rows = std::move(sortedRows);
    keys = std::move(sortedKeys);
}

} // namespace

QList<ChatMessage> TimelineItemsTracker::rows() const
{
    QList<ChatMessage> out;
    out.reserve(rowCount());
    for (qsizetype i = 0; i < prefixRowCount(); ++i)
        out.append(*_sortedTranscript.at(i));
    out.append(_tailRows);
    return out;
}

QList<ChatRenderItem> TimelineItemsTracker::items() const
{
    QList<ChatRenderItem> out = _prefixItems.mid(0, prefixItemCount());
    out.append(_tailItems);
    return out;
}

void TimelineItemsTracker::rebuildTranscript(bool turnActive)
{
    _sortedTranscript = sortTimelineRowRefs(shownRefs(_messages));
    _tailStart = 0;
    for (qsizetype i = _sortedTranscript.size() - 1; i > 0; --i) {
        if (timeline_detail::opensTurn(*_sortedTranscript.at(i))) {
            _tailStart = i;
            break;
        }
    }
    _prefixHasAsk = false;
    _prefixEpochMaxSequence.clear();
    _prefixEpochMaxTime.clear();
    for (qsizetype i = 0; i < _tailStart; ++i) {
        const ChatMessage &row = *_sortedTranscript.at(i);
        _prefixHasAsk = _prefixHasAsk || isInteractiveAskRow(row);
        const QString epoch = TimelineSortKey::epochOf(row);
        if (epoch.isEmpty())
            continue;
        const qint64 sequence = *row.agentEventSeq;
        auto seq = _prefixEpochMaxSequence.find(epoch);
        if (seq == _prefixEpochMaxSequence.end())
            _prefixEpochMaxSequence.insert(epoch, sequence);
        else
            *seq = std::max(*seq, sequence);
        auto time = _prefixEpochMaxTime.find(epoch);
        const qint64 t = TimelineSortKey::timeOf(row);
        if (time == _prefixEpochMaxTime.end())
            _prefixEpochMaxTime.insert(epoch, t);
        else
            *time = std::max(*time, t);
    }
    _prefixItems.clear();
    timeline_detail::appendRenderItems(_sortedTranscript, 0, _tailStart, turnActive, false, _prefixItems);
}

bool TimelineItemsTracker::buildTail(const QList<ChatMessage> &activityMessages, bool turnActive)
{
    QList<ChatMessage> tail;
    for (qsizetype i = _tailStart; i < _sortedTranscript.size(); ++i)
        tail.append(*_sortedTranscript.at(i));
    const qsizetype transcriptTail = tail.size();
    for (const ChatMessage *row : shownRefs(activityMessages))
        tail.append(*row);
    // Rows of an epoch that the prefix also holds must come after the prefix's in that epoch;
    // they then sort from the prefix's latest time of the epoch on, as over the whole list.
    for (const ChatMessage &row : std::as_const(tail)) {
        const QString epoch = TimelineSortKey::epochOf(row);
        if (!epoch.isEmpty() && _prefixEpochMaxSequence.contains(epoch) &&
            *row.agentEventSeq <= _prefixEpochMaxSequence.value(epoch))
            return false;
    }
    QList<TimelineSortKey> keys = TimelineSortKey::keysOf(tail, _prefixEpochMaxTime);
    if (_tailStart > 0) {
        // Every activity row must sort after the turn's opening row, or it belongs to earlier turns.
        const TimelineSortKey &opener = keys.at(0);
        for (qsizetype i = transcriptTail; i < tail.size(); ++i)
            if (keys.at(i) < opener)
                return false;
    }
    sortWithKeys(tail, keys);
    _tailRows = std::move(tail);
    _tailItems.clear();
    timeline_detail::appendRenderItems(_tailRows, 0, _tailRows.size(), turnActive, turnActive, _tailItems);
    return true;
}

void TimelineItemsTracker::rebuildWhole(const QList<ChatMessage> &activityMessages, bool turnActive)
{
    QList<const ChatMessage *> all = shownRefs(_messages);
    all.append(shownRefs(activityMessages));
    _tailRows.clear();
    _tailRows.reserve(all.size());
    for (const ChatMessage *row : sortTimelineRowRefs(std::move(all)))
        _tailRows.append(*row);
    _tailItems = renderItemsFromMessages(_tailRows, turnActive);
}

qsizetype TimelineItemsTracker::update(const QList<ChatMessage> &messages,
                                       const QList<ChatMessage> &activityMessages, bool turnActive)
{
    const bool sameTranscript =
        _updated && messages.isSharedWith(_messages) && messages.size() == _messages.size();
    const bool sameActivity =
        _updated && activityMessages.isSharedWith(_activity) && activityMessages.size() == _activity.size();
    if (sameTranscript && sameActivity && turnActive == _turnActive)
        return itemCount();
    const bool prefixShown = _updated && !_whole;
    const bool rebuildPrefix = !sameTranscript || (turnActive != _turnActive && _prefixHasAsk);
    if (rebuildPrefix) {
        _messages = messages;
        rebuildTranscript(turnActive);
    }
    _updated = true;
    _activity = activityMessages;
    _turnActive = turnActive;
    _whole = !buildTail(activityMessages, turnActive);
    if (_whole) {
        rebuildWhole(activityMessages, turnActive);
        return 0;
    }
    return prefixShown && !rebuildPrefix ? _prefixItems.size() : 0;
}

} // namespace osvara::chat
