#pragma once
// MessageNetworkRepository: the HTTP side of the chat's REST client over the shared client. It
// builds paths (ids percent-encoded as one segment each), queries and bodies, and reads replies;
// it keeps no state, writes no log lines and catches nothing.
#include "core/async/future.h"
#include "core/http/http_client.h"
#include "feature/chat/model/network/rest_reply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace osvara::chat {

// The JSON body posted to "/messages", key by key under the conditions of each key.
QJsonObject sendMessageBody(const std::optional<QString> &conversationId, const QString &clientMessageId,
                            const std::optional<QString> &folderId, const QString &text,
                            const QJsonArray &attachments, const QJsonObject &meta);

class MessageNetworkRepository {
public:
    explicit MessageNetworkRepository(std::shared_ptr<core::HttpClient> client);

    core::HttpClient &client() const { return *_client; }

    // Conversations, folders, history, approvals, messages.
    core::Future<EnvelopeOutcome> getConversations(const std::optional<QString> &cursor);
    core::Future<EnvelopeOutcome> getConversationFolders();
    core::Future<EnvelopeOutcome> createConversationFolder(const QString &name);
    core::Future<EnvelopeOutcome> renameConversationFolder(const QString &folderId, const QString &name);
    core::Future<EnvelopeOutcome> deleteConversationFolder(const QString &folderId);
    core::Future<EnvelopeOutcome> moveConversationToFolder(const QString &conversationId,
                                                           const std::optional<QString> &folderId);
    core::Future<EnvelopeOutcome> renameConversation(const QString &conversationId, const QString &title);
    core::Future<EnvelopeOutcome> deleteConversation(const QString &conversationId);
    core::Future<EnvelopeOutcome> stopConversation(const QString &conversationId);
    core::Future<EnvelopeOutcome> getMessages(const QString &conversationId,
                                              const std::optional<QString> &cursor, int limit);
    core::Future<EnvelopeOutcome> getConversationApprovals(const QString &conversationId);
    core::Future<EnvelopeOutcome> resolveApproval(const QString &approvalId,
                                                  const std::optional<QString> &conversationId,
                                                  const QString &decision);
    core::Future<EnvelopeOutcome> sendMessageBody(const QJsonObject &body);
    core::Future<EnvelopeOutcome> deleteMessage(const QString &messageId);

    // Uploads: bodies keep their key order; replies are the reply data ("data" when it is an
    // object, else the body) for the records to read.
    core::Future<RestOutcome<JsonObject>> getUploadConstraints();
    // The decoded presign reply (none without a body).
    core::Future<RestOutcome<std::optional<JsonObject>>> presignUploads(const JsonArray &files);
    core::Future<RestOutcome<JsonObject>> initiateMultipartUpload(const JsonObject &fileWithKind);
    core::Future<RestOutcome<JsonObject>> inspectMultipartUpload(const QString &uploadId);
    core::Future<RestOutcome<JsonObject>> signMultipartPart(const QString &uploadId, qint64 partNumber);
    core::Future<RestOutcome<JsonObject>>
    completeMultipartUpload(const QString &uploadId, const QString &sha256, const JsonArray &parts);

    // Dictation: a multipart form with "clientRequestId" and the file streamed as "audio".
    core::Future<EnvelopeOutcome> transcribeAudio(const QString &clientRequestId, const QString &filePath);

    // Account and model strength.
    core::Future<EnvelopeOutcome> getProfile();
    core::Future<EnvelopeOutcome> getCreditBalance();
    core::Future<EnvelopeOutcome> getModelStrengthOptions();
    core::Future<EnvelopeOutcome> updateModelStrength(const QString &strength);

    // Scheduled tasks; bodies are the task feature's and go out unchanged.
    core::Future<EnvelopeOutcome> getScheduledTasks(const std::optional<QString> &cursor);
    core::Future<EnvelopeOutcome> getScheduledTask(const QString &taskId);
    core::Future<EnvelopeOutcome> createScheduledTask(const QJsonObject &body);
    core::Future<EnvelopeOutcome> updateScheduledTask(const QString &taskId, const QJsonObject &body);
    core::Future<EnvelopeOutcome> deleteScheduledTask(const QString &taskId);
    core::Future<EnvelopeOutcome> scheduledTaskAction(const QString &taskId, const QString &action);
    core::Future<EnvelopeOutcome> ensureScheduledTaskConversation(const QString &taskId);
    core::Future<EnvelopeOutcome> getScheduledTaskRuns(const QString &taskId,
                                                       const std::optional<QString> &cursor);
    core::Future<EnvelopeOutcome> approveScheduledTaskCheckpoint(const QString &taskId, const QString &runId);
    core::Future<EnvelopeOutcome> cancelScheduledTaskRun(const QString &taskId, const QString &runId);
    core::Future<EnvelopeOutcome> getTaskRunFeed(const std::optional<QString> &cursor);
    core::Future<EnvelopeOutcome> markTaskRunViewed(const QString &runId);

private:
    core::Future<core::HttpResult> send(core::HttpRequest request);
    core::Future<EnvelopeOutcome> taskRequest(const QByteArray &verb, const QStringList &subPath,
                                              const QJsonObject &body);

    std::shared_ptr<core::HttpClient> _client;
};

} // namespace osvara::chat
