#pragma once
// ConversationFolder: a folder of the conversation list.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_date_time.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct ConversationFolder {
    std::optional<QString> id{};
    std::optional<QString> name{}; // trimmed; none when blank
    std::optional<ChatDateTime> createdAt{};
    std::optional<ChatDateTime> updatedAt{};

    // Fails only on a date that does not parse.
    static core::ParseResult<ConversationFolder> fromJson(const core::JsonObject &json);
    ConversationFolder copyWith(const std::optional<QString> &newName) const;

    bool operator==(const ConversationFolder &) const = default;
};

} // namespace osvara::chat
