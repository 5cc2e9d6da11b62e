/*
 * Runs one send from the composer's draft: pick or create the conversation id, show the list
 * entry, upload the files, send, then settle the entry by the reply. The draft paths are emptied
 * at the start and put back if the upload fails. While _uploading is set a second send is refused,
 * which keeps two uploads from sharing the draft. Replies come back asynchronously, so they check
 * that the controller is not disposed before they change the list.
 */
#include "feature/chat/controller/chat_composer_controller.h"

#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/chat_controller.h"

#include <QFileInfo>
#include <QPointer>

namespace osvara::chat {

ChatComposerController::ChatComposerController(ChatController &controller,
                                               AttachmentPreviewCoordinator &previews, QObject *parent)
    : QObject(parent), _controller(controller), _previews(previews)
{}

bool ChatComposerController::send(const QString &text)
{
    // Blank text alone is refused, but blank text with a file goes out. True means the send has
    // started; a later failure arrives through sendFailed.
    if (_uploading || (text.trimmed().isEmpty() && _attachmentPaths.isEmpty()))
        return false;
    // A new chat gets a local id and a list entry before the request.
    const bool createdHere = _controller.isNewConversation();
    // createdHere is read before the id is made, because creating the id also opens the new chat.
    // It then travels with the send, so a failure removes only an entry this send made.
    const QString id = createdHere ? _controller.createConversationId()
                                   : _controller.state().conversationId().value_or(QString()).trimmed();
    _controller.optimisticUpsertConversation(id, text.trimmed());
    // Copied before the draft is emptied: the upload callback needs the list to order the payloads
    // and to restore the draft.
    const QStringList paths = _attachmentPaths;
    _attachmentPaths.clear();
    if (paths.isEmpty()) {
        emit changed();
        sendNow(text, id, createdHere, {}, {});
        return true;
    }
    // Set before changed() goes out, so listeners already see isUploading() as true.
    _uploading = true;
    emit changed();
    QPointer<ChatComposerController> self(this);
    _controller.uploadAttachmentPaths(paths, {}, [](const QString &, double) {})
        .onFinished(this,
                    [self, text, id, createdHere, paths](
                        const core::Expected<ChatMessageCoordinator::UploadedAttachments, UploadFailure> &r) {
                        self->_uploading = false;
                        if (self->_controller.isDisposed()) {
                            emit self->changed();
                            return; // the user scope ended meanwhile
                        }
                        if (!r) {
                            if (createdHere)
                                self->_controller.removeConversationById(id);
                            self->_attachmentPaths = paths;
                            emit self->changed();
                            emit self->sendFailed(text);
                            return;
                        }
                        QList<ChatAttachmentPayloadDto> uploaded;
                        // Walking the picked paths keeps the payloads in the order the user chose;
                        // a path without an upload result is passed over.
                        for (const QString &p : paths)
                            if (r.value().contains(p))
                                uploaded << r.value().value(p);
                        emit self->changed();
                        self->sendNow(text, id, createdHere, paths, uploaded);
                    });
    return true;
}

void ChatComposerController::sendNow(const QString &text, const QString &conversationId, bool createdHere,
                                     const QStringList &paths,
                                     const QList<ChatAttachmentPayloadDto> &uploaded)
{
    QPointer<ChatComposerController> self(this);
    _controller.sendMessage(text, conversationId, {}, paths, uploaded)
        .onFinished(this, [self, text, conversationId, createdHere](const SendMessageResult &result) {
            if (self->_controller.isDisposed())
                return;
            if (!result.ok) {
                if (createdHere)
                    self->_controller.removeConversationById(conversationId);
                emit self->sendFailed(text);
                return;
            }
            // Local "chat-1a2b3c4d" answered with "c9" moves the entry to "c9". A blank or equal
            // id leaves it where it is.
            const QString server = result.conversationId.value_or(QString()).trimmed();
            if (!server.isEmpty() && server != conversationId)
                self->_controller.remapConversationListId(conversationId, server);
            self->_controller.loadConversations();
        });
}

void ChatComposerController::addAttachments(const QList<QUrl> &files)
{
    // Collected over the whole batch, so adding five files emits changed() once and adding none
    // stays silent.
    bool added = false;
    for (const QUrl &url : files) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Drops paths already in the draft, folders and files that do not exist.
        if (_attachmentPaths.contains(path) || !QFileInfo(path).isFile())
            continue;
        // A file the user picked here may be previewed from disk.
        _previews.allowLocalFile(path);
        _attachmentPaths << path;
        added = true;
    }
    if (added)
        emit changed();
}

void ChatComposerController::removeAttachment(const QString &path)
{
    if (_attachmentPaths.removeAll(path) > 0)
        emit changed();
}

} // namespace osvara::chat
