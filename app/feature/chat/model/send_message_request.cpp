#include "feature/chat/model/send_message_request.h"

#include "feature/chat/model/json_read.h"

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

JsonObject SendMessageRequest::toJson() const
{
    JsonObject out;
    out.insert(u"conversationId"_s, conversationId ? JsonValue(*conversationId) : JsonValue(nullptr));
    if (!json::isBlank(clientMessageId))
        out.insert(u"clientMessageId"_s, clientMessageId);
    if (folderId && !json::isBlank(*folderId))
        out.insert(u"folderId"_s, *folderId);
    out.insert(u"content"_s, content.toJson());
    out.insert(u"channel"_s, channelValue());
    out.insert(u"channelType"_s, channelTypeValue());
    if (!attachments.isEmpty()) {
        JsonArray arr;
        for (const ChatAttachmentPayloadDto &a : attachments)
            arr.append(a.toJson());
        out.insert(u"attachments"_s, arr);
    }
    if (!meta.isEmpty())
        out.insert(u"meta"_s, meta);
    return out;
}

} // namespace osvara::chat
