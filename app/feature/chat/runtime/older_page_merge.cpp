#include "feature/chat/runtime/older_page_merge.h"

#include <algorithm>

namespace osvara::chat {

namespace {

// The row's collapse key, empty for a row keyed by its place.
QString keyOf(const ChatMessage &row)
{
    return ChatMessageProcessor::rowKey(row);
}

QString callOf(const ChatMessage &row)
{
    return row.toolCallId ? row.toolCallId->trimmed() : QString();
}

// The row's runtime epoch when it also has a sequence, else empty.
QString epochOf(const ChatMessage &row)
{
    return row.agentEventSeq && row.agentRuntimeEpoch ? row.agentRuntimeEpoch->trimmed() : QString();
}

} // namespace

OlderPageMerge::OlderPageMerge(const ChatMessageProcessor &processor, HiddenRule isHidden)
    : _processor(processor), _isHidden(isHidden)
{}

void OlderPageMerge::clear()
{
    _rows = SharedRows();
    _known = false;
    _usable = false;
    _index = Index();
}

void OlderPageMerge::take(Index &index, const QList<ChatMessage> &rows) const
{
    for (const ChatMessage &row : rows) {
        if (const QString key = keyOf(row); !key.isEmpty())
            index.keys.insert(key);
        if (const QString call = callOf(row);
            !call.isEmpty() && ChatMessageProcessor::isCompletedToolTranscript(row))
            index.completedCalls.insert(call);
        if (const QString epoch = epochOf(row); !epoch.isEmpty()) {
            const auto found = index.leastSequence.find(epoch);
            if (found == index.leastSequence.end())
                index.leastSequence.insert(epoch, *row.agentEventSeq);
            else
                *found = std::min(*found, *row.agentEventSeq);
        }
    }
}

bool OlderPageMerge::follow(const SharedRows &held)
{
    if (_known && held.isSharedWith(_rows))
        return _usable;
    clear();
    _rows = held;
    _known = true;
    _usable = !held.isEmpty() && _processor.isPlainOrder(held);
    for (const ChatMessage &row : held)
        if (_usable && _isHidden(row))
            _usable = false;
    if (_usable)
        take(_index, held.toList());
    return _usable;
}

std::optional<SharedRows> OlderPageMerge::prepend(const SharedRows &held, const QList<ChatMessage> &page)
{
    if (page.isEmpty() || !follow(held))
        return std::nullopt;
    const SharedRows front(page);
    if (!_processor.isPlainOrder(front))
        return std::nullopt;
    // Strictly earlier: rows of one time are ordered by rules that read both lists.
    if (ChatMessageProcessor::messageTimestamp(page.last()) >=
        ChatMessageProcessor::messageTimestamp(held.first()))
        return std::nullopt;
    QHash<QString, qint64> largestSequence;
    for (const ChatMessage &row : page) {
        if (_isHidden(row))
            return std::nullopt;
        const QString key = keyOf(row);
        if (!key.isEmpty() && _index.keys.contains(key))
            return std::nullopt;
        // A completed call in its history form would join the held row that shows the call.
        const QString call = callOf(row);
        if (!call.isEmpty() && ChatMessageProcessor::activityPhaseId(row).isEmpty() &&
            ChatMessageProcessor::isCompletedToolTranscript(row) && _index.completedCalls.contains(call))
            return std::nullopt;
        if (const QString epoch = epochOf(row); !epoch.isEmpty()) {
            qint64 &largest = largestSequence[epoch];
            largest = std::max(largest, *row.agentEventSeq);
        }
    }
    // An epoch's later rows must not carry smaller sequences than its earlier ones.
    for (auto it = largestSequence.cbegin(); it != largestSequence.cend(); ++it) {
        const auto least = _index.leastSequence.constFind(it.key());
        if (least != _index.leastSequence.cend() && *least < it.value())
            return std::nullopt;
    }
    // Row by row at the front: the held list's nodes stay shared (a concatenation would walk them all).
    SharedRows merged = held;
    for (qsizetype i = 0; i < front.size(); ++i)
        merged.insertShared(i, front, i);
    take(_index, page);
    _rows = merged;
    return merged;
}

} // namespace osvara::chat
