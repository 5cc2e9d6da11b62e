#pragma once
// MessagesResponse: one page of a conversation's history.
#include "core/json/list_envelope.h"
#include "feature/chat/model/chat_message.h"

namespace osvara::chat {

struct MessagesResponse : core::ListEnvelope<ChatMessage> {
    // Fails when "statusCode" is not an integer, "message" not a text, "data" not a list of
    // objects, or any row fails as a stored record: one bad row fails the page.
    static core::ParseResult<MessagesResponse> fromJson(const core::JsonObject &json);

    bool operator==(const MessagesResponse &) const = default;
};

} // namespace osvara::chat
