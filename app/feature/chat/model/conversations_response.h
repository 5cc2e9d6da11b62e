#pragma once
// ConversationsResponse: the reply of the conversation-list request.
#include "feature/chat/model/conversation.h"
#include "feature/chat/model/list_envelope.h"

namespace osvara::chat {

struct ConversationsResponse : ListEnvelope<Conversation> {
    // Fails when "statusCode" is not an integer, "message" not a text, "data" not a list of
    // objects, or any entry fails.
    static ParseResult<ConversationsResponse> fromJson(const JsonObject &json);

    bool operator==(const ConversationsResponse &) const = default;
};

} // namespace osvara::chat
