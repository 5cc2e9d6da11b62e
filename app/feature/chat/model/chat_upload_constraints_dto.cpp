/*
 * Reads the server's attachment limits, using the built-in defaults for missing numbers; without
 * an extension list, allowedExtensions stays empty.
 */
#include "feature/chat/model/chat_upload_constraints_dto.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

core::ParseResult<ChatUploadConstraintsDto> ChatUploadConstraintsDto::fromJson(const core::JsonObject &json)
{
    ChatUploadConstraintsDto c;
    c.maxFiles = core::json::optionalInteger(json.value(u"maxFiles"_s)).value_or(defaultMaxFiles);
    c.maxFileBytes = core::json::optionalInteger(json.value(u"maxFileBytes"_s)).value_or(defaultMaxFileBytes);
    const core::JsonValue extensions = json.value(u"allowedExtensions"_s);
    if (!core::json::isAbsent(extensions)) {
        if (!extensions.isArray())
            return core::formatError(u"\"allowedExtensions\" is not a list"_s);
        for (const core::JsonValue e : extensions.toArray()) {
            // Entries are normalised before they are stored, so " PDF " becomes "pdf". Those left
            // empty by trimming are dropped, and duplicates are kept.
            const QString ext = core::json::textForm(e).value_or(u"null"_s).trimmed().toLower();
            if (!ext.isEmpty())
                c.allowedExtensions.append(ext);
        }
    }
    return c;
}

} // namespace osvara::chat
