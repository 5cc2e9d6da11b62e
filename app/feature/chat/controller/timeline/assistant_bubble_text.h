#pragma once
// The texts an assistant bubble derives from its row: the thinking title, the context summary's
// collapsed form and the one-line tool notice.
#include "feature/chat/model/chat_message.h"

#include <QString>
#include <optional>

namespace osvara::chat {

// The text with white space collapsed, or "Thinking" when empty.
QString thinkingTitle(const QString &text);

// More than one line, or more than 120 characters.
bool shouldCollapseSummary(const QString &text);
// The first line without trailing white space, then "..." when that is shorter than the whole
// text; a first line over 120 characters is cut to 120 before the "...".
QString truncateNoteText(const QString &text);

// The one-line tool notice of a row.
struct ToolNoticeRow {
    QString text;                         // white space collapsed; "Working..." for an empty tool event
    std::optional<QString> durationLabel; // "350ms", "1.2s", "12s" when the row has a duration
    bool inProgress = false;              // a started tool event without a duration
    bool shimmer = false;                 // in progress or still streaming

    bool operator==(const ToolNoticeRow &) const = default;
};

ToolNoticeRow toolNoticeRow(const ChatMessage &row);

} // namespace osvara::chat
