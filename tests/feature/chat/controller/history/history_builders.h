/*
 * Builds model objects for the history tests from plain C strings, setting only the fields a test
 * names, and converts Qt times into the model's time type.
 */
#pragma once
// Small builders of conversations and folders for the history's tests.
#include "feature/chat/model/conversation.h"
#include "feature/chat/model/conversation_folder.h"

#include <QDateTime>

namespace osvara::test {

// A null argument leaves its field as the model creates it, while "" assigns an empty string.
// Tests rely on this to tell a missing id or name from a blank one.
inline chat::Conversation conversation(const char *id, const char *name = nullptr,
                                       const char *folder = nullptr, const char *first = nullptr,
                                       const char *last = nullptr)
{
    chat::Conversation c;
    if (id)
        c.id = QString::fromUtf8(id);
    if (name)
        c.conversationName = QString::fromUtf8(name);
    if (folder)
        c.folderId = QString::fromUtf8(folder);
    if (first)
        c.firstMessage = QString::fromUtf8(first);
    if (last)
        c.lastMessage = QString::fromUtf8(last);
    return c;
}

inline chat::ConversationFolder folder(const char *id, const char *name = nullptr)
{
    chat::ConversationFolder f;
    if (id)
        f.id = QString::fromUtf8(id);
    if (name)
        f.name = QString::fromUtf8(name);
    return f;
}

// The conversion result is dereferenced directly, so pass a valid time.
inline chat::ChatDateTime localTime(const QDateTime &at)
{
    return *chat::ChatDateTime::fromMillisecondsSinceEpoch(at.toMSecsSinceEpoch(), false);
}

} // namespace osvara::test
