/*
 * Reads a multipart upload's plan from JSON.
 */
#include "feature/chat/model/chat_multipart_upload_dto.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ChatMultipartUploadDto ChatMultipartUploadDto::fromJson(const core::JsonObject &json)
{
    // The braces follow the members' declaration order; swapping the two integers would still
    // compile but exchange their meanings.
    return {core::json::optionalText(json.value(u"uploadId"_s)).value_or(QString()),
            core::json::optionalInteger(json.value(u"partSize"_s)).value_or(0),
            core::json::optionalInteger(json.value(u"partCount"_s)).value_or(0)};
}

} // namespace osvara::chat
