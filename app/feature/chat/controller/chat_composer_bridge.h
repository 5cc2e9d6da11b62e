/*
 * Joins two composer interfaces in one object, so a chat controller can hand the same pointer over
 * as both the chat and the uploader. It keeps no state of its own: answers are read from the
 * controller at the time of the call.
 */
#pragma once
// ChatComposerBridge: the composer's ports over the chat controller and its upload service.
#include "feature/chat/controller/composer/composer_ports.h"

namespace osvara::chat {

class ChatController;
class ChatUploadService;

class ChatComposerBridge final : public ComposerChat, public ComposerUploader {
public:
    // Without an upload service every upload fails and the constraints are the defaults.
    ChatComposerBridge(ChatController &controller, ChatUploadService *uploads);

    std::optional<QString> conversationId() const override;
    bool isAgentProcessing() const override;
    bool isNewConversation() const override;
    QString createConversationId() override;
    void optimisticUpsertConversation(const QString &conversationId, const QString &text) override;
    core::Future<SendMessageResult>
    sendMessage(const QString &text, const QString &conversationId, const core::JsonObject &metadata,
                const QStringList &attachmentPaths,
                const QList<ChatAttachmentPayloadDto> &inboundAttachments) override;
    void removeConversationById(const QString &conversationId) override;
    void remapConversationListId(const QString &oldId, const QString &newId) override;
    void loadConversations() override;
    core::Future<bool> stopAgent() override;
    bool holdsLessonTips() const override;

    core::Future<Result> upload(const QString &path, std::shared_ptr<core::CancelToken> cancelToken,
                                ChatUploadService::Progress progress, ChatUploadService::StateReport stage,
                                const std::optional<QString> &resumeMultipartUploadId) override;
    core::Future<ChatUploadConstraintsDto> constraints() override;

private:
    // Held by reference, so the controller must outlive the bridge. ChatController owns its bridge
    // and disposes itself before it releases its parts.
    ChatController &_controller;
    // Not owned and may be null. Only constraints() reads it, as upload() goes through the
    // controller.
    ChatUploadService *_uploads;
};

} // namespace osvara::chat
