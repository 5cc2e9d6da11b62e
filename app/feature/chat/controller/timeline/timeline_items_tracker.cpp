#include "feature/chat/controller/timeline/timeline_items_tracker.h"

#include "feature/chat/controller/timeline/timeline_render_items.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <algorithm>
#include <numeric>

namespace osvara::chat {

namespace {

template <typename List> QList<const ChatMessage *> shownRefs(const List &rows)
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
    QList<const ChatMessage *> shown;
    QList<qsizetype> places;
    shown.reserve(_messages.size());
    places.reserve(_messages.size());
    qsizetype place = 0;
    for (const ChatMessage &row : _messages) {
        if (!isHiddenRuntimeMessage(row)) {
            shown.append(&row);
            places.append(place);
        }
        ++place;
    }
    const QList<TimelineSortKey> keys = TimelineSortKey::keysOf(shown);
    QList<qsizetype> order(shown.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    _sortedTranscript.clear();
    _sortedPlaces.clear();
    _placeShift = 0;
    _sortedTranscript.reserve(shown.size());
    _sortedPlaces.reserve(shown.size());
    for (qsizetype i : std::as_const(order)) {
        _sortedTranscript.append(shown.at(i));
        _sortedPlaces.append(places.at(i));
    }
    _tailStart = 0;
    _prefixHasAsk = false;
    _prefixEpochMaxSequence.clear();
    _prefixEpochMaxTime.clear();
    _prefixItems.clear();
    for (qsizetype i = _sortedTranscript.size() - 1; i > 0; --i) {
        if (timeline_detail::opensTurn(*_sortedTranscript.at(i))) {
            addToPrefix(i, turnActive);
            break;
        }
    }
}

void TimelineItemsTracker::notePrefixRows(const QList<const ChatMessage *> &rows)
{
    for (const ChatMessage *row : rows) {
        _prefixHasAsk = _prefixHasAsk || isInteractiveAskRow(*row);
        const QString epoch = TimelineSortKey::epochOf(*row);
        if (epoch.isEmpty())
            continue;
        const qint64 sequence = *row->agentEventSeq;
        auto seq = _prefixEpochMaxSequence.find(epoch);
        if (seq == _prefixEpochMaxSequence.end())
            _prefixEpochMaxSequence.insert(epoch, sequence);
        else
            *seq = std::max(*seq, sequence);
        auto time = _prefixEpochMaxTime.find(epoch);
        const qint64 t = TimelineSortKey::timeOf(*row);
        if (time == _prefixEpochMaxTime.end())
            _prefixEpochMaxTime.insert(epoch, t);
        else
            *time = std::max(*time, t);
    }
}

bool TimelineItemsTracker::prependTranscript(const SharedRows &messages, bool turnActive)
{
    const qsizetype added = messages.size() - _messages.size();
    if (_whole || added <= 0 || _sortedTranscript.isEmpty() || !messages.endsWith(_messages))
        return false;
    // The new rows close before the first turn opens, so the turns after them walk as before.
    const ChatMessage *first = _sortedTranscript.first();
    if (!timeline_detail::opensTurn(*first))
        return false;
    QList<const ChatMessage *> shown;
    QList<qsizetype> places;
    {
        auto row = messages.begin();
        for (qsizetype i = 0; i < added; ++i, ++row) {
            if (!isHiddenRuntimeMessage(*row)) {
                shown.append(&*row);
                places.append(i);
            }
        }
    }
    // An epoch the transcript holds would move its rows' keys.
    for (const ChatMessage *row : std::as_const(shown)) {
        const QString epoch = TimelineSortKey::epochOf(*row);
        if (epoch.isEmpty())
            continue;
        if (_prefixEpochMaxSequence.contains(epoch))
            return false;
        for (qsizetype i = _tailStart; i < _sortedTranscript.size(); ++i)
            if (TimelineSortKey::epochOf(*_sortedTranscript.at(i)) == epoch)
                return false;
    }
    QList<const ChatMessage *> withFirst = shown;
    withFirst.append(first);
    const QList<TimelineSortKey> keys = TimelineSortKey::keysOf(withFirst);
    // Strictly before the first row: an equal key would sort by transcript place.
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (!(keys.at(i) < keys.last()))
            return false;
    QList<qsizetype> order(shown.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    QList<const ChatMessage *> sorted;
    sorted.reserve(shown.size());
    for (qsizetype i : std::as_const(order))
        sorted.append(shown.at(i));
    notePrefixRows(sorted);
    // The kept rows stay where they are in the lists, and their stored places with them: the new
    // rows move every place by the same amount, so the shift alone follows them. The lists grow at
    // their front, where a prepend leaves room for the next page.
    _placeShift += added;
    for (qsizetype k = order.size() - 1; k >= 0; --k) {
        _sortedTranscript.prepend(shown.at(order.at(k)));
        _sortedPlaces.prepend(places.at(order.at(k)) - _placeShift);
    }
    _messages = messages;
    QList<ChatRenderItem> front;
    timeline_detail::appendRenderItems(_messages, _sortedPlaces, _placeShift, 0, shown.size(), turnActive,
                                       false, front);
    _frontItems = front.size();
    _keptAfterFront = front.isEmpty() ? 0 : _prefixItems.size();
    for (qsizetype i = front.size() - 1; i >= 0; --i)
        _prefixItems.prepend(std::move(front[i]));
    _tailStart += shown.size();
    return true;
}

void TimelineItemsTracker::addToPrefix(qsizetype count, bool turnActive)
{
    const qsizetype end = _tailStart + count;
    notePrefixRows(_sortedTranscript.mid(_tailStart, count));
    // A segment that begins where a turn opens walks as it would within the whole list; its items
    // share the transcript's rows.
    timeline_detail::appendRenderItems(_messages, _sortedPlaces, _placeShift, _tailStart, end, turnActive,
                                       false, _prefixItems);
    _tailStart = end;
}

bool TimelineItemsTracker::advanceTranscript(const SharedRows &messages, bool turnActive)
{
    if (_tailStart == 0)
        return false;
    // The rows both lists share at their ends: one shared row (the same address), or equal rows.
    const qsizetype oldCount = _messages.size();
    const qsizetype newCount = messages.size();
    const qsizetype common = std::min(oldCount, newCount);
    bool shared = true; // every kept row is the new list's own row at its new place
    const auto same = [&](const ChatMessage &a, const ChatMessage &b) {
        if (&a == &b)
            return true;
        if (!(a == b))
            return false;
        shared = false;
        return true;
    };
    qsizetype head = 0;
    for (auto a = _messages.begin(), b = messages.begin(); head < common && same(*a, *b); ++a, ++b)
        ++head;
    qsizetype back = 0;
    for (auto a = _messages.end() - 1, b = messages.end() - 1; back < common - head && same(*a, *b); --a, --b)
        ++back;
    // A kept row's place in the new list; -1 for a row that changed or left.
    const auto follow = [&](qsizetype i) -> qsizetype {
        if (i < head)
            return i;
        if (i >= oldCount - back)
            return i + (newCount - oldCount);
        return -1;
    };
    const auto rowAt = [&](qsizetype k, qsizetype place) {
        return shared ? _sortedTranscript.at(k) : &messages.at(place);
    };
    // The rows before the last turn and its opening row must all be kept.
    for (qsizetype i = 0; i <= _tailStart; ++i)
        if (follow(placeAt(i)) < 0)
            return false;
    // The turn's other rows: those kept and the new ones, in transcript order.
    struct Placed {
        qsizetype place;
        const ChatMessage *row;
    };
    QList<Placed> rest;
    for (qsizetype i = _tailStart + 1; i < _sortedTranscript.size(); ++i)
        if (const qsizetype place = follow(placeAt(i)); place >= 0)
            rest.append({place, rowAt(i, place)});
    {
        auto row = messages.begin() + head;
        for (qsizetype i = head; i < newCount - back; ++i, ++row)
            if (!isHiddenRuntimeMessage(*row))
                rest.append({i, &*row});
    }
    std::sort(rest.begin(), rest.end(), [](const Placed &a, const Placed &b) { return a.place < b.place; });
    const qsizetype openerPlace = follow(placeAt(_tailStart));
    QList<const ChatMessage *> tail{rowAt(_tailStart, openerPlace)};
    QList<qsizetype> tailPlaces{openerPlace};
    for (const Placed &placed : std::as_const(rest)) {
        tail.append(placed.row);
        tailPlaces.append(placed.place);
    }
    for (const ChatMessage *row : std::as_const(tail)) {
        const QString epoch = TimelineSortKey::epochOf(*row);
        if (!epoch.isEmpty() && _prefixEpochMaxSequence.contains(epoch) &&
            *row->agentEventSeq <= _prefixEpochMaxSequence.value(epoch))
            return false;
    }
    const QList<TimelineSortKey> keys = TimelineSortKey::keysOf(tail, _prefixEpochMaxTime);
    // Strictly after the opening row: an equal key would sort by transcript place over the whole list.
    for (qsizetype i = 1; i < tail.size(); ++i)
        if (!(keys.at(0) < keys.at(i)))
            return false;
    QList<qsizetype> order(tail.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    // The rows before the turn stay where they are in the lists (changed in place, not copied):
    // only their places move by the rows that came or left before them.
    const qsizetype shift = newCount - oldCount;
    for (qsizetype i = 0; i < _tailStart; ++i) {
        qsizetype &stored = _sortedPlaces[i];
        if (stored + _placeShift >= oldCount - back)
            stored += shift;
        if (!shared)
            _sortedTranscript[i] = &messages.at(stored + _placeShift);
    }
    _sortedTranscript.resize(_tailStart);
    _sortedPlaces.resize(_tailStart);
    for (qsizetype i : std::as_const(order)) {
        _sortedTranscript.append(tail.at(i));
        _sortedPlaces.append(tailPlaces.at(i) - _placeShift);
    }
    _messages = messages;
    // Turns that ended before a newly opened one join the kept items.
    for (qsizetype i = _sortedTranscript.size() - 1; i > _tailStart; --i) {
        if (timeline_detail::opensTurn(*_sortedTranscript.at(i))) {
            addToPrefix(i - _tailStart, turnActive);
            break;
        }
    }
    return true;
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

qsizetype TimelineItemsTracker::update(const SharedRows &messages, const QList<ChatMessage> &activityMessages,
                                       bool turnActive)
{
    const bool sameTranscript =
        _updated && messages.isSharedWith(_messages) && messages.size() == _messages.size();
    const bool sameActivity =
        _updated && activityMessages.isSharedWith(_activity) && activityMessages.size() == _activity.size();
    if (sameTranscript && sameActivity && turnActive == _turnActive)
        return itemCount();
    const bool prefixShown = _updated && !_whole;
    const qsizetype prefixItems = _prefixItems.size();
    // The prefix's asks read the turn flag.
    const bool askFlip = turnActive != _turnActive && _prefixHasAsk;
    bool prefixKept = !askFlip;
    _frontItems = 0;
    _keptAfterFront = 0;
    bool front = false;
    if (!sameTranscript) {
        front = prefixKept && _updated && prependTranscript(messages, turnActive);
        prefixKept = prefixKept && _updated && (front || advanceTranscript(messages, turnActive));
        if (!prefixKept) {
            _messages = messages;
            rebuildTranscript(turnActive);
        }
    } else if (askFlip) {
        rebuildTranscript(turnActive);
    }
    _updated = true;
    _activity = activityMessages;
    _turnActive = turnActive;
    _whole = !buildTail(activityMessages, turnActive);
    if (_whole) {
        _frontItems = 0;
        _keptAfterFront = 0;
        rebuildWhole(activityMessages, turnActive);
        return 0;
    }
    if (front && _frontItems > 0)
        return 0; // the leading items are new: frontItemCount tells what follows them
    return prefixShown && prefixKept ? prefixItems : 0;
}

} // namespace osvara::chat
