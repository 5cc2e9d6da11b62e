/*
 * Writes a file's announcement as JSON, leaving out the hash key entirely when no hash was
 * computed.
 */
#include "feature/chat/model/chat_upload_file_dto.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

core::JsonObject ChatUploadFileDto::toJson() const
{
    core::JsonObject out;
    out.insert(u"fileName"_s, fileName);
    out.insert(u"size"_s, size);
    out.insert(u"mimeType"_s, mimeType);
    if (!sha256.isEmpty())
        out.insert(u"sha256"_s, sha256);
    return out;
}

} // namespace osvara::chat
