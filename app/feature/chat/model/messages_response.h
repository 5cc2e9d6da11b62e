#pragma once
// MessagesResponse: one page of a conversation's history.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/json_value.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

struct MessagesResponse {
    std::optional<qint64> statusCode{};
    std::optional<QString> message{};
    QList<ChatMessage> data{};
    JsonValue error{}; // as it came (undefined when absent)

    // Fails when "statusCode" is not an integer, "message" not a text, "data" not a list of
    // objects, or any row fails: one bad row fails the page.
    static ParseResult<MessagesResponse> fromJson(const JsonObject &json);
    JsonObject toJson() const;

    bool operator==(const MessagesResponse &) const = default;
};

} // namespace osvara::chat
