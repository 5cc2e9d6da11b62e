#include "feature/chat/model/chat_upload_constraints_dto.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ParseResult<ChatUploadConstraintsDto> ChatUploadConstraintsDto::fromJson(const JsonObject &json)
{
    ChatUploadConstraintsDto c;
    c.maxFiles = json::optionalInteger(json.value(u"maxFiles"_s)).value_or(defaultMaxFiles);
    c.maxFileBytes = json::optionalInteger(json.value(u"maxFileBytes"_s)).value_or(defaultMaxFileBytes);
    const JsonValue extensions = json.value(u"allowedExtensions"_s);
    if (!json::isAbsent(extensions)) {
        if (!extensions.isArray())
            return formatError(u"\"allowedExtensions\" is not a list"_s);
        for (const JsonValue &e : extensions.toArray()) {
            const QString ext = json::textForm(e).value_or(u"null"_s).trimmed().toLower();
            if (!ext.isEmpty())
                c.allowedExtensions.append(ext);
        }
    }
    return c;
}

} // namespace osvara::chat
