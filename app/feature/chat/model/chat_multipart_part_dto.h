#pragma once
// ChatMultipartPartDto: one part of a multipart upload.
#include "core/json/json_value.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct ChatMultipartPartDto {
    qint64 partNumber = 0; // from 1
    qint64 size = 0;
    QString uploadUrl{};
    std::optional<QString> etag{}; // the storage's receipt for the part

    // Never fails.
    static ChatMultipartPartDto fromJson(const core::JsonObject &json);

    bool operator==(const ChatMultipartPartDto &) const = default;
};

} // namespace osvara::chat
