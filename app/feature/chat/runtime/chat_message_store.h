#pragma once
// ChatMessageStore: the transcripts and the history bookkeeping of every conversation, over the
// shared collections.
#include "feature/chat/runtime/chat_session_collections.h"

namespace osvara::chat {

class ChatMessageStore {
public:
    explicit ChatMessageStore(ChatSessionCollections &collections) : _c(collections) {}

    bool hasMessages(const QString &conversationId) const
    {
        return _c.messagesByConversation.contains(conversationId);
    }
    SharedRows messages(const QString &conversationId) const
    {
        return _c.messagesByConversation.value(conversationId);
    }
    // Stores a transcript and marks the conversation loaded.
    void setMessages(const QString &conversationId, const SharedRows &rows);
    // Moves a conversation's transcript and history marks to a new id; marks and a paging cursor
    // the new id already has are kept.
    void remap(const QString &oldId, const QString &newId, const SharedRows &rows);

private:
    ChatSessionCollections &_c;
};

} // namespace osvara::chat
