/*
 * Turns a chat message into the client's JSON form and builds changed copies of it. The orNull
 * overloads convert a member by its declared type, so toJson names each key once and leaves the
 * choice of text, number, object or null to overload resolution. copyWith starts from a full copy
 * and lays over it the changes that are present. Neither method alters the message it is called
 * on.
 */
#include "feature/chat/model/chat_message.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// The branches are chosen at compile time, so a type needs only the member its own branch calls. A
// type with jsonValue() goes through that, and whatever is left must offer toJson() or the call
// won't compile.
template <typename T> core::JsonValue orNull(const std::optional<T> &v)
{
    if (!v)
        return core::JsonValue(nullptr);
    if constexpr (std::is_same_v<T, ChatDateTime>)
        return core::JsonValue(v->toIso8601());
    else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, qint64>)
        return core::JsonValue(*v);
    else if constexpr (requires { v->jsonValue(); })
        return core::JsonValue(v->jsonValue());
    else
        return core::JsonValue(v->toJson());
}

core::JsonValue orNull(const OptionalText &v)
{
    // A present but empty text stays an empty text here; only an absent one becomes null.
    return v ? core::JsonValue(*v) : core::JsonValue(nullptr);
}

template <typename T> core::JsonValue orNull(const SharedOptional<T> &v)
{
    return v ? core::JsonValue(v->toJson()) : core::JsonValue(nullptr);
}

} // namespace

core::JsonObject ChatMessage::toJson() const
{
    core::JsonObject out;
    out.insert(u"_id"_s, id);
    out.insert(u"conversationId"_s, orNull(conversationId));
    out.insert(u"userId"_s, orNull(userId));
    // The sender, content and streaming flag aren't optional, so they bypass orNull and can't come
    // out as null.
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

// Presence decides, not the value: isStreaming holding false is a present change and turns
// streaming off. An absent change keeps the old value, so this method can replace an optional
// field but can't empty one.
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
    // The target is a plain value rather than an optional, hence the dereference, which the test
    // above makes valid. The same goes for isStreaming.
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
