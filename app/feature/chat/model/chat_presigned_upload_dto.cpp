/*
 * Reads where and how to send one file, together with the attachment record it will become.
 */
#include "feature/chat/model/chat_presigned_upload_dto.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ChatPresignedUploadDto ChatPresignedUploadDto::fromJson(const core::JsonObject &json)
{
    ChatPresignedUploadDto dto;
    if (const core::JsonValue headers = json.value(u"headers"_s); headers.isMap()) {
        const core::JsonObject map = headers.toMap();
        // Each pair is appended in the map's iteration order.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            dto.headers.append(
                {core::json::textOrEmpty(it.key()), core::json::textForm(it.value()).value_or(u"null"_s)});
    }
    const core::JsonValue attachment = json.value(u"attachment"_s);
    // An empty object stands in for a missing attachment, so the attachment reader runs in both
    // cases.
    dto.attachment =
        ChatAttachmentPayloadDto::fromJson(attachment.isMap() ? attachment.toMap() : core::JsonObject());
    dto.uploadUrl = core::json::trimmedText(json.value(u"uploadUrl"_s)).value_or(QString());
    return dto;
}

} // namespace osvara::chat
