#pragma once
// Names and places of attachment files: the name a locator offers, the safe form of a name, the
// MIME type of a name, the preview cache layout and a free destination in a folder.
#include <QByteArray>
#include <QString>
#include <optional>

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

// "previews" in the user's own cache location; empty when the system names none.
QString previewCacheDirectory();
// The cache directory of one locator: the SHA-256 of its trimmed UTF-8 text, in lower-case hex;
// empty when there is no cache location.
QString cacheDirectoryFor(const QString &locator);
// Creates the preview cache and the folder inside it, each readable by this user alone. False when
// one cannot be made so: it is not a folder, is a link, or belongs to another user.
bool makePrivateCacheDirectory(const QString &dir);
// The SHA-256 of a file's content in lower-case hex; none when it cannot be read.
std::optional<QByteArray> contentDigest(const QString &path);
// Keeps, beside a file just downloaded into the cache, the digest of its content (owner-only).
bool recordCachedFile(const QString &file, const QByteArray &digest);
// A cached file is used only when it is a plain file of this user (not a link) in a private
// folder and its content has the digest recorded when it was downloaded.
bool isTrustedCachedFile(const QString &file);
// Removes cache entries modified more than 24 hours ago; errors on single entries are ignored.
// Links are removed, never followed.
void cleanOldCacheFiles(qint64 maxAgeSeconds = 86'400);
// folder/name, or "base (2).ext", "base (3).ext", ... when taken.
QString availableDestination(const QString &folder, const QString &name);

} // namespace osvara::chat::attachment_files
