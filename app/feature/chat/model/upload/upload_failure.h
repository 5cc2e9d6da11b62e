#pragma once
// What an upload call can fail with: the user-facing ChatUploadException, the HTTP client's
// cancellation of a multipart part (passed on unchanged), or a local file that could not be read
// (missing, unreadable, or changed while it was being read).
#include "core/http/http_types.h"
#include "feature/chat/model/upload/chat_upload_exception.h"

#include <QString>
#include <variant>

namespace osvara::chat {

struct LocalFileError {
    QString path;
    QString message;
    bool operator==(const LocalFileError &) const = default;
};

struct UploadFailure {
    std::variant<ChatUploadException, core::HttpError, LocalFileError> error;

    const ChatUploadException *upload() const { return std::get_if<ChatUploadException>(&error); }
    const core::HttpError *cancellation() const { return std::get_if<core::HttpError>(&error); }
    const LocalFileError *localFile() const { return std::get_if<LocalFileError>(&error); }
    // The text for the user, whichever the kind.
    QString message() const;
};

} // namespace osvara::chat
