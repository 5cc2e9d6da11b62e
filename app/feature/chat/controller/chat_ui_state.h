#pragma once
// ChatUiState: what the chat page shows, as one immutable value. The flags and texts are QML
// properties; the lists feed the controller's list models and are not properties. Lists taken from
// a ChatState share its data, so an unchanged list costs no copy and is recognised by identity.
#include "feature/chat/runtime/chat_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

struct ChatUiState {
    Q_GADGET
    QML_VALUE_TYPE(chatUiState)
    QML_UNCREATABLE("Published by the chat controller")
    Q_PROPERTY(bool active MEMBER active FINAL)
    Q_PROPERTY(bool connected MEMBER connected FINAL)
    Q_PROPERTY(bool busy MEMBER busy FINAL)
    Q_PROPERTY(QString statusLine MEMBER statusLine FINAL)
    Q_PROPERTY(QString conversationId MEMBER conversationId FINAL)
    Q_PROPERTY(bool loadingConversations MEMBER loadingConversations FINAL)
    Q_PROPERTY(bool uploading MEMBER uploading FINAL)
    Q_PROPERTY(QStringList attachmentPaths MEMBER attachmentPaths FINAL)
    Q_PROPERTY(QStringList attachmentNames MEMBER attachmentNames FINAL)
    Q_PROPERTY(bool turnActive MEMBER turnActive FINAL)
    Q_PROPERTY(bool loadingMessages MEMBER loadingMessages FINAL)
    Q_PROPERTY(bool hasActionableFailure MEMBER hasActionableFailure FINAL)
    Q_PROPERTY(bool hasMessages MEMBER hasMessages FINAL)
    Q_PROPERTY(QString activityLabel MEMBER activityLabel FINAL)
public:
    // False until a controller publishes, and again once its user scope has ended: nothing is sent.
    bool active = false;
    bool connected = false;
    // The assistant works, thinks or types in the open conversation (the stop button shows).
    bool busy = false;
    // Connection, upload or activity in words; empty when there is nothing to say.
    QString statusLine;
    // The open conversation's id; empty for a new chat.
    QString conversationId;
    bool loadingConversations = false;
    bool uploading = false;
    // The files picked for the next message, and their names in the same order.
    QStringList attachmentPaths;
    QStringList attachmentNames;
    // The assistant works on the open conversation (busy, or the conversation is among the busy ones).
    bool turnActive = false;
    // The open conversation's history is loading.
    bool loadingMessages = false;
    // A turn of the open conversation failed for lack of credits and has not been recovered.
    bool hasActionableFailure = false;
    // The open conversation holds rows.
    bool hasMessages = false;
    // The runtime's trimmed activity label; empty when it gives none.
    QString activityLabel;

    // The open conversation's transcript, and its activity rows (where a streamed answer grows).
    SharedRows messages;
    QList<ChatMessage> activityMessages;
    QList<Conversation> conversations;
    QList<ConversationFolder> folders;
    QStringList busyConversationIds;
    QList<PendingApproval> approvals;

    // The page's view of a chat state and the composer's draft.
    static ChatUiState of(const ChatState &state, bool uploading, const QStringList &attachmentPaths);
    // The flags and texts alone, for QML: a copy QML reads lives until its script engine collects
    // it, and with the lists it would keep every replaced transcript and streamed revision alive.
    ChatUiState withoutLists() const;

    bool operator==(const ChatUiState &) const = default;
};

} // namespace osvara::chat
