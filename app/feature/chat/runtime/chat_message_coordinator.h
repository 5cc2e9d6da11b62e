#pragma once
// ChatMessageCoordinator: the request side of sending, stopping, approvals and deleting one
// message. A send shows an optimistic row and the "working" indicator at once; the answer itself
// arrives later as realtime events.
#include "core/async/future.h"
#include "core/network/server_response.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/model/send_message_request.h"
#include "feature/chat/model/upload/chat_upload_service.h"
#include "feature/chat/runtime/activity_icon.h"
#include "feature/chat/runtime/chat_runtime_port.h"
#include "feature/chat/runtime/processing_activity_source.h"

#include <QObject>
#include <functional>
#include <optional>

namespace osvara::chat {

struct SendMessageResult {
    bool ok = false;
    std::optional<QString> conversationId; // the server's, trimmed
    std::optional<QString> clientMessageId;
    bool operator==(const SendMessageResult &) const = default;
};

class ChatMessageCoordinator : public QObject {
    Q_OBJECT
public:
    struct Rest {
        std::function<core::Future<RestResult>(const SendMessageRequest &)> send;
        std::function<core::Future<RestResult>(const QString &)> stop;
        std::function<core::Future<RestResult>(const QString &, const std::optional<QString> &,
                                               const QString &)>
            resolveApproval;
        std::function<core::Future<RestResult>(const QString &)> deleteMessage;
        // The upload pipeline's uploadInboundAttachments; absent where nothing uploads.
        std::function<core::Future<ChatUploadService::Result>(
            const QStringList &, const ChatUploadService::CancelTokens &, ChatUploadService::Progress,
            ChatUploadService::StateReport, const QHash<QString, QString> &)>
            upload;
        static Rest over(MessageNetworkService *service, ChatUploadService *uploads = nullptr);
    };
    using ErrorCheck = std::function<bool(const std::optional<core::ServerResponse> &)>;

    // A send writes its optimistic row, typing and processing into the runtime port, keyed by the
    // conversation it was sent to; the port outlives the coordinator.
    ChatMessageCoordinator(Rest rest, ErrorCheck errorOccured, ChatRuntimePort &runtime,
                           std::function<qint64()> nowMs = {}, QObject *parent = nullptr);

    core::Future<SendMessageResult> sendMessage(const QStringList &attachmentPaths, const QString &text,
                                                const std::optional<QString> &conversationId,
                                                const std::optional<QString> &folderId,
                                                const QList<ChatAttachmentPayloadDto> &inboundAttachments,
                                                const core::JsonObject &metadata, const QString &userId);
    core::Future<bool> stopAgent(const QString &conversationId);
    core::Future<bool> resolveApproval(const QString &approvalId,
                                       const std::optional<QString> &conversationId, const QString &decision);
    // Uploaded attachments by local path: the i-th path gets the i-th payload while both last.
    using UploadedAttachments = QHash<QString, ChatAttachmentPayloadDto>;
    core::Future<core::Expected<UploadedAttachments, UploadFailure>>
    uploadAttachmentPaths(const QStringList &paths, const ChatUploadService::CancelTokens &cancelTokens,
                          ChatUploadService::Progress progress,
                          ChatUploadService::StateReport onAttachmentUploadState = {},
                          const QHash<QString, QString> &resumeMultipartUploadIds = {});
    // The server accepted the delete; a transport failure answers the exception.
    core::Future<core::Expected<bool, core::QentAppException>> deleteMessage(const QString &messageId);

    // "allow-always" and "deny" stay; anything else is "allow-once".
    static QString normalizeDecision(const QString &decision);
    static std::optional<QString> conversationIdFromSendResponse(const core::ServerResponse &response);

private:
    Rest _rest;
    ErrorCheck _errorOccured;
    ChatRuntimePort &_runtime;
    std::function<qint64()> _nowMs;
};

} // namespace osvara::chat
