#include "feature/chat/controller/timeline/timeline_render_items.h"

#include "core/json/json_read.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <QSet>

namespace osvara::chat {

using namespace Qt::StringLiterals;

namespace {

using RowPtr = SharedRows::RowPtr;

// The final row among the pending ones, or -1. A running turn has one only when its last
// explicit final answer is followed by no more work.
qsizetype finalAssistantResultIndex(const std::vector<RowPtr> &pending, bool running)
{
    bool laterWork = false;
    for (qsizetype i = qsizetype(pending.size()) - 1; i >= 0; --i) {
        const ChatMessage &row = *pending[size_t(i)];
        if (isFinalAssistantResult(row, running)) {
            if (!running || !laterWork)
                return i;
        }
        if (running && isAssistantWorkMessage(row))
            laterWork = true;
    }
    return -1;
}

void flushAssistantTurn(std::vector<RowPtr> &pending, bool isActiveTurn, bool turnOpen,
                        const std::optional<QString> &turnKey, QList<ChatRenderItem> &out)
{
    if (pending.empty())
        return;
    const bool running = isActiveTurn && turnOpen;
    const qsizetype finalIndex = finalAssistantResultIndex(pending, running);
    if (finalIndex >= 0) {
        RowPtr final = pending[size_t(finalIndex)];
        pending.erase(pending.begin() + finalIndex);
        if (!pending.empty())
            out.append(ChatRenderItem::workGroup(SharedRows::fromShared(std::move(pending)), false, turnKey));
        out.append(ChatRenderItem::messageItem(std::move(final)));
    } else if (running) {
        out.append(ChatRenderItem::workGroup(SharedRows::fromShared(std::move(pending)), true, turnKey));
    } else {
        std::vector<RowPtr> work;
        std::vector<RowPtr> rest;
        for (RowPtr &row : pending)
            (isAssistantWorkMessage(*row) ? work : rest).push_back(std::move(row));
        if (!work.empty())
            out.append(ChatRenderItem::workGroup(SharedRows::fromShared(std::move(work)), false, turnKey));
        for (RowPtr &row : rest)
            out.append(ChatRenderItem::messageItem(std::move(row)));
    }
    pending.clear();
}

// The work a row belongs to, when it names one.
QString workIdOf(const ChatMessage &row)
{
    return core::json::textOrEmpty(row.content.metadata.value(u"workId"_s)).trimmed();
}

// The pending rows of one turn as the walk gathers them: whether they hold a finished answer yet,
// and the work they name.
struct PendingTurn {
    std::vector<RowPtr> rows;
    bool answered = false;
    QSet<QString> workIds;

    void add(RowPtr row)
    {
        answered = answered || (!row->isStreaming && isFinalAssistantResult(*row, false));
        if (const QString work = workIdOf(*row); !work.isEmpty())
            workIds.insert(work);
        rows.push_back(std::move(row));
    }
    // A row of other work after the turn's finished answer (a background notice, its tools).
    bool startsOtherWork(const ChatMessage &row) const
    {
        if (!answered)
            return false;
        const QString work = workIdOf(row);
        return !work.isEmpty() && !workIds.contains(work);
    }
    void flush(bool isActiveTurn, bool turnOpen, const std::optional<QString> &turnKey,
               QList<ChatRenderItem> &out)
    {
        flushAssistantTurn(rows, isActiveTurn, turnOpen, turnKey, out);
        answered = false;
        workIds.clear();
    }
};

} // namespace

namespace timeline_detail {

bool opensTurn(const ChatMessage &row)
{
    return row.sender == MessageSender::user || isInteractiveAskRow(row) || isStandaloneScheduledResult(row);
}

// rowAt(i) gives the shared row at place i; the items hold it as it is.
template <typename RowAt>
void appendRenderItemsOf(RowAt rowAt, qsizetype begin, qsizetype end, bool askTurnActive,
                         bool finalFlushActive, QList<ChatRenderItem> &out)
{
    PendingTurn pending;
    bool turnOpen = false;
    std::optional<QString> turnKey;
    for (qsizetype i = begin; i < end; ++i) {
        RowPtr shared = rowAt(i);
        const ChatMessage &row = *shared;
        if (row.sender == MessageSender::user) {
            pending.flush(false, turnOpen, turnKey, out);
            out.append(ChatRenderItem::messageItem(std::move(shared)));
            turnOpen = true;
            turnKey = messageRenderKey(row);
        } else if (isInteractiveAskRow(row)) {
            pending.flush(false, turnOpen, turnKey, out);
            out.append(ChatRenderItem::messageItem(std::move(shared)));
            turnOpen = askTurnActive;
            turnKey = askTurnActive ? std::optional<QString>(messageRenderKey(row)) : std::nullopt;
        } else if (isStandaloneScheduledResult(row)) {
            pending.flush(false, turnOpen, turnKey, out);
            out.append(ChatRenderItem::messageItem(std::move(shared)));
            turnOpen = false;
            turnKey.reset();
        } else {
            // Other work after the finished answer stands after it: the turn's group keeps its rows
            // and its duration, and the new rows' group is keyed by its own first row.
            if (pending.startsOtherWork(row)) {
                pending.flush(false, turnOpen, turnKey, out);
                turnKey.reset();
            }
            pending.add(std::move(shared));
        }
    }
    pending.flush(finalFlushActive, turnOpen, turnKey, out);
}

void appendRenderItems(const QList<ChatMessage> &rows, qsizetype begin, qsizetype end, bool askTurnActive,
                       bool finalFlushActive, QList<ChatRenderItem> &out)
{
    appendRenderItemsOf([&](qsizetype i) { return std::make_shared<const ChatMessage>(rows.at(i)); }, begin,
                        end, askTurnActive, finalFlushActive, out);
}

void appendRenderItems(const SharedRows &rows, const QList<qsizetype> &places, qsizetype placeShift,
                       qsizetype begin, qsizetype end, bool askTurnActive, bool finalFlushActive,
                       QList<ChatRenderItem> &out)
{
    appendRenderItemsOf([&](qsizetype i) { return rows.sharedAt(places.at(i) + placeShift); }, begin, end,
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
