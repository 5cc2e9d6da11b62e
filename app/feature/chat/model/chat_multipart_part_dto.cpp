#include "feature/chat/model/chat_multipart_part_dto.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ChatMultipartPartDto ChatMultipartPartDto::fromJson(const JsonObject &json)
{
    return {json::optionalInteger(json.value(u"partNumber"_s)).value_or(0),
            json::optionalInteger(json.value(u"size"_s)).value_or(0),
            json::optionalText(json.value(u"uploadUrl"_s)).value_or(QString()),
            json::optionalText(json.value(u"etag"_s))};
}

} // namespace osvara::chat
