#pragma once
// MessageMapper: the rules that give a history row (a stored message or a timeline event) the
// fields the backend leaves implicit: id, conversation, sender, type, trigger, content, tool
// name and call id, row kind and durability. Stateless; only messageIdFromJson reads the clock.
#include "feature/chat/model/json_value.h"
#include "feature/chat/model/message_content.h"
#include "feature/chat/model/message_sender.h"
#include "feature/chat/model/message_trigger.h"
#include "feature/chat/model/message_type.h"

#include <QString>
#include <initializer_list>
#include <optional>

namespace osvara::chat {

class MessageMapper {
public:
    // "kind" is "event" (trimmed, any case).
    static bool isTimelineEvent(const JsonObject &row);

    // The stable tool event id of a tool event, else "_id", else "id", else a unique time id.
    static QString messageIdFromJson(const JsonObject &row);
    static std::optional<QString> conversationIdFromJson(const JsonObject &row);
    static MessageSender senderFromJson(const JsonObject &row);
    static MessageType typeFromJson(const JsonObject &row);
    static std::optional<MessageTrigger> triggerFromJson(const JsonObject &row);
    // Fails only where MessageContent::fromAny fails.
    static ParseResult<MessageContent> contentFromJson(const JsonObject &row);
    static std::optional<QString> toolNameFromJson(const JsonObject &row);
    static std::optional<QString> toolCallIdFromJson(const JsonObject &row);
    static std::optional<QString> rowKindFromJson(const JsonObject &row);
    static std::optional<QString> durabilityFromJson(const JsonObject &row);

    // The first value whose trimmed text form is not empty, trimmed; else the empty text.
    static QString firstNonEmpty(std::initializer_list<JsonValue> values);

    // "tool-" + conversation (or "noconversation") + "-" + call id for a tool event; else empty.
    static QString stableToolTimelineEventId(const JsonObject &row);
    // The label a bare timeline event shows.
    static QString fallbackTimelineEventLabel(const JsonObject &row);
    static bool containsScheduledResultEnvelope(const JsonObject &row);
    // The type read from a row's own fields (agent type, type/kind, role, content blocks); realtime
    // rows use the same rules.
    static MessageType typeFromRowFields(const JsonObject &row);
    static bool isToolNotifyMessage(const JsonObject &row);
};

} // namespace osvara::chat
