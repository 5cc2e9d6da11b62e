#pragma once
// MessagesResponse: one page of a conversation's history.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/list_envelope.h"

namespace osvara::chat {

struct MessagesResponse : ListEnvelope<ChatMessage> {
    // Fails when "statusCode" is not an integer, "message" not a text, "data" not a list of
    // objects, or any row fails as a stored record: one bad row fails the page.
    static ParseResult<MessagesResponse> fromJson(const JsonObject &json);

    bool operator==(const MessagesResponse &) const = default;
};

} // namespace osvara::chat
