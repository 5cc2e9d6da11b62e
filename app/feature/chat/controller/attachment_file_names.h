#pragma once
// Names and places of attachment files: the name a locator offers, the safe form of a name, the
// MIME type of a name, the preview cache layout and a free destination in a folder.
#include <QString>

namespace osvara::chat::attachment_files {

inline const QString privateScheme = QStringLiteral("osvara-attachment://");

// The last path segment of the locator, percent-decoded once more; else the text after its last "/".
// Fails (none) when that segment still holds a "%" that is not an escape.
std::optional<QString> fileNameOf(const QString &locator);
// Path separators and the characters file systems refuse become "_"; empty, "." and ".." become "attachment".
QString safeFileName(const QString &name);
// By extension; "application/octet-stream" for the unknown ones.
QString mimeTypeForFileName(const QString &name);
// Whether the name's extension or the MIME type marks a text file.
bool isTextLike(const QString &safeName, const QString &mimeType);
bool isRemoteOrPrivate(const QString &locator);

// "osvara-previews" in the system's temporary directory.
QString previewCacheDirectory();
// The cache directory of one locator: the SHA-256 of its trimmed UTF-8 text, in lower-case hex.
QString cacheDirectoryFor(const QString &locator);
// Removes cache entries modified more than 24 hours ago; errors on single entries are ignored.
void cleanOldCacheFiles(qint64 maxAgeSeconds = 86'400);
// folder/name, or "base (2).ext", "base (3).ext", ... when taken.
QString availableDestination(const QString &folder, const QString &name);

} // namespace osvara::chat::attachment_files
