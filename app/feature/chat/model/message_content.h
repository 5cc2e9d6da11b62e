#pragma once
// MessageContent: what a chat message carries besides its identity.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"
#include "feature/chat/model/token_usage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::chat {

struct MessageContent {
    QString text{};
    QStringList attachments{}; // attachment locators, without duplicates
    QList<ChatAttachmentPayloadDto> attachmentItems{};
    core::JsonObject metadata{}; // free content metadata
    std::optional<TokenUsage> tokenUsage{};
    std::optional<QString> finishReason{};
    std::optional<QString> modelName{};

    // A content value of any kind inside its row: an object is read with fromJson; a list of
    // blocks gives their text; a text is kept as it is; anything else takes the row's "text",
    // "message" or "summary".
    static core::ParseResult<MessageContent> fromAny(const core::JsonValue &content,
                                                     const core::JsonObject &row);
    // The backend's form: attachment objects under "attachments", token usage, finish reason and
    // model name inside "metadata". Fails when "metadata" or its "tokenUsage" is not an object,
    // or the token counts are not integers.
    static core::ParseResult<MessageContent> fromJson(const core::JsonObject &json);
    // The client's flattened form (locators, records, metadata, token usage, reason, model).
    core::JsonObject toJson() const;

    // Replaces the metadata always, the lists only when given.
    MessageContent
    copyWith(const core::JsonObject &newMetadata, const std::optional<QStringList> &newAttachments = {},
             const std::optional<QList<ChatAttachmentPayloadDto>> &newAttachmentItems = {}) const;

    // The text of content blocks: "text" and "thinking" blocks joined, with a space only where
    // the neighbouring characters call for one.
    static QString extractTextFromBlocks(const core::JsonArray &blocks);

    bool operator==(const MessageContent &) const = default;
};

} // namespace osvara::chat
