#pragma once
// What the composer needs of the chat runtime, the upload pipeline and the clipboard. The chat
// controller provides the first two over itself and its upload service; tests give fakes.
#include "core/async/future.h"
#include "core/http/http_types.h"
#include "feature/chat/model/chat_upload_constraints_dto.h"
#include "feature/chat/runtime/chat_message_coordinator.h"

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <optional>

namespace osvara::chat {

// The chat runtime as the composer sends through it.
class ComposerChat {
public:
    virtual ~ComposerChat() = default;
    virtual std::optional<QString> conversationId() const = 0;
    virtual bool isAgentProcessing() const = 0;
    virtual bool isNewConversation() const = 0;
    // A new "chat-" id, opened and listed.
    virtual QString createConversationId() = 0;
    virtual void optimisticUpsertConversation(const QString &conversationId, const QString &text) = 0;
    // Never fails: a refused send answers ok false.
    virtual core::Future<SendMessageResult>
    sendMessage(const QString &text, const QString &conversationId, const core::JsonObject &metadata,
                const QStringList &attachmentPaths,
                const QList<ChatAttachmentPayloadDto> &inboundAttachments) = 0;
    virtual void removeConversationById(const QString &conversationId) = 0;
    virtual void remapConversationListId(const QString &oldId, const QString &newId) = 0;
    virtual void loadConversations() = 0;
    // False without a request when no conversation is open or a stop already runs.
    virtual core::Future<bool> stopAgent() = 0;
    // Approvals wait or a failure asks for action: no lesson tips meanwhile.
    virtual bool holdsLessonTips() const { return false; }
};

// One file's upload through the pipeline, and the limits in force.
class ComposerUploader {
public:
    using Result = core::Expected<ChatMessageCoordinator::UploadedAttachments, UploadFailure>;
    virtual ~ComposerUploader() = default;
    virtual core::Future<Result> upload(const QString &path, std::shared_ptr<core::CancelToken> cancelToken,
                                        ChatUploadService::Progress progress,
                                        ChatUploadService::StateReport stage,
                                        const std::optional<QString> &resumeMultipartUploadId) = 0;
    virtual core::Future<ChatUploadConstraintsDto> constraints() = 0;
};

// The clipboard's file paths, its image as PNG bytes (empty without one) and its plain text.
class ComposerClipboard {
public:
    virtual ~ComposerClipboard() = default;
    virtual QStringList filePaths() const = 0;
    virtual QByteArray imagePng() const = 0;
    virtual QString text() const = 0;
};

} // namespace osvara::chat
