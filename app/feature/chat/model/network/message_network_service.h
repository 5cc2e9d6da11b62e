/*
 * Declares the asynchronous calls through which the chat feature reaches its repository for
 * conversations, messages, uploads, the profile and scheduled tasks. Most calls end in a
 * RestResult, so a caller reads success and failure from one type; the upload calls return a
 * RestOutcome with an already typed value instead. Two private helpers take a repository future
 * and turn it into that RestResult. The instance state is a logger and a shared repository, so
 * whatever links successive calls, such as an upload id, is carried by the caller.
 */
#pragma once
// MessageNetworkService: what every caller of the chat's REST client uses. Each operation writes
// its log line and maps an HTTP client error the way QentAppException::handleError does: the
// server's error envelope as a failed ServerResponse, or the exception.
#include "core/async/future.h"
#include "core/exception/qent_app_exception.h"
#include "core/logging/qent_logger.h"
#include "core/network/rest_call.h"
#include "core/network/server_response.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"
#include "feature/chat/model/chat_multipart_inspection_dto.h"
#include "feature/chat/model/chat_multipart_part_dto.h"
#include "feature/chat/model/chat_multipart_upload_dto.h"
#include "feature/chat/model/chat_presigned_upload_dto.h"
#include "feature/chat/model/chat_upload_constraints_dto.h"
#include "feature/chat/model/chat_upload_file_dto.h"
#include "feature/chat/model/network/message_network_repository.h"
#include "feature/chat/model/send_message_request.h"

#include <QList>
#include <memory>
#include <optional>

namespace osvara::chat {

// A reply (none when it had no body), or the failure for the user and the error report.
using RestResult = core::rest::CallResult;

// Methods return a future, so the outcome is not available when the call returns; a caller has to
// wait on it or chain from it.
class MessageNetworkService {
public:
    // The repository must not be null, since repository() dereferences it unchecked. Ownership is
    // shared, so the caller may drop its own pointer afterwards.
    MessageNetworkService(core::QentLogger logger, std::shared_ptr<MessageNetworkRepository> repository);

    // Gives mutable access even through a const service. The reference lives only as long as some
    // owner keeps the repository, so don't store it beyond the service.
    MessageNetworkRepository &repository() const { return *_repository; }

    core::Future<RestResult> getConversations(const std::optional<QString> &cursor = std::nullopt);
    core::Future<RestResult> getConversationFolders();
    core::Future<RestResult> createConversationFolder(const QString &name);
    core::Future<RestResult> renameConversationFolder(const QString &folderId, const QString &name);
    core::Future<RestResult> deleteConversationFolder(const QString &folderId);
    // The folder has no default, so a caller must pass none explicitly; none and an empty id are
    // different arguments.
    core::Future<RestResult> moveConversationToFolder(const QString &conversationId,
                                                      const std::optional<QString> &folderId);
    core::Future<RestResult> renameConversation(const QString &conversationId, const QString &title);
    core::Future<RestResult> deleteConversation(const QString &conversationId);
    core::Future<RestResult> stopConversation(const QString &conversationId);
    // The arguments are positional: setting a limit means giving the cursor too, as in
    // getMessages(id, std::nullopt, 50). With both left out the limit is 30.
    core::Future<RestResult> getMessages(const QString &conversationId,
                                         const std::optional<QString> &cursor = std::nullopt, int limit = 30);
    core::Future<RestResult> getConversationApprovals(const QString &conversationId);
    // The decision is a plain string, so the compiler checks neither its value nor its order
    // against the approval id.
    core::Future<RestResult> resolveApproval(const QString &approvalId,
                                             const std::optional<QString> &conversationId,
                                             const QString &decision);
    // Takes a ready JSON body, with the conversation id beside it as a separate argument; nothing
    // in the signature ties the two together, so the caller keeps them consistent.
    core::Future<RestResult> sendMessageBody(const QString &conversationIdForLog,
                                             const core::JsonObject &body);
    core::Future<RestResult> sendMessage(const SendMessageRequest &request);
    core::Future<RestResult> deleteMessage(const QString &messageId);

    // Uploads. Constraints log and hand the failure on (the pipeline then uses its defaults);
    // presign turns an HTTP failure into QentAppException (category "upload", with the server's
    // message when it sent one); the multipart calls neither log nor map.
    core::Future<core::RestOutcome<ChatUploadConstraintsDto>> getUploadConstraints();
    core::Future<core::RestOutcome<QList<ChatPresignedUploadDto>>>
    presignUploads(const QList<ChatUploadFileDto> &files);
    // Multipart calls are linked by the upload id: inspect, sign and complete each need one.
    // PendingComposerAttachment keeps it so that a retry can resume the upload.
    core::Future<core::RestOutcome<ChatMultipartUploadDto>>
    initiateMultipartUpload(const ChatUploadFileDto &file, const QString &kind);
    core::Future<core::RestOutcome<ChatMultipartInspectionDto>>
    inspectMultipartUpload(const QString &uploadId);
    core::Future<core::RestOutcome<ChatMultipartPartDto>> signMultipartPart(const QString &uploadId,
                                                                            qint64 partNumber);
    // Expects parts of the same type that signMultipartPart yields, so the caller collects them
    // across its calls before completing.
    core::Future<core::RestOutcome<ChatAttachmentPayloadDto>>
    completeMultipartUpload(const QString &uploadId, const QString &sha256,
                            const QList<ChatMultipartPartDto> &parts);

    // Receives a path rather than the audio itself, so the file must stay in place until it has
    // been read.
    core::Future<RestResult> transcribeAudio(const QString &clientRequestId, const QString &filePath);

    core::Future<RestResult> getProfile();
    core::Future<RestResult> getCreditBalance();
    core::Future<RestResult> getModelStrengthOptions();
    core::Future<RestResult> updateModelStrength(const QString &strength);

    core::Future<RestResult> getScheduledTasks(const std::optional<QString> &cursor = std::nullopt);
    core::Future<RestResult> getScheduledTask(const QString &taskId);
    core::Future<RestResult> createScheduledTask(const core::JsonObject &body);
    core::Future<RestResult> updateScheduledTask(const QString &taskId, const core::JsonObject &body);
    core::Future<RestResult> deleteScheduledTask(const QString &taskId);
    core::Future<RestResult> scheduledTaskAction(const QString &taskId, const QString &action);
    core::Future<RestResult> ensureScheduledTaskConversation(const QString &taskId);
    core::Future<RestResult> getScheduledTaskRuns(const QString &taskId,
                                                  const std::optional<QString> &cursor = std::nullopt);
    // Both ids are strings, the task first and the run second; swapping them still compiles.
    core::Future<RestResult> approveScheduledTaskCheckpoint(const QString &taskId, const QString &runId);
    core::Future<RestResult> cancelScheduledTaskRun(const QString &taskId, const QString &runId);
    core::Future<RestResult> getTaskRunFeed(const std::optional<QString> &cursor = std::nullopt);
    core::Future<RestResult> markTaskRunViewed(const QString &runId);

private:
    // Receives a future rather than a function that makes the request, so it works on the outcome
    // of that one call.
    core::Future<RestResult> guarded(core::Future<core::EnvelopeOutcome> call,
                                     core::rest::CallGuard guard) const;
    // Takes no guard from its caller, unlike guarded.
    core::Future<RestResult> scheduledTaskRequest(core::Future<core::EnvelopeOutcome> call) const;

    core::QentLogger _logger;
    std::shared_ptr<MessageNetworkRepository> _repository;
};

} // namespace osvara::chat
