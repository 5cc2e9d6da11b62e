#pragma once
// ChatState: the one immutable value the chat publishes. It mirrors the open conversation's
// rows, approvals and status, plus what does not depend on the open conversation. Every change
// builds a new value with copyWith; nothing changes a published value.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/conversation.h"
#include "feature/chat/model/conversation_folder.h"
#include "feature/chat/runtime/activity_icon.h"
#include "feature/chat/runtime/chat_actionable_failure.h"
#include "feature/chat/runtime/chat_conversation_status.h"
#include "feature/chat/runtime/fixed_list.h"
#include "feature/chat/runtime/nullable_patch.h"
#include "feature/chat/runtime/pending_approval.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::chat {

class ChatState {
public:
    // Every argument is optional: absent keeps the value. Lists and flags cannot be cleared
    // (pass an empty list to empty one); the nullable texts and the icon are three-way.
    struct Changes {
        std::optional<SharedRows> messages;
        std::optional<QList<ChatMessage>> activityMessages;
        NullablePatch<QString> conversationId;
        std::optional<bool> isTyping;
        std::optional<bool> isConnected;
        NullablePatch<QString> typingMessage;
        std::optional<bool> isLoadingMessages;
        std::optional<bool> isReconnecting;
        std::optional<bool> isAgentProcessing;
        std::optional<bool> isThinking;
        NullablePatch<QString> activityLabel;
        NullablePatch<ActivityIcon> activityIcon;
        std::optional<QList<PendingApproval>> pendingApprovals;
        std::optional<QList<Conversation>> conversations;
        std::optional<QList<ConversationFolder>> folders;
        std::optional<QStringList> processingConversationIds;
        std::optional<bool> isLoadingConversations;
        NullablePatch<ChatActionableFailure> actionableFailure;
    };

    // A first state: nothing open, every flag off except the two connection flags given.
    static ChatState initial(bool isConnected, bool isReconnecting);

    ChatState copyWith(const Changes &changes) const;

    // Read-only copies of the lists; each call hands out a new one. The transcript's copy shares
    // its rows: changing the copy leaves the state as it is.
    SharedRows getMessages() const { return _messages; }
    FixedList<ChatMessage> activityMessages() const { return FixedList<ChatMessage>(_activityMessages); }
    FixedList<PendingApproval> pendingApprovals() const
    {
        return FixedList<PendingApproval>(_pendingApprovals);
    }
    FixedList<Conversation> conversations() const { return FixedList<Conversation>(_conversations); }
    FixedList<ConversationFolder> folders() const { return FixedList<ConversationFolder>(_folders); }
    FixedList<QString> processingConversationIds() const
    {
        return FixedList<QString>(_processingConversationIds);
    }

    const std::optional<QString> &conversationId() const { return _conversationId; }
    bool isTyping() const { return _isTyping; }
    bool isConnected() const { return _isConnected; }
    const std::optional<QString> &typingMessage() const { return _typingMessage; }
    bool isLoadingMessages() const { return _isLoadingMessages; }
    bool isReconnecting() const { return _isReconnecting; }
    bool isAgentProcessing() const { return _isAgentProcessing; }
    bool isThinking() const { return _isThinking; }
    const std::optional<QString> &activityLabel() const { return _activityLabel; }
    const std::optional<ActivityIcon> &activityIcon() const { return _activityIcon; }
    bool isLoadingConversations() const { return _isLoadingConversations; }
    // The open conversation's latest low-credit failure that has not been recovered.
    const std::optional<ChatActionableFailure> &actionableFailure() const { return _actionableFailure; }

    // The six status fields as one value.
    ChatConversationStatus status() const;

    bool operator==(const ChatState &) const = default;

private:
    SharedRows _messages;
    QList<ChatMessage> _activityMessages;
    std::optional<QString> _conversationId;
    bool _isTyping = false;
    bool _isConnected = false;
    std::optional<QString> _typingMessage;
    bool _isLoadingMessages = false;
    bool _isReconnecting = false;
    bool _isAgentProcessing = false;
    bool _isThinking = false;
    std::optional<QString> _activityLabel;
    std::optional<ActivityIcon> _activityIcon;
    QList<PendingApproval> _pendingApprovals;
    QList<Conversation> _conversations;
    QList<ConversationFolder> _folders;
    QStringList _processingConversationIds;
    bool _isLoadingConversations = false;
    std::optional<ChatActionableFailure> _actionableFailure;
};

} // namespace osvara::chat
