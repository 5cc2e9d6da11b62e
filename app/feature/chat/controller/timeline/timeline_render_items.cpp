#include "feature/chat/controller/timeline/timeline_render_items.h"

#include "feature/chat/controller/timeline/timeline_row_rules.h"

namespace osvara::chat {

namespace {

// The final row among the pending ones, or -1. A running turn has one only when its last
// explicit final answer is followed by no more work.
qsizetype finalAssistantResultIndex(const QList<ChatMessage> &pending, bool running)
{
    bool laterWork = false;
    for (qsizetype i = pending.size() - 1; i >= 0; --i) {
        const ChatMessage &row = pending.at(i);
        if (isFinalAssistantResult(row, running)) {
            if (!running || !laterWork)
                return i;
        }
        if (running && isAssistantWorkMessage(row))
            laterWork = true;
    }
    return -1;
}

void flushAssistantTurn(QList<ChatMessage> &pending, bool isActiveTurn, bool turnOpen,
                        const std::optional<QString> &turnKey, QList<ChatRenderItem> &out)
{
    if (pending.isEmpty())
        return;
    const bool running = isActiveTurn && turnOpen;
    const qsizetype finalIndex = finalAssistantResultIndex(pending, running);
    if (finalIndex >= 0) {
        QList<ChatMessage> work;
        work.reserve(pending.size() - 1);
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (i != finalIndex)
                work.append(pending.at(i));
        }
        if (!work.isEmpty())
            out.append(ChatRenderItem::workGroup(std::move(work), false, turnKey));
        out.append(ChatRenderItem::messageItem(pending.at(finalIndex)));
    } else if (running) {
        out.append(ChatRenderItem::workGroup(pending, true, turnKey));
    } else {
        QList<ChatMessage> work;
        QList<ChatMessage> rest;
        for (const ChatMessage &row : std::as_const(pending))
            (isAssistantWorkMessage(row) ? work : rest).append(row);
        if (!work.isEmpty())
            out.append(ChatRenderItem::workGroup(std::move(work), false, turnKey));
        for (const ChatMessage &row : std::as_const(rest))
            out.append(ChatRenderItem::messageItem(row));
    }
    pending.clear();
}

} // namespace

namespace timeline_detail {

bool opensTurn(const ChatMessage &row)
{
    return row.sender == MessageSender::user || isInteractiveAskRow(row) || isStandaloneScheduledResult(row);
}

template <typename RowAt>
void appendRenderItemsOf(RowAt rowAt, qsizetype begin, qsizetype end, bool askTurnActive,
                         bool finalFlushActive, QList<ChatRenderItem> &out)
{
    QList<ChatMessage> pending;
    bool turnOpen = false;
    std::optional<QString> turnKey;
    for (qsizetype i = begin; i < end; ++i) {
        const ChatMessage &row = rowAt(i);
        if (row.sender == MessageSender::user) {
            flushAssistantTurn(pending, false, turnOpen, turnKey, out);
            out.append(ChatRenderItem::messageItem(row));
            turnOpen = true;
            turnKey = messageRenderKey(row);
        } else if (isInteractiveAskRow(row)) {
            flushAssistantTurn(pending, false, turnOpen, turnKey, out);
            out.append(ChatRenderItem::messageItem(row));
            turnOpen = askTurnActive;
            turnKey = askTurnActive ? std::optional<QString>(messageRenderKey(row)) : std::nullopt;
        } else if (isStandaloneScheduledResult(row)) {
            flushAssistantTurn(pending, false, turnOpen, turnKey, out);
            out.append(ChatRenderItem::messageItem(row));
            turnOpen = false;
            turnKey.reset();
        } else {
            pending.append(row);
        }
    }
    flushAssistantTurn(pending, finalFlushActive, turnOpen, turnKey, out);
}

void appendRenderItems(const QList<ChatMessage> &rows, qsizetype begin, qsizetype end, bool askTurnActive,
                       bool finalFlushActive, QList<ChatRenderItem> &out)
{
    appendRenderItemsOf([&](qsizetype i) -> const ChatMessage & { return rows.at(i); }, begin, end,
                        askTurnActive, finalFlushActive, out);
}

void appendRenderItems(const QList<const ChatMessage *> &rows, qsizetype begin, qsizetype end,
                       bool askTurnActive, bool finalFlushActive, QList<ChatRenderItem> &out)
{
    appendRenderItemsOf([&](qsizetype i) -> const ChatMessage & { return *rows.at(i); }, begin, end,
                        askTurnActive, finalFlushActive, out);
}

} // namespace timeline_detail

QList<ChatRenderItem> renderItemsFromMessages(const QList<ChatMessage> &rows, bool turnActive)
{
    QList<ChatRenderItem> out;
    timeline_detail::appendRenderItems(rows, 0, rows.size(), turnActive, turnActive, out);
    return out;
}

} // namespace osvara::chat
