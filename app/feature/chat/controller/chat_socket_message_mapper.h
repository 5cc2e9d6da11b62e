#pragma once
// ChatSocketMessageMapper: unwraps the envelope of a realtime timeline event into one flat map
// and turns a message map into a row that the merge rules can place.
#include "feature/chat/model/chat_message.h"

#include <optional>

namespace osvara::chat {

class ChatSocketMessageMapper {
public:
    // The flat message map, or nothing when the data holds no map.
    static std::optional<JsonObject> extractPayload(const JsonValue &data);
    // The row; nothing when a nested record ("content", "metadata") cannot be read. A row
    // without id gets a process-unique local id; a missing or unreadable time stays absent.
    static std::optional<ChatMessage> fromInbound(const JsonObject &data);

    // A date value: an integer is milliseconds since the epoch, a text ISO 8601; nothing otherwise.
    static std::optional<ChatDateTime> parseDate(const JsonValue &value);
    // As parseDate, and a text of decimal milliseconds too.
    static std::optional<ChatDateTime> parseOptionalDate(const JsonValue &value);

private:
    static QString extractConversationId(const JsonObject &data);
    static MessageSender inferSender(const JsonObject &data);
    static std::optional<QString> rowKindFromData(const JsonObject &data);
    static std::optional<QString> durabilityFromData(const JsonObject &data);
    static JsonObject metadataFromData(const JsonObject &data, const JsonObject &contentMetadata);
};

} // namespace osvara::chat
