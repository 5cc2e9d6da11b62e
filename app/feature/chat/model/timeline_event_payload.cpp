/*
 * Reads a received timeline event into a typed record. The conversation id decides whether there
 * is an event at all; the other fields fall back to an empty value when they can't be read, so one
 * bad field does not lose the event.
 */
#include "feature/chat/model/timeline_event_payload.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

std::optional<TimelineEventPayload> TimelineEventPayload::fromDynamic(const core::JsonValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    const core::JsonObject json = value.toMap();
    TimelineEventPayload e;
    e.conversationId = core::json::textOrEmpty(json.value(u"conversationId"_s)).trimmed();
    // Tested after trimming and before the other fields are read, which keeps the rule that an
    // event's conversation id is never blank.
    if (e.conversationId.isEmpty())
        return std::nullopt;
    e.payload = core::json::objectOrEmpty(json.value(u"payload"_s));
    e.rawPayload = core::json::objectOrEmpty(json.value(u"rawPayload"_s));
    e.id = core::json::textOrEmpty(json.value(u"id"_s)).trimmed();
    e.type = core::json::textOrEmpty(json.value(u"type"_s)).trimmed();
    e.messageId = core::json::optionalText(json.value(u"messageId"_s));
    e.agentRuntimeEpoch = core::json::optionalText(json.value(u"agentRuntimeEpoch"_s));
    e.agentEventSeq = core::json::optionalInteger(json.value(u"agentEventSeq"_s));
    const auto date = [&](const QString &key) -> std::optional<ChatDateTime> {
        const auto text = core::json::optionalText(json.value(key));
        // A missing date and one that can't be parsed end the same way, as an empty field.
        return text ? ChatDateTime::parse(*text) : std::nullopt;
    };
    e.createdAt = date(u"createdAt"_s);
    e.updatedAt = date(u"updatedAt"_s);
    return e;
}

} // namespace osvara::chat
