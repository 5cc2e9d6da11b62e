#include "feature/chat/model/chat_message.h"

#include "feature/chat/model/json_read.h"
#include "feature/chat/model/message_mapper.h"
#include "feature/chat/model/message_normalizers.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Absent for absent or null; otherwise a readable date text, or a format error.
ParseResult<std::optional<ChatDateTime>> strictDate(const JsonObject &row, const QString &key)
{
    const JsonValue v = row.value(key);
    if (json::isAbsent(v))
        return std::optional<ChatDateTime>();
    if (!v.isString())
        return formatError(u"\""_s + key + u"\" is not a text"_s);
    const auto date = ChatDateTime::parse(v.toString());
    if (!date)
        return formatError(u"\""_s + key + u"\" is not a date"_s);
    return std::optional<ChatDateTime>(date);
}

// The protocol date rule: a number is milliseconds since 1970 turned into local time (beyond
// the range fails); anything else is read as a date text, unreadable giving nothing.
ParseResult<std::optional<ChatDateTime>> protocolDate(const JsonValue &v)
{
    if (json::isAbsent(v))
        return std::optional<ChatDateTime>();
    if (v.isInteger() || v.isDouble()) {
        const double ms = v.isInteger() ? double(v.toInteger()) : std::trunc(v.toDouble());
        if (!(std::abs(ms) <= double(ChatDateTime::maxMillisecondsSinceEpoch)))
            return formatError(u"\"streamStartedAt\" is beyond the date range"_s);
        const qint64 whole = v.isInteger() ? v.toInteger() : qint64(ms);
        return std::optional<ChatDateTime>(ChatDateTime::fromMillisecondsSinceEpoch(whole, false));
    }
    const auto text = json::textForm(v);
    return std::optional<ChatDateTime>(text ? ChatDateTime::parse(*text) : std::nullopt);
}

std::optional<qint64> integerTextOf(const JsonValue &v)
{
    const auto text = json::textForm(v);
    return text ? json::parseIntegerText(*text) : std::nullopt;
}

template <typename T> JsonValue orNull(const std::optional<T> &v)
{
    if (!v)
        return JsonValue(nullptr);
    if constexpr (std::is_same_v<T, ChatDateTime>)
        return JsonValue(v->toIso8601());
    else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, qint64>)
        return JsonValue(*v);
    else if constexpr (requires { v->jsonValue(); })
        return JsonValue(v->jsonValue());
    else
        return JsonValue(v->toJson());
}

#define OSVARA_TRY(var, expr)                                                                                \
    auto var = (expr);                                                                                       \
    if (!var)                                                                                                \
        return core::unexpected(var.error());

} // namespace

ParseResult<ChatMessage> ChatMessage::fromJson(const JsonObject &row)
{
    ChatMessage m;
    const bool event = MessageMapper::isTimelineEvent(row);
    m.id = MessageMapper::messageIdFromJson(row);
    m.conversationId = MessageMapper::conversationIdFromJson(row);
    OSVARA_TRY(userId, json::strictText(row, u"userId"_s));
    m.userId = *userId;
    m.sender = event ? MessageSender(MessageSender::agent) : MessageMapper::senderFromJson(row);
    m.type = MessageMapper::typeFromJson(row);
    OSVARA_TRY(channel, json::strictText(row, u"channel"_s));
    m.channel = MessageChannel::fromValue(*channel);
    OSVARA_TRY(content, MessageMapper::contentFromJson(row));
    m.content = *content;
    OSVARA_TRY(status, json::strictText(row, u"status"_s));
    m.status = MessageStatus::fromValue(*status);
    if (!m.status && event)
        m.status = MessageStatus::delivered;
    m.trigger = MessageMapper::triggerFromJson(row);
    OSVARA_TRY(whatsappMessageId, json::strictText(row, u"whatsappMessageId"_s));
    m.whatsappMessageId = *whatsappMessageId;
    const JsonValue metadata = row.value(u"metadata"_s);
    if (!json::isAbsent(metadata)) {
        if (!metadata.isMap())
            return formatError(u"\"metadata\" is not an object"_s);
        OSVARA_TRY(parsed, MessageMetadata::fromJson(metadata.toMap()));
        m.metadata = *parsed;
    }
    OSVARA_TRY(createdAt, strictDate(row, u"createdAt"_s));
    m.createdAt = *createdAt;
    OSVARA_TRY(updatedAt, strictDate(row, u"updatedAt"_s));
    m.updatedAt = *updatedAt;
    m.phase = normalizePhase(row.value(u"phase"_s));
    m.feedback = normalizeFeedback(row.value(u"feedback"_s));
    m.clientMessageId = json::textForm(row.value(u"clientMessageId"_s));
    m.agentMessageId = json::textForm(row.value(u"agentMessageId"_s));
    m.responseId = json::textForm(row.value(u"responseId"_s));
    m.agentStreamId = json::textForm(row.value(u"agentStreamId"_s));
    m.agentStreamPartId = json::textForm(row.value(u"agentStreamPartId"_s));
    m.agentRuntimeEpoch = json::textForm(row.value(u"agentRuntimeEpoch"_s));
    m.agentType = json::textForm(row.value(u"agentType"_s));
    m.streamRevision = integerTextOf(row.value(u"streamRevision"_s));
    m.streamInsertionOrder = integerTextOf(row.value(u"streamInsertionOrder"_s));
    m.agentEventSeq = integerTextOf(row.value(u"agentEventSeq"_s));
    OSVARA_TRY(streamStartedAt, protocolDate(row.value(u"streamStartedAt"_s)));
    m.streamStartedAt = *streamStartedAt;
    m.toolCallId = MessageMapper::toolCallIdFromJson(row);
    m.toolName = MessageMapper::toolNameFromJson(row);
    m.rowKind = MessageMapper::rowKindFromJson(row);
    m.durability = MessageMapper::durabilityFromJson(row);
    m.isStreaming =
        row.value(u"isStreaming"_s).isTrue() || json::lowerTrimmed(row.value(u"status"_s)) == u"streaming"_s;
    OSVARA_TRY(version, json::strictInteger(row, u"__v"_s));
    m.documentVersion = *version;
    if (const JsonValue details = row.value(u"errorDetails"_s); details.isMap())
        m.errorDetails = ChatMessageErrorDetails::fromJson(details.toMap());
    return m;
}

JsonObject ChatMessage::toJson() const
{
    JsonObject out;
    out.insert(u"_id"_s, id);
    out.insert(u"conversationId"_s, orNull(conversationId));
    out.insert(u"userId"_s, orNull(userId));
    out.insert(u"sender"_s, sender.jsonValue());
    out.insert(u"type"_s, orNull(type));
    out.insert(u"agentType"_s, orNull(agentType));
    out.insert(u"channel"_s, orNull(channel));
    out.insert(u"content"_s, content.toJson());
    out.insert(u"status"_s, orNull(status));
    out.insert(u"trigger"_s, orNull(trigger));
    out.insert(u"whatsappMessageId"_s, orNull(whatsappMessageId));
    out.insert(u"metadata"_s, orNull(metadata));
    out.insert(u"createdAt"_s, orNull(createdAt));
    out.insert(u"updatedAt"_s, orNull(updatedAt));
    out.insert(u"phase"_s, orNull(phase));
    out.insert(u"feedback"_s, orNull(feedback));
    out.insert(u"clientMessageId"_s, orNull(clientMessageId));
    out.insert(u"agentMessageId"_s, orNull(agentMessageId));
    out.insert(u"responseId"_s, orNull(responseId));
    out.insert(u"agentStreamId"_s, orNull(agentStreamId));
    out.insert(u"agentStreamPartId"_s, orNull(agentStreamPartId));
    out.insert(u"streamRevision"_s, orNull(streamRevision));
    out.insert(u"streamStartedAt"_s, orNull(streamStartedAt));
    out.insert(u"streamInsertionOrder"_s, orNull(streamInsertionOrder));
    out.insert(u"agentRuntimeEpoch"_s, orNull(agentRuntimeEpoch));
    out.insert(u"agentEventSeq"_s, orNull(agentEventSeq));
    out.insert(u"toolCallId"_s, orNull(toolCallId));
    out.insert(u"toolName"_s, orNull(toolName));
    out.insert(u"rowKind"_s, orNull(rowKind));
    out.insert(u"durability"_s, orNull(durability));
    out.insert(u"isStreaming"_s, isStreaming);
    out.insert(u"__v"_s, orNull(documentVersion));
    out.insert(u"errorDetails"_s, orNull(errorDetails));
    return out;
}

ChatMessage ChatMessage::copyWith(const Changes &c) const
{
    ChatMessage next = *this;
    if (c.agentEventSeq)
        next.agentEventSeq = c.agentEventSeq;
    if (c.agentMessageId)
        next.agentMessageId = c.agentMessageId;
    if (c.agentRuntimeEpoch)
        next.agentRuntimeEpoch = c.agentRuntimeEpoch;
    if (c.clientMessageId)
        next.clientMessageId = c.clientMessageId;
    if (c.content)
        next.content = *c.content;
    if (c.conversationId)
        next.conversationId = c.conversationId;
    if (c.createdAt)
        next.createdAt = c.createdAt;
    if (c.durability)
        next.durability = c.durability;
    if (c.isStreaming)
        next.isStreaming = *c.isStreaming;
    if (c.rowKind)
        next.rowKind = c.rowKind;
    if (c.status)
        next.status = c.status;
    if (c.streamInsertionOrder)
        next.streamInsertionOrder = c.streamInsertionOrder;
    return next;
}

} // namespace osvara::chat
