#pragma once
// Media types and attachment kinds of local files, and the upload pipeline's fixed limits.
#include "feature/chat/model/chat_upload_constraints_dto.h"

#include <QString>

namespace osvara::chat::upload {

// Audio and video files of at least this size go through the multipart upload.
inline constexpr qint64 multipartThreshold = 8LL * 1024 * 1024;
// The only part size a multipart plan may have.
inline constexpr qint64 multipartPartSize = 8LL * 1024 * 1024;
// Parts of one file in flight at once.
inline constexpr int multipartParallelParts = 3;
// How long server and default constraints stay cached, in seconds.
inline constexpr qint64 serverConstraintsTtlSeconds = 900;
inline constexpr qint64 defaultConstraintsTtlSeconds = 120;

// The limits used when the server's cannot be had.
ChatUploadConstraintsDto defaultConstraints();

// By the path's lower-cased suffix; "application/octet-stream" when none matches.
QString inferMimeType(const QString &path);
// "video", "audio", "image" or "document" by the media type's prefix.
QString kindForMimeType(const QString &mimeType);
// The text after the last ".", trimmed and lower-cased; empty without one.
QString extensionOf(const QString &path);
// The last "/"-separated segment.
QString fileNameOf(const QString &path);
// The word for a kind in failure texts ("video", "audio", "image", "document", else "file").
QString kindNoun(const QString &kind);

} // namespace osvara::chat::upload
