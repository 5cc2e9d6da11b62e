#pragma once
// ChatMultipartUploadDto: the plan of a multipart upload.
#include "core/json/json_value.h"

#include <QString>

namespace osvara::chat {

struct ChatMultipartUploadDto {
    QString uploadId{};
    qint64 partSize = 0; // bytes per part
    qint64 partCount = 0;

    // Never fails; missing values are empty or 0.
    static ChatMultipartUploadDto fromJson(const core::JsonObject &json);

    bool operator==(const ChatMultipartUploadDto &) const = default;
};

} // namespace osvara::chat
