/*
 * Reads one part of a multipart upload, where a missing etag stays absent rather than becoming an
 * empty text.
 */
#include "feature/chat/model/chat_multipart_part_dto.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ChatMultipartPartDto ChatMultipartPartDto::fromJson(const core::JsonObject &json)
{
    // Values fill the members in declaration order.
    return {core::json::optionalInteger(json.value(u"partNumber"_s)).value_or(0),
            core::json::optionalInteger(json.value(u"size"_s)).value_or(0),
            core::json::optionalText(json.value(u"uploadUrl"_s)).value_or(QString()),
            core::json::optionalText(json.value(u"etag"_s))};
}

} // namespace osvara::chat
