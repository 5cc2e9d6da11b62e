#include "feature/chat/controller/interactive_input/pending_request_scan.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

bool isPending(const ChatMessage &row)
{
    return row.metadata && row.metadata->interactiveRequest &&
           row.metadata->interactiveRequest->status == u"pending"_s;
}

// The last pending row among rows [from, to), or -1.
qsizetype lastPendingIn(const SharedRows &rows, qsizetype from, qsizetype to)
{
    for (qsizetype i = to - 1; i >= from; --i)
        if (isPending(rows.at(i)))
            return i;
    return -1;
}

} // namespace

std::optional<InteractiveRequestData> PendingRequestScan::update(const SharedRows &rows)
{
    // The rows both lists hold at their beginning, by address: the same rows, unchanged.
    qsizetype head = 0;
    const qsizetype common = std::min(rows.size(), _rows.size());
    for (auto a = rows.begin(), b = _rows.begin(); head < common && &*a == &*b; ++a, ++b)
        ++head;
    qsizetype found = lastPendingIn(rows, head, rows.size());
    // Before `head` the last list's answer holds: its last pending row, or none, if it lies there.
    if (found < 0)
        found = _pendingAt < head ? _pendingAt : lastPendingIn(rows, 0, head);
    _rows = rows;
    _pendingAt = found;
    if (found < 0)
        return std::nullopt;
    return rows.at(found).metadata->interactiveRequest;
}

} // namespace osvara::chat
