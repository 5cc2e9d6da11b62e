#pragma once
// The texts and colours of a file row: its display name, extension label, size and the badge of
// its file icon.
#include <QString>
#include <optional>

namespace osvara::chat::attachment_text {

// The part after the last "/" of the trimmed locator; "Unknown file" when that is empty.
QString attachmentLabel(const QString &source);
// The last of several "."-separated parts in upper case ("GZ" for .tar.gz, "" for a trailing dot),
// else "File".
QString attachmentExtension(const QString &name);
// "512 B", "1.5 KB", "150 MB", "5120 GB"; nothing for an absent or non-positive size.
std::optional<QString> formatAttachmentSize(std::optional<qint64> bytes);
// The extension with its dot; empty when there is no dot, or it is the first or last character.
QString fileIconExtension(const QString &name);
// The badge colour ("#RRGGBB") of an extension, with or without its dot, by file family.
QString fileIconColor(const QString &extension);
// The file row's detail line: the extension label and, when known, " · " and the size.
QString fileDetailLine(const QString &name, std::optional<qint64> bytes);

} // namespace osvara::chat::attachment_text
