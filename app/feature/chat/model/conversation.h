#pragma once
// Conversation: one entry of the conversation list.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_date_time.h"
#include "feature/chat/model/message_channel.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct Conversation {
    std::optional<QString> id{};
    std::optional<QString> folderId{}; // none: in no folder
    std::optional<QString> journeyGoalId{};
    std::optional<QString> conversationName{};
    std::optional<QString> firstMessage{}; // one-line previews
    std::optional<QString> userId{};
    std::optional<QString> lastMessage{};
    std::optional<MessageChannel> channel{};
    std::optional<QString> status{};
    std::optional<qint64> messageCount{};
    std::optional<ChatDateTime> lastActivityAt{};
    std::optional<ChatDateTime> createdAt{};
    std::optional<ChatDateTime> updatedAt{};
    std::optional<qint64> documentVersion{}; // the backend's "__v"

    // Named replacements; an absent one keeps the field, clearFolderId drops the folder.
    struct Changes {
        std::optional<QString> id{};
        std::optional<QString> folderId{};
        bool clearFolderId = false;
        std::optional<QString> conversationName{};
        std::optional<QString> firstMessage{};
        std::optional<QString> lastMessage{};
        std::optional<MessageChannel> channel{};
        std::optional<ChatDateTime> lastActivityAt{};
        std::optional<ChatDateTime> updatedAt{};
    };

    // Of several aliases the first present, non-null one is taken. Fails on a value of the wrong
    // kind where a text or integer is required, or on a date that does not parse.
    static core::ParseResult<Conversation> fromJson(const core::JsonObject &json);
    // Thirteen keys, null for none; the journey goal is not written.
    core::JsonObject toJson() const;
    Conversation copyWith(const Changes &changes) const;

    bool operator==(const Conversation &) const = default;
};

} // namespace osvara::chat
