/*
 * Derives the fields of a chat message from a loosely shaped JSON row by trying keys in a fixed
 * order of preference. Most rules first ask isTimelineEvent, because an event keeps its details in
 * "payload" and "rawPayload", while a stored message keeps them in the row itself. The helpers in
 * the unnamed namespace read those two objects, and the public methods build on them and on each
 * other: contentFromJson, for instance, uses the tool name and call id rules to complete the
 * metadata. No state is kept between calls, so the methods can be called in any order.
 */
#include "feature/chat/model/message_mapper.h"

#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/json_read.h"
#include "feature/chat/model/unique_time_id.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// The places an event's details are looked up in. Both objects are empty when the row has none, so
// lookups need no check first.
struct EventParts {
    QString type; // trimmed, lower-cased
    JsonObject payload;
    JsonObject raw;
};

EventParts eventParts(const JsonObject &row)
{
    return {json::lowerTrimmed(row.value(u"type"_s)), json::objectOrEmpty(row.value(u"payload"_s)),
            json::objectOrEmpty(row.value(u"rawPayload"_s))};
}

// Types under "tool.user." share the prefix but are not counted as tool runs:
// "tool.execution.started" passes, "tool.user.reply" does not.
bool isToolType(const QString &type)
{
    return type.startsWith(u"tool."_s) && !type.startsWith(u"tool.user."_s);
}

// Does not exclude "tool.user." types itself; the callers below test isToolEvent first.
bool isTerminalToolType(const QString &type)
{
    return type.startsWith(u"tool."_s) && (type.endsWith(u".completed"_s) || type.endsWith(u".failed"_s));
}

bool isToolEvent(const JsonObject &row, const QString &type)
{
    return MessageMapper::isTimelineEvent(row) && isToolType(type);
}

// Specific keys are tried before the general "id", and for each key the payload comes before the
// raw payload. A raw "toolCallId" therefore beats a payload "callId".
QString callIdOf(const EventParts &e)
{
    return MessageMapper::firstNonEmpty({e.payload.value(u"toolCallId"_s), e.raw.value(u"toolCallId"_s),
                                         e.payload.value(u"callId"_s), e.raw.value(u"callId"_s),
                                         e.payload.value(u"id"_s), e.raw.value(u"id"_s)});
}

QString eventToolName(const EventParts &e)
{
    return MessageMapper::firstNonEmpty({e.payload.value(u"toolName"_s), e.raw.value(u"toolName"_s),
                                         e.payload.value(u"tool"_s), e.raw.value(u"tool"_s)});
}

// The first of two keys that is present and not null, trimmed, when not blank.
std::optional<QString> aliasText(const JsonObject &row, const QString &key, const QString &alias)
{
    // The alias is tried only when the first key is absent or null. A blank "toolName" gives no
    // value even if "tool_name" holds one.
    JsonValue v = row.value(key);
    if (json::isAbsent(v))
        v = row.value(alias);
    return json::optionalText(v);
}

QList<ChatAttachmentPayloadDto> jsonAttachmentItems(const JsonValue &attachments)
{
    QList<ChatAttachmentPayloadDto> items;
    if (!attachments.isArray())
        return items;
    for (const JsonValue &e : attachments.toArray())
        if (e.isMap())
            items.append(ChatAttachmentPayloadDto::fromJson(e.toMap()));
    return items;
}

// Keeps the first item for each locator, so an item of the first list beats its double in the
// second. Items with an empty locator are dropped, since they cannot be told apart.
QList<ChatAttachmentPayloadDto> mergeAttachmentItems(const QList<ChatAttachmentPayloadDto> &first,
                                                     const QList<ChatAttachmentPayloadDto> &second)
{
    QList<ChatAttachmentPayloadDto> out;
    QSet<QString> seen;
    for (const auto *list : {&first, &second}) {
        for (const ChatAttachmentPayloadDto &item : *list) {
            const QString locator = attachmentLocator(item);
            if (locator.isEmpty() || seen.contains(locator))
                continue;
            seen.insert(locator);
            out.append(item);
        }
    }
    return out;
}

MessageContent contentFromTimelineEvent(const JsonObject &row)
{
    const EventParts e = eventParts(row);
    MessageContent content;
    // The fallback label stands last, so it shows only when the event brings no wording of its
    // own. For "tool.user." types that label is empty too, and the text may stay empty.
    content.text = MessageMapper::firstNonEmpty(
        {e.payload.value(u"userMessage"_s), e.raw.value(u"userMessage"_s), e.payload.value(u"message"_s),
         e.raw.value(u"message"_s), e.payload.value(u"summary"_s), e.raw.value(u"summary"_s),
         e.payload.value(u"description"_s), e.raw.value(u"description"_s),
         JsonValue(MessageMapper::fallbackTimelineEventLabel(row))});
    // Taken from the row again and not from the event parts, because those hold the type in lower
    // case and the metadata keeps the original spelling.
    content.metadata.insert(u"eventType"_s, json::textOrEmpty(row.value(u"type"_s)).trimmed());
    // The general "id" serves here as well as in callIdOf. An event whose only identifier is a
    // payload "id" of "a1" gets both "approvalId" and "toolCallId" set to "a1".
    const QString approvalId =
        MessageMapper::firstNonEmpty({e.payload.value(u"approvalId"_s), e.raw.value(u"approvalId"_s),
                                      e.payload.value(u"id"_s), e.raw.value(u"id"_s)});
    if (!approvalId.isEmpty())
        content.metadata.insert(u"approvalId"_s, approvalId);
    if (const QString callId = callIdOf(e); !callId.isEmpty())
        content.metadata.insert(u"toolCallId"_s, callId);
    if (const QString tool = eventToolName(e); !tool.isEmpty())
        content.metadata.insert(u"toolName"_s, tool);
    return content;
}

} // namespace

bool MessageMapper::isTimelineEvent(const JsonObject &row)
{
    return json::lowerTrimmed(row.value(u"kind"_s)) == u"event"_s;
}

QString MessageMapper::firstNonEmpty(std::initializer_list<JsonValue> values)
{
    return json::firstNonEmpty(values);
}

// Either mark is enough: the agent type, or a row kind that already says a tool has completed.
bool MessageMapper::isToolNotifyMessage(const JsonObject &row)
{
    return json::lowerTrimmed(row.value(u"agentType"_s)) == u"tool_notify"_s ||
           json::lowerTrimmed(row.value(u"rowKind"_s)) == keys::rowKindTranscriptToolCompleted;
}

// The event type is not part of the id, so the started and completed events of one call get the
// same id. Conversation "c1" and call "k7" give "tool-c1-k7" for both. Without a call id there is
// nothing to tie the events together, and the result is empty.
QString MessageMapper::stableToolTimelineEventId(const JsonObject &row)
{
    const EventParts e = eventParts(row);
    if (!isToolEvent(row, e.type))
        return QString();
    const QString callId = callIdOf(e);
    if (callId.isEmpty())
        return QString();
    const QString conversation = conversationIdFromJson(row).value_or(QString());
    return u"tool-"_s + (conversation.isEmpty() ? u"noconversation"_s : conversation) + u'-' + callId;
}

// The stable id goes before the row's own ids; otherwise each event of a tool call would count as
// a separate message.
QString MessageMapper::messageIdFromJson(const JsonObject &row)
{
    if (isTimelineEvent(row)) {
        if (const QString stable = stableToolTimelineEventId(row); !stable.isEmpty())
            return stable;
    }
    if (const auto id = json::textForm(row.value(u"_id"_s)))
        return *id;
    if (const auto id = json::textForm(row.value(u"id"_s)))
        return *id;
    // Unique even for several id-less rows read within one millisecond.
    return uniqueTimeId();
}

// A flat key goes before the nested object. A "conversation" that is not an object, such as a
// plain text, is ignored.
std::optional<QString> MessageMapper::conversationIdFromJson(const JsonObject &row)
{
    if (auto id = aliasText(row, u"conversationId"_s, u"conversation_id"_s))
        return id;
    if (const JsonValue conversation = row.value(u"conversation"_s); conversation.isMap())
        return aliasText(conversation.toMap(), u"id"_s, u"_id"_s);
    return std::nullopt;
}

// A recognised "sender" decides; after that only the exact word "user" as role gives the user, and
// everything else falls to the agent.
MessageSender MessageMapper::senderFromJson(const JsonObject &row)
{
    if (const auto sender = MessageSender::fromValue(json::textForm(row.value(u"sender"_s))))
        return *sender;
    return json::textForm(row.value(u"role"_s)) == u"user"_s ? MessageSender::user : MessageSender::agent;
}

// An explicit trigger that is recognised wins, also for events; a plain message without one has no
// trigger.
std::optional<MessageTrigger> MessageMapper::triggerFromJson(const JsonObject &row)
{
    if (const auto trigger = MessageTrigger::fromValue(json::textForm(row.value(u"trigger"_s))))
        return trigger;
    if (isTimelineEvent(row))
        return MessageTrigger::agentResponse;
    return std::nullopt;
}

// User rows are ruled out first, so a user message that merely quotes the marker is not taken for
// a scheduled result.
bool MessageMapper::containsScheduledResultEnvelope(const JsonObject &row)
{
    if (json::lowerTrimmed(row.value(u"sender"_s)) == u"user"_s ||
        json::lowerTrimmed(row.value(u"role"_s)) == u"user"_s ||
        json::lowerTrimmed(row.value(u"agentType"_s)).startsWith(u"user_"_s))
        return false;
    if (json::textOrEmpty(row.value(u"text"_s)).contains(keys::scheduledResultMarker))
        return true;
    const JsonValue content = row.value(u"content"_s);
    // A text content is searched whole, an object only in its "text". A block array is not
    // searched.
    if (content.isString())
        return content.toString().contains(keys::scheduledResultMarker);
    if (content.isMap())
        return json::textOrEmpty(content.toMap().value(u"text"_s)).contains(keys::scheduledResultMarker);
    return false;
}

MessageType MessageMapper::typeFromJson(const JsonObject &row)
{
    if (isTimelineEvent(row)) {
        const QString type = json::lowerTrimmed(row.value(u"type"_s));
        // Matches anywhere in the type, and "thinking" is tested before "compaction", so a type
        // with both words counts as thinking.
        if (type.contains(u"thinking"_s))
            return MessageType::thinking;
        if (type.contains(u"compaction"_s))
            return MessageType::compaction;
        return MessageType::notify;
    }
    return typeFromRowFields(row);
}

// The order of the tests is the rule: scheduled result marker, agent type, explicit type, role,
// then content blocks. Each later test is a weaker hint, used only when the earlier ones decide
// nothing.
MessageType MessageMapper::typeFromRowFields(const JsonObject &row)
{
    if (containsScheduledResultEnvelope(row))
        return MessageType::notify;
    const QString agentType = json::lowerTrimmed(row.value(u"agentType"_s));
    if (agentType == u"assistant_thinking"_s)
        return MessageType::thinking;
    if (agentType == u"notify_summary"_s || agentType == u"tool_notify"_s ||
        agentType == u"scheduled_result"_s)
        return MessageType::notify;
    if (agentType == u"compaction_summary"_s)
        return MessageType::compaction;
    JsonValue typeValue = row.value(u"type"_s);
    // "kind" stands in only for an absent type. A type that is present but unknown goes on to the
    // role test without looking at "kind".
    if (json::isAbsent(typeValue))
        typeValue = row.value(u"kind"_s);
    if (const auto type = MessageType::fromValue(json::textForm(typeValue)))
        return *type;
    const auto role = json::textForm(row.value(u"role"_s));
    if (role == u"compactionSummary"_s)
        return MessageType::compaction;
    if (role == u"notifySummary"_s)
        return MessageType::notify;
    // One thinking block anywhere in the list is enough to make the whole row a thinking message.
    if (const JsonValue content = row.value(u"content"_s); content.isArray()) {
        for (const JsonValue &block : content.toArray()) {
            if (block.isMap() && json::textForm(block.toMap().value(u"type"_s)) == u"thinking"_s)
                return MessageType::thinking;
        }
    }
    return MessageType::text;
}

std::optional<QString> MessageMapper::rowKindFromJson(const JsonObject &row)
{
    const QString given = json::textOrEmpty(row.value(u"rowKind"_s)).trimmed();
    // A tool notice labelled as an ordinary assistant row is corrected here. This must come before
    // the given kind is returned, or the wrong label would win.
    if (isToolNotifyMessage(row) && (given.isEmpty() || given == keys::rowKindTranscriptAssistant))
        return keys::rowKindTranscriptToolCompleted;
    if (!given.isEmpty())
        return given;
    const QString type = json::lowerTrimmed(row.value(u"type"_s));
    // Without a given kind, tool events are sorted by the ending of their type:
    // "tool.execution.failed" counts as completed in the transcript, "tool.execution.started" as
    // started, and any other ending as progress.
    if (isToolEvent(row, type)) {
        if (isTerminalToolType(type))
            return keys::rowKindTranscriptToolCompleted;
        if (type.endsWith(u".started"_s))
            return keys::rowKindActivityToolStarted;
        return keys::rowKindActivityToolProgress;
    }
    return std::nullopt;
}

// A tool notice belongs to the transcript whatever its "durability" says. Otherwise a given value
// wins, and a tool event without one is kept in the transcript only once it has ended.
std::optional<QString> MessageMapper::durabilityFromJson(const JsonObject &row)
{
    if (isToolNotifyMessage(row))
        return keys::durabilityTranscript;
    if (auto given = json::optionalText(row.value(u"durability"_s)))
        return given;
    const QString type = json::lowerTrimmed(row.value(u"type"_s));
    if (isToolEvent(row, type))
        return isTerminalToolType(type) ? keys::durabilityTranscript : keys::durabilityActivity;
    return std::nullopt;
}

std::optional<QString> MessageMapper::toolNameFromJson(const JsonObject &row)
{
    if (auto name = aliasText(row, u"toolName"_s, u"tool_name"_s))
        return name;
    if (isTimelineEvent(row)) {
        const EventParts e = eventParts(row);
        const JsonObject payloadTool = json::objectOrEmpty(e.payload.value(u"tool"_s));
        const JsonObject rawTool = json::objectOrEmpty(e.raw.value(u"tool"_s));
        // "tool" may be an object with a name or a plain text. The object names are tried before
        // "tool" itself is read as text, which covers both shapes.
        const QString name = firstNonEmpty({e.payload.value(u"toolName"_s), e.raw.value(u"toolName"_s),
                                            payloadTool.value(u"name"_s), rawTool.value(u"name"_s),
                                            e.payload.value(u"tool"_s), e.raw.value(u"tool"_s)});
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

// The row's own keys come first; only an event may fall back to the ids in its payloads, where a
// bare "id" can count as the call id.
std::optional<QString> MessageMapper::toolCallIdFromJson(const JsonObject &row)
{
    if (auto id = aliasText(row, u"toolCallId"_s, u"tool_call_id"_s))
        return id;
    if (isTimelineEvent(row)) {
        if (const QString id = callIdOf(eventParts(row)); !id.isEmpty())
            return id;
    }
    return std::nullopt;
}

QString MessageMapper::fallbackTimelineEventLabel(const JsonObject &row)
{
    const EventParts e = eventParts(row);
    const QString &type = e.type;
    const QString tool = eventToolName(e);
    // Must precede the general "tool." test, which these types would also pass.
    if (type.startsWith(u"tool.user."_s))
        return QString();
    // With tool name "search", "tool.execution.started" gives "Running search..." and
    // "tool.execution.completed" gives "search completed.". Other endings give the bare tool name,
    // which may be empty.
    if (type.startsWith(u"tool."_s)) {
        if (type.endsWith(u".started"_s))
            return tool.isEmpty() ? u"Running tool..."_s : u"Running "_s + tool + u"..."_s;
        if (type.endsWith(u".completed"_s))
            return tool.isEmpty() ? u"Tool step completed."_s : tool + u" completed."_s;
        if (type.endsWith(u".failed"_s))
            return tool.isEmpty() ? u"Tool step failed."_s : tool + u" failed."_s;
        return tool;
    }
    if (type == u"approval.requested"_s)
        return u"Your approval is needed to continue."_s;
    if (type == u"approval.resolved"_s)
        return u"Approval decision received."_s;
    if (type == u"agent.started"_s || type == u"agent.start"_s)
        return u"Assistant started working."_s;
    if (type == u"agent.done"_s || type == u"agent.completed"_s)
        return u"Assistant finished this step."_s;
    if (type == u"turn.start"_s)
        return u"Working on your request."_s;
    if (type == u"turn.end"_s)
        return u"Update completed."_s;
    if (type == u"message_start"_s || type == u"message.start"_s)
        return u"Processing..."_s;
    // Shows the lower-cased type, so "Sync.Done" becomes "Status update: sync.done".
    if (!type.isEmpty())
        return u"Status update: "_s + type;
    return u"Status update."_s;
}

// Joins what the content value holds with what the row itself holds. An event skips all of this,
// as its content is built from the payloads.
ParseResult<MessageContent> MessageMapper::contentFromJson(const JsonObject &row)
{
    if (isTimelineEvent(row))
        return contentFromTimelineEvent(row);
    auto base = MessageContent::fromAny(row.value(u"content"_s), row);
    if (!base)
        return base;
    const MessageContent &content = base.value();
    const QList<ChatAttachmentPayloadDto> rowItems = jsonAttachmentItems(row.value(u"attachments"_s));
    // Locators of the content come first, then those of the row, the same order in which the items
    // are merged below.
    QStringList locators = content.attachments;
    for (const ChatAttachmentPayloadDto &item : rowItems)
        locators.append(attachmentLocator(item));
    JsonObject metadata = content.metadata;
    if (const JsonValue rowMetadata = row.value(u"metadata"_s); rowMetadata.isMap()) {
        const JsonObject extra = rowMetadata.toMap();
        // Row entries go in after the content's own, so on the same key the row's value stands.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            metadata.insert(it.key(), it.value());
    }
    // The gaps of a tool notice are filled last and only where the key is missing, so values from
    // the content or the row metadata are kept.
    if (isToolNotifyMessage(row)) {
        if (!metadata.contains(u"eventType"_s))
            metadata.insert(u"eventType"_s, u"tool.execution.completed"_s);
        if (const auto name = toolNameFromJson(row);
            name && !json::isBlank(*name) && !metadata.contains(u"toolName"_s))
            metadata.insert(u"toolName"_s, *name);
        if (const auto id = toolCallIdFromJson(row);
            id && !json::isBlank(*id) && !metadata.contains(u"toolCallId"_s))
            metadata.insert(u"toolCallId"_s, *id);
    }
    // Only metadata and the two lists change. Token usage, finish reason and model name stay as
    // the content gave them, even when row metadata carries such keys.
    return content.copyWith(metadata, dedupeAttachmentLocators(locators),
                            mergeAttachmentItems(content.attachmentItems, rowItems));
}

} // namespace osvara::chat
