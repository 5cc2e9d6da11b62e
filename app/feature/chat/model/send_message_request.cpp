/*
 * Writes a send request as a JSON object, with the content and each attachment supplying their own
 * JSON. Optional parts are left out when they hold nothing, so a reader must expect their keys to
 * be missing.
 */
#include "feature/chat/model/send_message_request.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString SendMessageRequest::channelValue()
{
    return u"mobile"_s;
}

QString SendMessageRequest::channelTypeValue()
{
    return u"websocket"_s;
}

core::JsonObject SendMessageRequest::toJson() const
{
    core::JsonObject out;
    // A request without a conversation still writes the key, with null, unlike the folder id
    // below.
    out.insert(u"conversationId"_s,
               conversationId ? core::JsonValue(*conversationId) : core::JsonValue(nullptr));
    if (!core::json::isBlank(clientMessageId))
        out.insert(u"clientMessageId"_s, clientMessageId);
    // The presence test must come first, since the blank test reads the value.
    if (folderId && !core::json::isBlank(*folderId))
        out.insert(u"folderId"_s, *folderId);
    out.insert(u"content"_s, content.toJson());
    out.insert(u"channel"_s, channelValue());
    out.insert(u"channelType"_s, channelTypeValue());
    if (!attachments.isEmpty()) {
        core::JsonArray arr;
        for (const ChatAttachmentPayloadDto &a : attachments)
            arr.append(a.toJson());
        out.insert(u"attachments"_s, arr);
    }
    if (!meta.isEmpty())
        out.insert(u"meta"_s, meta);
    return out;
}

} // namespace osvara::chat
