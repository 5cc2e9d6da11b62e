#pragma once
// SendMessageRequest: what the chat runtime hands the chat REST client to send one user message.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"
#include "feature/chat/model/message_content.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

struct SendMessageRequest {
    // The conversation, or the runtime's local temporary id for one not yet on the server.
    std::optional<QString> conversationId{};
    QString clientMessageId{}; // "temp-" + send time; also the optimistic row's id
    std::optional<QString> folderId{};
    MessageContent content{}; // only the trimmed text is filled
    QString channel = channelValue();
    QString channelType = channelTypeValue();
    QList<ChatAttachmentPayloadDto> attachments{}; // already uploaded
    core::JsonObject meta{};                       // "selectedMiniapps" and a scheduled reply's entries

    static QString channelValue();     // "mobile"
    static QString channelTypeValue(); // "websocket"

    // The record's own form (not the posted body): "conversationId" always, "clientMessageId" and
    // "folderId" only when not blank, "content", "channel", "channelType", "attachments" and
    // "meta" only when not empty.
    core::JsonObject toJson() const;

    bool operator==(const SendMessageRequest &) const = default;
};

} // namespace osvara::chat
