/*
 * Fills a chat message through chained setters that each return the same builder, then hands it
 * out as a plain message by conversion or through its member m. Fields a test does not set keep
 * the message's defaults.
 */
#pragma once
// Small builders of chat rows for the runtime's tests.
#include "feature/chat/model/chat_message.h"

#include <QString>

namespace osvara::chat::test {

// Counts seconds from a fixed base and scales them to microseconds: at(1) holds
// 1'760'000'001'000'000. Small numbers therefore give distinct times a whole second apart.
inline ChatDateTime at(qint64 seconds)
{
    return ChatDateTime{(1'760'000'000 + seconds) * 1'000'000, true};
}

struct Row {
    ChatMessage m;
    explicit Row(const QString &id) { m.id = id; }
    Row &conversation(const QString &c)
    {
        m.conversationId = c;
        return *this;
    }
    Row &user()
    {
        m.sender = MessageSender::user;
        return *this;
    }
    Row &text(const QString &t)
    {
        m.content.text = t;
        return *this;
    }
    Row &time(qint64 seconds)
    {
        m.createdAt = at(seconds);
        return *this;
    }
    Row &part(const QString &p)
    {
        m.agentStreamPartId = p;
        return *this;
    }
    Row &revision(qint64 r)
    {
        m.streamRevision = r;
        return *this;
    }
    // Sets both values together, since a sequence number orders rows only within its epoch.
    Row &epoch(const QString &e, qint64 seq)
    {
        m.agentRuntimeEpoch = e;
        m.agentEventSeq = seq;
        return *this;
    }
    Row &insertion(qint64 o)
    {
        m.streamInsertionOrder = o;
        return *this;
    }
    Row &kind(const QString &k)
    {
        m.rowKind = k;
        return *this;
    }
    Row &durability(const QString &d)
    {
        m.durability = d;
        return *this;
    }
    Row &phase(const QString &p)
    {
        m.phase = p;
        return *this;
    }
    Row &clientId(const QString &c)
    {
        m.clientMessageId = c;
        return *this;
    }
    Row &agentMessage(const QString &a)
    {
        m.agentMessageId = a;
        return *this;
    }
    Row &toolCall(const QString &c)
    {
        m.toolCallId = c;
        return *this;
    }
    Row &type(MessageType t)
    {
        m.type = t;
        return *this;
    }
    Row &streaming()
    {
        m.isStreaming = true;
        return *this;
    }
    Row &meta(const QString &key, const osvara::core::JsonValue &value)
    {
        m.content.metadata.insert(key, value);
        return *this;
    }
    // Not explicit, so a Row can be appended straight to a list of messages. It returns a copy,
    // and later setters leave that copy alone.
    operator ChatMessage() const { return m; }
};

// Keeps the order and any repeated ids, so comparing two results checks order and duplicates too.
inline QStringList idsOf(const QList<ChatMessage> &rows)
{
    QStringList ids;
    for (const ChatMessage &row : rows)
        ids.append(row.id);
    return ids;
}

} // namespace osvara::chat::test
