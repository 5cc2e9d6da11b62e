#pragma once
// ChatPresignedUploadDto: the server's answer for one file of a single upload.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"

#include <QList>
#include <QPair>
#include <QString>

namespace osvara::chat {

struct ChatPresignedUploadDto {
    QString uploadUrl{};                      // where to send the bytes
    QList<QPair<QString, QString>> headers{}; // to send with them, in the server's order
    ChatAttachmentPayloadDto attachment{};    // what the file becomes once uploaded

    // Never fails: header values become text (null -> "null", numbers their digits); a missing
    // "attachment" gives a record with every field none.
    static ChatPresignedUploadDto fromJson(const core::JsonObject &json);

    bool operator==(const ChatPresignedUploadDto &) const = default;
};

} // namespace osvara::chat
