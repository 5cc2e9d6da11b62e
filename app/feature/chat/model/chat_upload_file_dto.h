#pragma once
// ChatUploadFileDto: a local file announced to the server before its upload.
#include "core/json/json_value.h"

#include <QString>

namespace osvara::chat {

struct ChatUploadFileDto {
    QString fileName{}; // last segment of the local path
    qint64 size = 0;
    QString mimeType{};
    QString sha256{}; // lower-case hex of the whole file; empty when not computed

    // "fileName", "size", "mimeType", and "sha256" only when not empty.
    core::JsonObject toJson() const;

    bool operator==(const ChatUploadFileDto &) const = default;
};

} // namespace osvara::chat
