#pragma once
// ConversationsResponse: the reply of the conversation-list request.
#include "core/json/list_envelope.h"
#include "feature/chat/model/conversation.h"

namespace osvara::chat {

struct ConversationsResponse : core::ListEnvelope<Conversation> {
    // Fails when "statusCode" is not an integer, "message" not a text, "data" not a list of
    // objects, or any entry fails.
    static core::ParseResult<ConversationsResponse> fromJson(const core::JsonObject &json);

    bool operator==(const ConversationsResponse &) const = default;
};

} // namespace osvara::chat
