/*
 * Turns the loosely typed JSON of a realtime event into a ChatMessage. extractPayload flattens the
 * event to one map, and fromInbound reads that map field by field, with the helpers settling keys
 * that come in several spellings, forms or places. The functions are static and keep no state
 * between calls; extractPayload has to come first when the event is still wrapped. Tool
 * notifications are treated apart: their row kind, durability and content metadata are partly
 * derived instead of read.
 */
#include "feature/chat/controller/chat_socket_message_mapper.h"

#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/json_read.h"
#include "feature/chat/model/message_mapper.h"
#include "feature/chat/model/message_normalizers.h"
#include "feature/chat/model/unique_time_id.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Accepts a JSON integer or a text of decimal digits: 7 and "7" both give 7, while "7a", a blank
// text and a number too large for 64 bits give nothing.
std::optional<qint64> decimalInteger(const JsonValue &value)
{
    if (value.isInteger())
        return value.toInteger();
    const auto text = json::trimmedText(value);
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    // The explicit base 10 reads "010" as ten and refuses "0x10".
    const qint64 parsed = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// Entries that are not maps are skipped, and a value that is not an array gives an empty list, so
// bad attachments do not cost the whole row.
QList<ChatAttachmentPayloadDto> extractAttachmentItems(const JsonValue &value)
{
    QList<ChatAttachmentPayloadDto> items;
    if (!value.isArray())
        return items;
    for (const JsonValue &item : value.toArray())
        if (item.isMap())
            items.append(ChatAttachmentPayloadDto::fromJson(item.toMap()));
    return items;
}

// Keeps the first item for each locator. The content's own items come first and win a tie: own a,
// b and extracted b, c give a, the own b, then c. An item without a locator is dropped, since
// there is nothing to match it by.
QList<ChatAttachmentPayloadDto> mergeAttachmentItems(const QList<ChatAttachmentPayloadDto> &own,
                                                     const QList<ChatAttachmentPayloadDto> &extracted)
{
    QList<ChatAttachmentPayloadDto> result;
    QSet<QString> seen;
    for (const auto &list : {own, extracted}) {
        for (const ChatAttachmentPayloadDto &item : list) {
            const QString locator = attachmentLocator(item);
            if (locator.isEmpty() || seen.contains(locator))
                continue;
            seen.insert(locator);
            result.append(item);
        }
    }
    return result;
}

} // namespace

std::optional<JsonObject> ChatSocketMessageMapper::extractPayload(const JsonValue &data)
{
    // An array stands for its first element: [m1, m2] yields m1 and the rest is ignored. An empty
    // array stays an array and so yields nothing at the map test.
    JsonValue value = data;
    if (value.isArray() && !value.toArray().isEmpty())
        value = value.toArray().at(0);
    if (!value.isMap())
        return std::nullopt;
    const JsonObject envelope = value.toMap();
    const JsonValue inner = envelope.value(u"payload"_s);
    // Without a nested payload map the envelope itself is the message; a payload of another kind
    // simply stays in it under its key.
    if (!inner.isMap())
        return envelope;
    JsonObject flat = inner.toMap();
    static const QStringList routed{u"id"_s,
                                    u"conversationId"_s,
                                    u"createdAt"_s,
                                    u"timestamp"_s,
                                    u"kind"_s,
                                    u"type"_s,
                                    u"sender"_s,
                                    u"role"_s,
                                    u"agentType"_s,
                                    u"clientMessageId"_s,
                                    u"agentMessageId"_s,
                                    u"responseId"_s,
                                    u"agentStreamId"_s,
                                    u"agentStreamPartId"_s,
                                    u"streamRevision"_s,
                                    u"streamStartedAt"_s,
                                    u"rowKind"_s,
                                    u"durability"_s,
                                    u"phase"_s,
                                    u"agentRuntimeEpoch"_s,
                                    u"agentEventSeq"_s,
                                    u"metadata"_s};
    // The payload wins: a routing key is copied from the envelope only when the payload lacks it.
    // The test is for presence, so a key that the payload holds as null is not filled in. Envelope
    // keys outside the list are lost here, so a new field that travels on the envelope has to be
    // added to it.
    for (const QString &key : routed)
        if (!flat.contains(key) && envelope.contains(key))
            flat.insert(key, envelope.value(key));
    return flat;
}

// Tries the direct keys, then a nested conversation record, then conversation as plain text. The
// result is empty when none of them gives an id.
QString ChatSocketMessageMapper::extractConversationId(const JsonObject &data)
{
    JsonValue direct = data.value(u"conversationId"_s);
    // The second spelling is tried only when the first is absent; a first that is present but
    // blank moves on to the conversation record.
    if (json::isAbsent(direct))
        direct = data.value(u"conversation_id"_s);
    const QString id = json::textOrEmpty(direct).trimmed();
    if (!id.isEmpty())
        return id;
    const JsonValue conversation = data.value(u"conversation"_s);
    if (conversation.isMap()) {
        JsonValue nested = conversation.toMap().value(u"id"_s);
        if (json::isAbsent(nested))
            nested = conversation.toMap().value(u"_id"_s);
        return json::textOrEmpty(nested).trimmed();
    }
    return json::textOrEmpty(conversation).trimmed();
}

// Falls from the sender to the role and then to the agent type, and settles on the agent when none
// of them names the user. A sender that maps to no known value is passed over, not refused, so the
// role can still decide.
MessageSender ChatSocketMessageMapper::inferSender(const JsonObject &data)
{
    if (const auto sender = MessageSender::fromValue(json::textForm(data.value(u"sender"_s))))
        return *sender;
    if (json::textOrEmpty(data.value(u"role"_s)) == u"user"_s)
        return MessageSender::user;
    const QString agentType = json::lowerTrimmed(data.value(u"agentType"_s));
    if (agentType == u"user_text"_s || agentType.startsWith(u"user_"_s))
        return MessageSender::user;
    return MessageSender::agent;
}

// A tool notification with no kind, or with that of an ordinary assistant row, becomes a completed
// tool row; another kind it carries is kept. For other messages a blank kind counts as none.
std::optional<QString> ChatSocketMessageMapper::rowKindFromData(const JsonObject &data)
{
    const QString kind = json::textOrEmpty(data.value(u"rowKind"_s)).trimmed();
    if (MessageMapper::isToolNotifyMessage(data) &&
        (kind.isEmpty() || kind == keys::rowKindTranscriptAssistant))
        return keys::rowKindTranscriptToolCompleted;
    return kind.isEmpty() ? std::nullopt : std::optional<QString>(kind);
}

// A tool notification belongs to the transcript whatever durability it states.
std::optional<QString> ChatSocketMessageMapper::durabilityFromData(const JsonObject &data)
{
    if (MessageMapper::isToolNotifyMessage(data))
        return keys::durabilityTranscript;
    const QString durability = json::textOrEmpty(data.value(u"durability"_s)).trimmed();
    return durability.isEmpty() ? std::nullopt : std::optional<QString>(durability);
}

// Starts from the content's metadata and, for tool notifications only, adds the event type, tool
// name and call id found at the top level of the message. A key that is already there is kept,
// whatever its value.
JsonObject ChatSocketMessageMapper::metadataFromData(const JsonObject &data,
                                                     const JsonObject &contentMetadata)
{
    JsonObject metadata = contentMetadata;
    if (!MessageMapper::isToolNotifyMessage(data))
        return metadata;
    if (!metadata.contains(u"eventType"_s))
        metadata.insert(u"eventType"_s, u"tool.execution.completed"_s);
    const QString toolName = json::textOrEmpty(data.value(u"toolName"_s)).trimmed();
    if (!metadata.contains(u"toolName"_s) && !toolName.isEmpty())
        metadata.insert(u"toolName"_s, toolName);
    const QString toolCallId = json::textOrEmpty(data.value(u"toolCallId"_s)).trimmed();
    if (!metadata.contains(u"toolCallId"_s) && !toolCallId.isEmpty())
        metadata.insert(u"toolCallId"_s, toolCallId);
    return metadata;
}

std::optional<ChatDateTime> ChatSocketMessageMapper::parseDate(const JsonValue &value)
{
    if (value.isInteger())
        return ChatDateTime::fromMillisecondsSinceEpoch(value.toInteger(), false);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return ChatDateTime::parse(text);
}

std::optional<ChatDateTime> ChatSocketMessageMapper::parseOptionalDate(const JsonValue &value)
{
    if (json::isAbsent(value))
        return std::nullopt;
    if (value.isInteger())
        return ChatDateTime::fromMillisecondsSinceEpoch(value.toInteger(), false);
    const QString text = json::textOrEmpty(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The date form is tried first and the digits only when it fails, so "1700000000000" becomes a
    // count of milliseconds if parse refuses it.
    if (const auto parsed = ChatDateTime::parse(text))
        return parsed;
    bool ok = false;
    const qint64 ms = text.toLongLong(&ok, 10);
    return ok ? ChatDateTime::fromMillisecondsSinceEpoch(ms, false) : std::nullopt;
}

// Only unreadable content or an unreadable metadata map rejects the row. Other fields that are
// missing or odd end up absent, empty or at a default, so a partly filled message still shows.
std::optional<ChatMessage> ChatSocketMessageMapper::fromInbound(const JsonObject &data)
{
    auto content = MessageContent::fromAny(data.value(u"content"_s), data);
    if (!content)
        return std::nullopt;
    ChatMessage row;
    // Metadata that is not a map is ignored, while a map that fails to parse rejects the row.
    const JsonValue metadataValue = data.value(u"metadata"_s);
    if (metadataValue.isMap()) {
        auto metadata = MessageMetadata::fromJson(metadataValue.toMap());
        if (!metadata)
            return std::nullopt;
        row.metadata = *metadata;
    }
    auto id = json::textForm(data.value(u"_id"_s));
    if (!id)
        id = json::textForm(data.value(u"id"_s));
    // Two id-less rows in one millisecond must not collapse into one.
    row.id = id ? *id : u"local-"_s + uniqueTimeId();
    row.conversationId = extractConversationId(data);
    row.userId = json::textForm(data.value(u"userId"_s));
    row.sender = inferSender(data);
    row.type = MessageMapper::typeFromRowFields(data);
    row.channel = MessageChannel::fromValue(json::textForm(data.value(u"channel"_s)));
    row.status = MessageStatus::fromValue(json::textForm(data.value(u"status"_s)));
    row.trigger = MessageTrigger::fromValue(json::textForm(data.value(u"trigger"_s)));

    // Attachments can come inside the content and in a list beside it. They are merged twice, as
    // locators with the extracted ones first, and as items with the content's own first.
    MessageContent body = *content;
    const QList<ChatAttachmentPayloadDto> extracted = extractAttachmentItems(data.value(u"attachments"_s));
    QStringList locators;
    for (const ChatAttachmentPayloadDto &item : extracted)
        locators.append(attachmentLocator(item));
    locators += body.attachments;
    // The tool fields go into the content's metadata; row.metadata keeps what the message's own
    // metadata map said.
    row.content = body.copyWith(metadataFromData(data, body.metadata), dedupeAttachmentLocators(locators),
                                mergeAttachmentItems(body.attachmentItems, extracted));

    // The timestamp stands in only for an absent createdAt; one that is present but unreadable
    // leaves the row without a creation time.
    JsonValue created = data.value(u"createdAt"_s);
    if (json::isAbsent(created))
        created = data.value(u"timestamp"_s);
    row.createdAt = parseDate(created);
    row.updatedAt = parseDate(data.value(u"updatedAt"_s));
    row.phase = normalizePhase(data.value(u"phase"_s));
    row.feedback = normalizeFeedback(data.value(u"feedback"_s));
    row.clientMessageId = json::textForm(data.value(u"clientMessageId"_s));
    row.agentMessageId = json::textForm(data.value(u"agentMessageId"_s));
    row.responseId = json::textForm(data.value(u"responseId"_s));
    row.agentStreamId = json::textForm(data.value(u"agentStreamId"_s));
    row.agentStreamPartId = json::textForm(data.value(u"agentStreamPartId"_s));
    row.agentType = json::textForm(data.value(u"agentType"_s));
    row.agentRuntimeEpoch = json::textForm(data.value(u"agentRuntimeEpoch"_s));
    row.toolCallId = json::textForm(data.value(u"toolCallId"_s));
    row.toolName = json::textForm(data.value(u"toolName"_s));
    // An unreadable revision or sequence number stays absent instead of becoming 0, which could
    // pass for a real position.
    row.streamRevision = decimalInteger(data.value(u"streamRevision"_s));
    row.agentEventSeq = decimalInteger(data.value(u"agentEventSeq"_s));
    row.streamStartedAt = parseOptionalDate(data.value(u"streamStartedAt"_s));
    row.rowKind = rowKindFromData(data);
    row.durability = durabilityFromData(data);
    // Read from the raw status text, so it does not depend on what MessageStatus makes of it.
    row.isStreaming = json::lowerTrimmed(data.value(u"status"_s)) == u"streaming"_s;
    if (const JsonValue details = data.value(u"errorDetails"_s); details.isMap())
        row.errorDetails = ChatMessageErrorDetails::fromJson(details.toMap());
    return row;
}

} // namespace osvara::chat
