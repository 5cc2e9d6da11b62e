#pragma once
// ChatPageScaffold: the logic behind the interim chat page. It takes the controller from the
// provider when the page appears, mirrors the chat state into list models updated by id (the
// conversation list, the open conversation's rows, its pending approvals) and a status line, and
// forwards the page's actions to the controller. The QML page only binds and calls.
#include "feature/chat/scaffold/chat_controller_provider.h"
#include "feature/chat/scaffold/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class ChatPageScaffold : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(osvara::chat::ChatControllerProvider *provider READ provider WRITE setProvider NOTIFY
                   providerChanged FINAL)
    Q_PROPERTY(osvara::chat::KeyedListModel *conversations READ conversations CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::KeyedListModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::KeyedListModel *approvals READ approvals CONSTANT FINAL)
    Q_PROPERTY(bool attached READ attached NOTIFY changed FINAL)
    Q_PROPERTY(QString conversationId READ conversationId NOTIFY changed FINAL)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed FINAL)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed FINAL)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed FINAL)
    Q_PROPERTY(bool isLoadingConversations READ isLoadingConversations NOTIFY changed FINAL)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY changed FINAL)
    Q_PROPERTY(QStringList attachmentPaths READ attachmentPaths NOTIFY changed FINAL)
    Q_PROPERTY(QStringList attachmentNames READ attachmentNames NOTIFY changed FINAL)
public:
    explicit ChatPageScaffold(QObject *parent = nullptr);
    ~ChatPageScaffold() override;

    void classBegin() override {}
    void componentComplete() override;

    ChatControllerProvider *provider() const { return _provider; }
    void setProvider(ChatControllerProvider *provider);
    KeyedListModel *conversations() { return &_conversations; }
    KeyedListModel *rows() { return &_rows; }
    KeyedListModel *approvals() { return &_approvals; }

    bool attached() const { return _controller != nullptr; }
    QString conversationId() const { return _conversationId; }
    QString statusLine() const { return _statusLine; }
    bool isConnected() const { return _isConnected; }
    bool isBusy() const { return _isBusy; }
    bool isLoadingConversations() const { return _isLoadingConversations; }
    bool isUploading() const { return _uploading; }
    QStringList attachmentPaths() const { return _attachmentPaths; }
    QStringList attachmentNames() const;

    Q_INVOKABLE void newConversation();
    Q_INVOKABLE void openConversation(const QString &conversationId);
    // False when there is nothing to send; a refused send hands its text back with sendFailed.
    Q_INVOKABLE bool send(const QString &text);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void allowOnce(const QString &approvalId);
    Q_INVOKABLE void deny(const QString &approvalId);
    // Files the user picked; only local files are taken.
    Q_INVOKABLE void addAttachments(const QList<QUrl> &files);
    Q_INVOKABLE void removeAttachment(const QString &path);
    Q_INVOKABLE void saveAttachment(const QString &locator, const QString &fileName);

signals:
    void providerChanged();
    void changed();
    void sendFailed(const QString &text);

private:
    void attach();
    void detach();
    void onStateChanged();
    void sendNow(const QString &text, const QString &conversationId, bool createdHere,
                 const QStringList &paths, const QList<ChatAttachmentPayloadDto> &uploaded);

    QPointer<ChatControllerProvider> _provider;
    QPointer<ChatController> _controller;
    QMetaObject::Connection _stateConnection;
    QMetaObject::Connection _providerConnection;
    bool _completed = false;
    KeyedListModel _conversations;
    KeyedListModel _rows;
    KeyedListModel _approvals;
    QString _conversationId;
    QString _statusLine;
    bool _isConnected = false;
    bool _isBusy = false;
    bool _isLoadingConversations = false;
    bool _uploading = false;
    QStringList _attachmentPaths;
};

} // namespace osvara::chat
