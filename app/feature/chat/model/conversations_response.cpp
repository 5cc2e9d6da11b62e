/*
 * Reads each entry with Conversation::fromJson through the shared list reader, then moves the
 * envelope into the derived type; an error passes on unchanged.
 */
#include "feature/chat/model/conversations_response.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

core::ParseResult<ConversationsResponse> ConversationsResponse::fromJson(const core::JsonObject &json)
{
    auto list =
        read(json, u"entry"_s, [](const core::JsonObject &entry) { return Conversation::fromJson(entry); });
    if (!list)
        return core::unexpected(list.error());
    return ConversationsResponse{std::move(list).value()};
}

} // namespace osvara::chat
