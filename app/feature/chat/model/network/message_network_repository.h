#pragma once
// MessageNetworkRepository: the HTTP side of the chat's REST client over the shared client. It
// builds paths (ids percent-encoded as one segment each), queries and bodies, and reads replies;
// it keeps no state, writes no log lines and catches nothing.
#include "core/async/future.h"
#include "core/http/http_client.h"
#include "core/json/json_value.h"
#include "core/network/rest_reply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace osvara::chat {

// The JSON body posted to "/messages", key by key under the conditions of each key; the keys, and
// those of the meta's objects, go out in the order they were added.
core::JsonObject sendMessageBody(const std::optional<QString> &conversationId, const QString &clientMessageId,
                                 const std::optional<QString> &folderId, const QString &text,
                                 const core::JsonArray &attachments, const core::JsonObject &meta);

class MessageNetworkRepository {
public:
    explicit MessageNetworkRepository(std::shared_ptr<core::HttpClient> client);

    core::HttpClient &client() const { return *_client; }

    // Conversations, folders, history, approvals, messages.
    core::Future<core::EnvelopeOutcome> getConversations(const std::optional<QString> &cursor);
    core::Future<core::EnvelopeOutcome> getConversationFolders();
    core::Future<core::EnvelopeOutcome> createConversationFolder(const QString &name);
    core::Future<core::EnvelopeOutcome> renameConversationFolder(const QString &folderId,
                                                                 const QString &name);
    core::Future<core::EnvelopeOutcome> deleteConversationFolder(const QString &folderId);
    core::Future<core::EnvelopeOutcome> moveConversationToFolder(const QString &conversationId,
                                                                 const std::optional<QString> &folderId);
    core::Future<core::EnvelopeOutcome> renameConversation(const QString &conversationId,
                                                           const QString &title);
    core::Future<core::EnvelopeOutcome> deleteConversation(const QString &conversationId);
    core::Future<core::EnvelopeOutcome> stopConversation(const QString &conversationId);
    core::Future<core::EnvelopeOutcome> getMessages(const QString &conversationId,
                                                    const std::optional<QString> &cursor, int limit);
    core::Future<core::EnvelopeOutcome> getConversationApprovals(const QString &conversationId);
    core::Future<core::EnvelopeOutcome> resolveApproval(const QString &approvalId,
                                                        const std::optional<QString> &conversationId,
                                                        const QString &decision);
    core::Future<core::EnvelopeOutcome> sendMessageBody(const core::JsonObject &body);
    core::Future<core::EnvelopeOutcome> deleteMessage(const QString &messageId);

    // Uploads: bodies keep their key order; replies are the reply data ("data" when it is an
    // object, else the body) for the records to read.
    core::Future<core::RestOutcome<core::JsonObject>> getUploadConstraints();
    // The decoded presign reply (none without a body).
    core::Future<core::RestOutcome<std::optional<core::JsonObject>>>
    presignUploads(const core::JsonArray &files);
    core::Future<core::RestOutcome<core::JsonObject>>
    initiateMultipartUpload(const core::JsonObject &fileWithKind);
    core::Future<core::RestOutcome<core::JsonObject>> inspectMultipartUpload(const QString &uploadId);
    core::Future<core::RestOutcome<core::JsonObject>> signMultipartPart(const QString &uploadId,
                                                                        qint64 partNumber);
    core::Future<core::RestOutcome<core::JsonObject>>
    completeMultipartUpload(const QString &uploadId, const QString &sha256, const core::JsonArray &parts);

    // Dictation: a multipart form with "clientRequestId" and the file streamed as "audio".
    core::Future<core::EnvelopeOutcome> transcribeAudio(const QString &clientRequestId,
                                                        const QString &filePath);

    // Account and model strength.
    core::Future<core::EnvelopeOutcome> getProfile();
    core::Future<core::EnvelopeOutcome> getCreditBalance();
    core::Future<core::EnvelopeOutcome> getModelStrengthOptions();
    core::Future<core::EnvelopeOutcome> updateModelStrength(const QString &strength);

    // Scheduled tasks; bodies are the task feature's and go out unchanged.
    core::Future<core::EnvelopeOutcome> getScheduledTasks(const std::optional<QString> &cursor);
    core::Future<core::EnvelopeOutcome> getScheduledTask(const QString &taskId);
    core::Future<core::EnvelopeOutcome> createScheduledTask(const core::JsonObject &body);
    core::Future<core::EnvelopeOutcome> updateScheduledTask(const QString &taskId,
                                                            const core::JsonObject &body);
    core::Future<core::EnvelopeOutcome> deleteScheduledTask(const QString &taskId);
    core::Future<core::EnvelopeOutcome> scheduledTaskAction(const QString &taskId, const QString &action);
    core::Future<core::EnvelopeOutcome> ensureScheduledTaskConversation(const QString &taskId);
    core::Future<core::EnvelopeOutcome> getScheduledTaskRuns(const QString &taskId,
                                                             const std::optional<QString> &cursor);
    core::Future<core::EnvelopeOutcome> approveScheduledTaskCheckpoint(const QString &taskId,
                                                                       const QString &runId);
    core::Future<core::EnvelopeOutcome> cancelScheduledTaskRun(const QString &taskId, const QString &runId);
    core::Future<core::EnvelopeOutcome> getTaskRunFeed(const std::optional<QString> &cursor);
    core::Future<core::EnvelopeOutcome> markTaskRunViewed(const QString &runId);

private:
    core::Future<core::HttpResult> send(core::HttpRequest request);
    core::Future<core::EnvelopeOutcome> taskRequest(const QByteArray &verb, const QStringList &subPath,
                                                    const QJsonObject &body);

    std::shared_ptr<core::HttpClient> _client;
};

} // namespace osvara::chat
