/*
 * Reads the server's record of a multipart upload, filling gaps with defaults and handing each
 * part and the finished attachment to their own readers. Only a "parts" value of the wrong kind
 * ends the reading with an error.
 */
#include "feature/chat/model/chat_multipart_inspection_dto.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString ChatMultipartInspectionDto::defaultStatus()
{
    return u"initiated"_s;
}

core::ParseResult<ChatMultipartInspectionDto>
ChatMultipartInspectionDto::fromJson(const core::JsonObject &json)
{
    ChatMultipartInspectionDto dto;
    dto.uploadId = core::json::optionalText(json.value(u"uploadId"_s)).value_or(QString());
    dto.status = core::json::optionalText(json.value(u"status"_s)).value_or(defaultStatus());
    dto.partSize = core::json::optionalInteger(json.value(u"partSize"_s)).value_or(0);
    dto.partCount = core::json::optionalInteger(json.value(u"partCount"_s)).value_or(0);
    const core::JsonValue parts = json.value(u"parts"_s);
    // A missing list is valid and leaves parts empty. Entries that aren't maps are skipped, so
    // three entries with one bad give two parts, while partCount keeps the server's own number.
    if (!core::json::isAbsent(parts)) {
        if (!parts.isArray())
            return core::formatError(u"\"parts\" is not a list"_s);
        for (const core::JsonValue p : parts.toArray())
            if (p.isMap())
                dto.parts.append(ChatMultipartPartDto::fromJson(p.toMap()));
    }
    if (const core::JsonValue attachment = json.value(u"attachment"_s); attachment.isMap())
        dto.attachment = ChatAttachmentPayloadDto::fromJson(attachment.toMap());
    return dto;
}

} // namespace osvara::chat
