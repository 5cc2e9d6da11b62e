/*
 * Holds only a reference to the collections, so changes made through it show at once to whoever
 * else uses them, and the collections have to outlive it.
 */
#pragma once
// ChatApprovalStore: the pending approvals of every conversation, over the shared collections.
#include "feature/chat/runtime/chat_session_collections.h"

namespace osvara::chat {

class ChatApprovalStore {
public:
    explicit ChatApprovalStore(ChatSessionCollections &collections) : _c(collections) {}

    bool hasApprovals(const QString &conversationId) const
    {
        return _c.approvalsByConversation.contains(conversationId);
    }
    QList<PendingApproval> approvals(const QString &conversationId) const
    {
        // An unknown conversation gives an empty list; hasApprovals tells it from one that holds
        // an empty list.
        return _c.approvalsByConversation.value(conversationId);
    }
    void setApprovals(const QString &conversationId, const QList<PendingApproval> &approvals)
    {
        _c.approvalsByConversation.insert(conversationId, approvals);
    }
    void remap(const QString &oldId, const QString &newId, const QList<PendingApproval> &approvals)
    {
        // Removing comes first, so that equal ids still end with the approvals held.
        _c.approvalsByConversation.remove(oldId);
        _c.approvalsByConversation.insert(newId, approvals);
    }

private:
    ChatSessionCollections &_c;
};

} // namespace osvara::chat
