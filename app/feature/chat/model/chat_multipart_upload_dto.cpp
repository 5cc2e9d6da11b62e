#include "feature/chat/model/chat_multipart_upload_dto.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ChatMultipartUploadDto ChatMultipartUploadDto::fromJson(const JsonObject &json)
{
    return {json::optionalText(json.value(u"uploadId"_s)).value_or(QString()),
            json::optionalInteger(json.value(u"partSize"_s)).value_or(0),
            json::optionalInteger(json.value(u"partCount"_s)).value_or(0)};
}

} // namespace osvara::chat
