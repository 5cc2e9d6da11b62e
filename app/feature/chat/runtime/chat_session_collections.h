#pragma once
// ChatSessionCollections: the per-conversation maps and sets that the chat controller creates
// once and shares by reference with its stores and coordinators. Keys are trimmed conversation
// ids; the empty id is never a key.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/chat_conversation_status.h"
#include "feature/chat/runtime/pending_approval.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace osvara::chat {

struct ChatSessionCollections {
    QHash<QString, SharedRows> messagesByConversation;
    QSet<QString> historyLoadedConversations;
    QSet<QString> historyLoadingConversations;
    QSet<QString> historyExhaustedConversations;
    QHash<QString, std::optional<QString>> olderHistoryCursors;
    QHash<QString, QList<ChatMessage>> activityByConversation;
    QHash<QString, ChatConversationStatus> statusByConversation;
    QHash<QString, QList<PendingApproval>> approvalsByConversation;
};

} // namespace osvara::chat
