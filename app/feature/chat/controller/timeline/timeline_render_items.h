#pragma once
// The walk from the timeline's rows (sorted and filtered, in display order) to render items: each
// assistant turn's work goes into one work group ahead of the turn's final answer; user messages,
// interactive asks, scheduled results and rows that are neither work nor answer stand alone.
#include "feature/chat/controller/timeline/chat_render_item.h"

#include <QList>

namespace osvara::chat {

// turnActive: isChatTurnActive of the state; only the last turn can be running.
QList<ChatRenderItem> renderItemsFromMessages(const QList<ChatMessage> &rows, bool turnActive);

namespace timeline_detail {

// The walk over rows[begin, end). askTurnActive is the turn-active flag an interactive ask reads;
// finalFlushActive the flag of the flush after the last row.
void appendRenderItems(const QList<ChatMessage> &rows, qsizetype begin, qsizetype end, bool askTurnActive,
                       bool finalFlushActive, QList<ChatRenderItem> &out);
// The same walk over rows[places[begin] + placeShift], ... rows[places[end - 1] + placeShift], whose
// items share the rows.
void appendRenderItems(const SharedRows &rows, const QList<qsizetype> &places, qsizetype placeShift,
                       qsizetype begin, qsizetype end, bool askTurnActive, bool finalFlushActive,
                       QList<ChatRenderItem> &out);

// Rows that end the turn before them: user rows, interactive asks and scheduled results.
bool opensTurn(const ChatMessage &row);

} // namespace timeline_detail

} // namespace osvara::chat
