#pragma once
// The rows of a long conversation for the demos, as its history holds them: turns of a user
// message, commentary, thinking, tool events whose call ids repeat across started, progress and
// completed rows (stored out of order, with durations), a status row, now and then a compaction
// summary, and a Markdown answer.
#include "feature/chat/model/chat_message.h"

#include <QList>
#include <QString>

namespace osvara::demo {

// count rows (cut at count) of the conversation, oldest first, the last turn ending at endMs.
QList<chat::ChatMessage> longConversationRows(const QString &conversationId, int count, qint64 endMs);

} // namespace osvara::demo
