#pragma once
// ConversationsResponse: the reply of the conversation-list request.
#include "feature/chat/model/conversation.h"
#include "feature/chat/model/json_value.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

struct ConversationsResponse {
    std::optional<qint64> statusCode{};
    std::optional<QString> message{};
    QList<Conversation> data{}; // empty when the reply has no list
    JsonValue error{};          // as it came (undefined when absent)

    // Fails when "statusCode" is not an integer, "message" not a text, "data" not a list of
    // objects, or any entry fails.
    static ParseResult<ConversationsResponse> fromJson(const JsonObject &json);
    JsonObject toJson() const;

    bool operator==(const ConversationsResponse &) const = default;
};

} // namespace osvara::chat
