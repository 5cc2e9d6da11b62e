#include "feature/chat/model/chat_presigned_upload_dto.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ChatPresignedUploadDto ChatPresignedUploadDto::fromJson(const JsonObject &json)
{
    ChatPresignedUploadDto dto;
    if (const JsonValue headers = json.value(u"headers"_s); headers.isMap()) {
        const JsonObject map = headers.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            dto.headers.append({json::textOrEmpty(it.key()), json::textForm(it.value()).value_or(u"null"_s)});
    }
    const JsonValue attachment = json.value(u"attachment"_s);
    dto.attachment =
        ChatAttachmentPayloadDto::fromJson(attachment.isMap() ? attachment.toMap() : JsonObject());
    dto.uploadUrl = json::trimmedText(json.value(u"uploadUrl"_s)).value_or(QString());
    return dto;
}

} // namespace osvara::chat
