/*
 * Turns the composer's requests into calls on the chat controller and fits their arguments to the
 * controller's wider signatures. Sending, stopping, reloading the list and the busy and tips
 * queries check isDisposed first and answer with an idle value, since the composer may still ask
 * once the controller has been disposed. The id and list-entry calls go straight through without
 * that check. An upload takes the controller's upload path, while the upload service held here is
 * asked for its constraints.
 */
#include "feature/chat/controller/chat_composer_bridge.h"

#include "feature/chat/controller/chat_controller.h"

namespace osvara::chat {

ChatComposerBridge::ChatComposerBridge(ChatController &controller, ChatUploadService *uploads)
    : _controller(controller), _uploads(uploads)
{}

std::optional<QString> ChatComposerBridge::conversationId() const
{
    return _controller.state().conversationId();
}

bool ChatComposerBridge::isAgentProcessing() const
{
    return !_controller.isDisposed() && _controller.state().isAgentProcessing();
}

bool ChatComposerBridge::holdsLessonTips() const
{
    // True while an approval waits for an answer or a failure can be acted on; after dispose
    // neither counts.
    if (_controller.isDisposed())
        return false;
    return !_controller.state().pendingApprovals().isEmpty() ||
           _controller.state().actionableFailure().has_value();
}

bool ChatComposerBridge::isNewConversation() const
{
    return _controller.isNewConversation();
}

QString ChatComposerBridge::createConversationId()
{
    return _controller.createConversationId();
}

void ChatComposerBridge::optimisticUpsertConversation(const QString &conversationId, const QString &text)
{
    _controller.optimisticUpsertConversation(conversationId, text);
}

core::Future<SendMessageResult>
ChatComposerBridge::sendMessage(const QString &text, const QString &conversationId,
                                const core::JsonObject &metadata, const QStringList &attachmentPaths,
                                const QList<ChatAttachmentPayloadDto> &inboundAttachments)
{
    if (_controller.isDisposed())
        return core::Future<SendMessageResult>::ready(SendMessageResult{});
    // The controller tells a missing id from a given one by the optional, so an empty string has
    // to become nullopt here.
    return _controller.sendMessage(
        text, conversationId.isEmpty() ? std::nullopt : std::optional<QString>(conversationId), metadata,
        attachmentPaths, inboundAttachments);
}

void ChatComposerBridge::removeConversationById(const QString &conversationId)
{
    _controller.removeConversationById(conversationId);
}

void ChatComposerBridge::remapConversationListId(const QString &oldId, const QString &newId)
{
    _controller.remapConversationListId(oldId, newId);
}

void ChatComposerBridge::loadConversations()
{
    // Takes the reload path, not the controller's own loadConversations, which asks the
    // coordinator for an ordinary load.
    if (!_controller.isDisposed())
        _controller.reloadConversations();
}

core::Future<bool> ChatComposerBridge::stopAgent()
{
    if (_controller.isDisposed())
        return core::Future<bool>::ready(false);
    return _controller.stopAgent();
}

core::Future<ComposerUploader::Result>
ChatComposerBridge::upload(const QString &path, std::shared_ptr<core::CancelToken> cancelToken,
                           ChatUploadService::Progress progress, ChatUploadService::StateReport stage,
                           const std::optional<QString> &resumeMultipartUploadId)
{
    // The controller takes its tokens and resume ids keyed by path. For "/a/b.png" with resume id
    // "m1" the map is {"/a/b.png": "m1"}; a missing or empty id leaves it empty.
    QHash<QString, QString> resume;
    if (resumeMultipartUploadId && !resumeMultipartUploadId->isEmpty())
        resume.insert(path, *resumeMultipartUploadId);
    return _controller.uploadAttachmentPaths({path}, {{path, std::move(cancelToken)}}, std::move(progress),
                                             std::move(stage), resume);
}

core::Future<ChatUploadConstraintsDto> ChatComposerBridge::constraints()
{
    return _uploads ? _uploads->getConstraints() : core::Future<ChatUploadConstraintsDto>::ready({});
}

} // namespace osvara::chat
