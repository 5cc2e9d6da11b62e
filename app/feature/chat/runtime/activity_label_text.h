#pragma once
// The text of a live row as an activity label: its first line with content, as plain text, the
// Markdown markers of blocks (headings, quotes, list items, table pipes, code fences) and of inline
// spans (emphasis, code, links, images) removed. A label never shows raw markup.
#include <QString>

namespace osvara::chat {

QString activityLabelText(const QString &markdown);

} // namespace osvara::chat
