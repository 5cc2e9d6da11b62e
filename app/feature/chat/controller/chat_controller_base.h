#pragma once
// ChatControllerBase: what the chat views see of the chat. It holds the published ChatUiState and
// the list models fed from it, and offers the page's actions. The application's ChatController
// and the tests' fake derive from it; pages take one as a required property.
#include "feature/chat/controller/chat_approval_list_model.h"
#include "feature/chat/controller/chat_conversation_list_model.h"
#include "feature/chat/controller/chat_timeline_model.h"
#include "feature/chat/controller/chat_ui_state.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class ChatControllerBase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the user scope")
    Q_PROPERTY(osvara::chat::ChatUiState state READ uiState NOTIFY uiStateChanged FINAL)
    Q_PROPERTY(osvara::chat::ChatTimelineModel *timeline READ timeline CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ChatConversationListModel *conversations READ conversationList CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ChatApprovalListModel *approvals READ approvalList CONSTANT FINAL)
public:
    explicit ChatControllerBase(QObject *parent = nullptr);
    ~ChatControllerBase() override;

    const ChatUiState &uiState() const { return _uiState; }
    ChatTimelineModel *timeline() { return &_timeline; }
    ChatConversationListModel *conversationList() { return &_conversations; }
    ChatApprovalListModel *approvalList() { return &_approvals; }

    // The page appeared: the conversation list loads (the stored one at once, the server's after).
    Q_INVOKABLE virtual void viewOpened() = 0;
    Q_INVOKABLE virtual void newConversation() = 0;
    Q_INVOKABLE virtual void openConversation(const QString &conversationId) = 0;
    // False when there is nothing to send or sending is not possible now; a send refused later
    // hands its text back with sendFailed.
    Q_INVOKABLE virtual bool send(const QString &text) = 0;
    Q_INVOKABLE virtual void stop() = 0;
    Q_INVOKABLE virtual void allowOnce(const QString &approvalId) = 0;
    Q_INVOKABLE virtual void deny(const QString &approvalId) = 0;
    // Files the user picked for the next message; only local files that exist are taken.
    Q_INVOKABLE virtual void addAttachments(const QList<QUrl> &files) = 0;
    Q_INVOKABLE virtual void removeAttachment(const QString &path) = 0;
    Q_INVOKABLE virtual void saveAttachment(const QString &locator, const QString &fileName) = 0;

signals:
    void uiStateChanged();
    void sendFailed(const QString &text);

protected:
    // Equal to the current state: nothing. Else the models follow the lists that changed (lists
    // shared with the current state are skipped), the state is replaced, and uiStateChanged is
    // emitted once.
    void setUiState(ChatUiState next);

private:
    ChatUiState _uiState;
    ChatTimelineModel _timeline;
    ChatConversationListModel _conversations;
    ChatApprovalListModel _approvals;
};

} // namespace osvara::chat
