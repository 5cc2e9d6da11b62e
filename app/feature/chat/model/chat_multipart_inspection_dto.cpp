#include "feature/chat/model/chat_multipart_inspection_dto.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString ChatMultipartInspectionDto::defaultStatus()
{
    return u"initiated"_s;
}

ParseResult<ChatMultipartInspectionDto> ChatMultipartInspectionDto::fromJson(const JsonObject &json)
{
    ChatMultipartInspectionDto dto;
    dto.uploadId = json::optionalText(json.value(u"uploadId"_s)).value_or(QString());
    dto.status = json::optionalText(json.value(u"status"_s)).value_or(defaultStatus());
    dto.partSize = json::optionalInteger(json.value(u"partSize"_s)).value_or(0);
    dto.partCount = json::optionalInteger(json.value(u"partCount"_s)).value_or(0);
    const JsonValue parts = json.value(u"parts"_s);
    if (!json::isAbsent(parts)) {
        if (!parts.isArray())
            return formatError(u"\"parts\" is not a list"_s);
        for (const JsonValue &p : parts.toArray())
            if (p.isMap())
                dto.parts.append(ChatMultipartPartDto::fromJson(p.toMap()));
    }
    if (const JsonValue attachment = json.value(u"attachment"_s); attachment.isMap())
        dto.attachment = ChatAttachmentPayloadDto::fromJson(attachment.toMap());
    return dto;
}

} // namespace osvara::chat
