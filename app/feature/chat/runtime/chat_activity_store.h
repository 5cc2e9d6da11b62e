#pragma once
// ChatActivityStore: the activity rows and statuses of every conversation, over the shared
// collections.
#include "feature/chat/runtime/chat_session_collections.h"

namespace osvara::chat {

class ChatActivityStore {
public:
    explicit ChatActivityStore(ChatSessionCollections &collections) : _c(collections) {}

    bool hasActivity(const QString &conversationId) const
    {
        return _c.activityByConversation.contains(conversationId);
    }
    QList<ChatMessage> activity(const QString &conversationId) const
    {
        return _c.activityByConversation.value(conversationId);
    }
    void setActivity(const QString &conversationId, const QList<ChatMessage> &rows)
    {
        _c.activityByConversation.insert(conversationId, rows);
    }
    bool hasStatus(const QString &conversationId) const
    {
        return _c.statusByConversation.contains(conversationId);
    }
    // The held status, or the default one.
    ChatConversationStatus status(const QString &conversationId) const
    {
        return _c.statusByConversation.value(conversationId);
    }
    void setStatus(const QString &conversationId, const ChatConversationStatus &status)
    {
        _c.statusByConversation.insert(conversationId, status);
    }
    // The activity rows go under the new id; the status moves only when one is held and the new
    // id's own status is not to be kept.
    void remap(const QString &oldId, const QString &newId, const QList<ChatMessage> &rows,
               bool keepTargetStatus)
    {
        _c.activityByConversation.remove(oldId);
        _c.activityByConversation.insert(newId, rows);
        const std::optional<ChatConversationStatus> moved =
            _c.statusByConversation.contains(oldId)
                ? std::optional<ChatConversationStatus>(_c.statusByConversation.take(oldId))
                : std::nullopt;
        if (moved && !keepTargetStatus)
            _c.statusByConversation.insert(newId, *moved);
    }

private:
    ChatSessionCollections &_c;
};

} // namespace osvara::chat
