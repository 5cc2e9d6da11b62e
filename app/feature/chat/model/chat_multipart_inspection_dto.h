#pragma once
// ChatMultipartInspectionDto: what the server holds of a multipart upload.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"
#include "feature/chat/model/chat_multipart_part_dto.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

struct ChatMultipartInspectionDto {
    QString uploadId{};
    QString status = defaultStatus(); // "uploaded" and "completing" are acted on
    qint64 partSize = 0;
    qint64 partCount = 0;
    QList<ChatMultipartPartDto> parts{};                  // already received
    std::optional<ChatAttachmentPayloadDto> attachment{}; // the finished attachment

    static QString defaultStatus(); // "initiated"

    // Fails only when "parts" is present and not a list.
    static core::ParseResult<ChatMultipartInspectionDto> fromJson(const core::JsonObject &json);

    bool operator==(const ChatMultipartInspectionDto &) const = default;
};

} // namespace osvara::chat
