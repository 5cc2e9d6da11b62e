#pragma once
// ChatComposerController: the composer's send sequence and its draft of attachments. A send from
// a new chat gives it a local id and a list entry first, uploads the picked files, sends, moves the
// list entry onto the server's id and reloads the list; a refused send takes the local entry away
// and hands its text (and files) back.
#include "feature/chat/controller/chat_message_coordinator.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace osvara::chat {

class AttachmentPreviewCoordinator;
class ChatController;

class ChatComposerController : public QObject {
    Q_OBJECT
public:
    // The controller it sends through; the previews learn which local files the user picked.
    ChatComposerController(ChatController &controller, AttachmentPreviewCoordinator &previews,
                           QObject *parent = nullptr);

    bool isUploading() const { return _uploading; }
    const QStringList &attachmentPaths() const { return _attachmentPaths; }

    // False when there is nothing to send or an upload is under way.
    bool send(const QString &text);
    void addAttachments(const QList<QUrl> &files);
    void removeAttachment(const QString &path);

signals:
    void changed();
    void sendFailed(const QString &text);

private:
    void sendNow(const QString &text, const QString &conversationId, bool createdHere,
                 const QStringList &paths, const QList<ChatAttachmentPayloadDto> &uploaded);

    ChatController &_controller;
    AttachmentPreviewCoordinator &_previews;
    bool _uploading = false;
    QStringList _attachmentPaths;
};

} // namespace osvara::chat
