/*
 * Turns loosely typed event maps into names and ids for tool rows. The lookups try several keys in
 * a fixed order and take the first one with visible text. The id builders then join the
 * conversation, the call id and the activity phase, so events of one call and phase meet under one
 * lifecycle id, while the sequence tells its single rows apart. Nothing is kept between calls: the
 * result depends on the event passed in.
 */
#include "feature/chat/runtime/timeline_payload_decoder.h"

#include "core/json/json_read.h"
#include "feature/chat/runtime/chat_message_processor.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// A map in a name slot says nothing about a tool's name.
std::optional<QString> scalarText(const core::JsonValue &value)
{
    if (value.isMap() || value.isArray())
        return std::nullopt;
    return core::json::textForm(value);
}

// Keeps the shape of the built ids when the event names no conversation or only blanks.
QString conversationOrPlaceholder(const TimelineEventPayload &event)
{
    const QString conversation = event.conversationId.trimmed();
    return conversation.isEmpty() ? u"noconversation"_s : conversation;
}

// Conversation c1, call 42 and phase p1 give "tool-c1-42-p1"; without a phase the id ends at the
// call, "tool-c1-42".
QString lifecycleBase(const TimelineEventPayload &event, const QString &call)
{
    const QString phase = TimelinePayloadDecoder::activityPhaseIdFromEvent(event);
    QString id = u"tool-"_s + conversationOrPlaceholder(event) + u'-' + call;
    if (!phase.isEmpty())
        id += u'-' + phase;
    return id;
}

} // namespace

QString TimelinePayloadDecoder::firstNonEmpty(std::initializer_list<std::optional<QString>> texts)
{
    for (const auto &text : texts) {
        if (!text)
            continue;
        QString t = text->trimmed();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

core::JsonObject TimelinePayloadDecoder::activityFromEvent(const TimelineEventPayload &event)
{
    core::JsonValue activity = event.payload.value(u"activity"_s);
    // Only an absent or null activity falls back to the raw payload. One of another type, such as
    // a text, stays chosen and ends as an empty object below.
    if (activity.isUndefined() || activity.isNull())
        activity = event.rawPayload.value(u"activity"_s);
    return activity.isMap() ? activity.toMap() : core::JsonObject();
}

QString TimelinePayloadDecoder::activityPhaseIdFromEvent(const TimelineEventPayload &event)
{
    return core::json::textOrEmpty(activityFromEvent(event).value(u"phaseId"_s)).trimmed();
}

std::optional<qint64> TimelinePayloadDecoder::activitySequenceFromEvent(const TimelineEventPayload &event)
{
    const core::JsonValue value = activityFromEvent(event).value(u"sequence"_s);
    if (value.isInteger())
        return value.toInteger() >= 0 ? std::optional<qint64>(value.toInteger()) : std::nullopt;
    // A double is refused even when it holds a whole number, so 3.0 gives no sequence.
    if (value.isDouble())
        return std::nullopt;
    const auto text = core::json::trimmedText(value);
    if (!text || text->contains(u'.'))
        return std::nullopt;
    bool ok = false;
    // The text "7" gives 7. Text that is not a number or does not fit 64 bits leaves ok false, and
    // "-1" parses but is refused for its sign.
    const qint64 parsed = text->toLongLong(&ok);
    return ok && parsed >= 0 ? std::optional<qint64>(parsed) : std::nullopt;
}

QString TimelinePayloadDecoder::toolCallIdFromEvent(const TimelineEventPayload &event)
{
    const core::JsonObject &p = event.payload;
    const core::JsonObject &r = event.rawPayload;
    // The key outranks the map: a toolCallId in the raw payload wins over a callId in the payload.
    // The plain "id" comes last because it is the least specific key.
    return firstNonEmpty({scalarText(p.value(u"toolCallId"_s)), scalarText(r.value(u"toolCallId"_s)),
                          scalarText(p.value(u"callId"_s)), scalarText(r.value(u"callId"_s)),
                          scalarText(p.value(u"id"_s)), scalarText(r.value(u"id"_s))});
}

QString TimelinePayloadDecoder::toolNameFromEvent(const TimelineEventPayload &event)
{
    const core::JsonObject &p = event.payload;
    const core::JsonObject &r = event.rawPayload;
    // The "tool" entry may be a map with a name or the name itself. A map is read here through its
    // "name"; in the later "tool" slots scalarText turns it down, so those serve the plain form.
    core::JsonObject tool;
    if (p.value(u"tool"_s).isMap())
        tool = p.value(u"tool"_s).toMap();
    else if (r.value(u"tool"_s).isMap())
        tool = r.value(u"tool"_s).toMap();
    return firstNonEmpty({scalarText(p.value(u"toolName"_s)), scalarText(r.value(u"toolName"_s)),
                          scalarText(tool.value(u"name"_s)), scalarText(p.value(u"tool"_s)),
                          scalarText(r.value(u"tool"_s))});
}

QString TimelinePayloadDecoder::toolLifecycleId(const TimelineEventPayload &event)
{
    const QString call = toolCallIdFromEvent(event);
    // With no call id there is no lifecycle to share, so this id equals the row id. toolEventId
    // does not call back here, so the two cannot loop.
    if (call.isEmpty())
        return toolEventId(event);
    return lifecycleBase(event, call);
}

QString TimelinePayloadDecoder::toolEventId(const TimelineEventPayload &event)
{
    const QString call = toolCallIdFromEvent(event);
    if (!call.isEmpty()) {
        QString id = lifecycleBase(event, call);
        // The test asks whether a sequence is present, not whether it is above zero, so 0 is
        // appended as well: "tool-c1-42-p1-sequence-0".
        if (const auto sequence = activitySequenceFromEvent(event))
            id += u"-sequence-"_s + QString::number(*sequence);
        return id;
    }
    QString eventId = event.id.trimmed();
    if (!eventId.isEmpty())
        return eventId;
    const QString type = event.type.trimmed();
    // With neither a call id nor an event id, conversation and type are what remains; when both
    // are blank too, the id is "tool-noconversation-notype".
    return u"tool-"_s + conversationOrPlaceholder(event) + u'-' + (type.isEmpty() ? u"notype"_s : type);
}

bool TimelinePayloadDecoder::isMessageNotifyToolExecutionEvent(const TimelineEventPayload &event)
{
    if (!event.type.trimmed().toLower().startsWith(u"tool.execution."_s))
        return false;
    const QString name = toolNameFromEvent(event).toLower();
    // "user_message_notify" needs its own comparison, since it does not contain "notify_user".
    return name == u"message_notify_user"_s || name == u"user_message_notify"_s ||
           name.contains(u"notify_user"_s);
}

bool TimelinePayloadDecoder::isToolStarted(const QString &type)
{
    return ChatMessageProcessor::isToolStartedEvent(type);
}

bool TimelinePayloadDecoder::isToolTerminal(const QString &type)
{
    return ChatMessageProcessor::isToolTerminalEvent(type);
}

} // namespace osvara::chat
