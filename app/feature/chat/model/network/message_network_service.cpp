#include "feature/chat/model/network/message_network_service.h"

#include "core/network/handle_error.h"
#include "feature/chat/model/json_text.h"
#include "feature/chat/model/network/chat_network_keys.h"

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::chat {
namespace {

const QString arrow = u" ::::====> "_s;

QString errorLine(const QString &prefix)
{
    return u" Error "_s + prefix + u" ::::=====> "_s;
}

} // namespace

MessageNetworkService::MessageNetworkService(QentLogger logger,
                                             std::shared_ptr<MessageNetworkRepository> repository)
    : _logger(std::move(logger)), _repository(std::move(repository))
{}

Future<RestResult> MessageNetworkService::guarded(Future<EnvelopeOutcome> call, Guard guard) const
{
    const QentLogger logger = _logger;
    return call.then(nullptr, [logger, guard](const EnvelopeOutcome &outcome) -> RestResult {
        if (outcome)
            return outcome.value();
        const RestFailure &failure = outcome.error();
        if (!failure.httpError)
            return unexpected(failure.other);
        const QString line = guard.errorPrefix + failure.httpError->message;
        if (guard.errorAtInfo)
            logger.info(line);
        else
            logger.error(line);
        auto mapped = QentAppException::handleError(*failure.httpError, guard.operation, guard.endpoint);
        if (!mapped)
            return unexpected(mapped.error());
        return std::optional<ServerResponse>(mapped.value());
    });
}

Future<RestResult> MessageNetworkService::scheduledTaskRequest(Future<EnvelopeOutcome> call) const
{
    return guarded(std::move(call), {u"Scheduled task request failed: "_s, {}, {}});
}

Future<RestResult> MessageNetworkService::getConversations(const std::optional<QString> &cursor)
{
    _logger.info(arrow + u"fetching Conversations with limit: 30, offset: 0"_s);
    return guarded(_repository->getConversations(cursor), {errorLine(u"fetching conversations"_s)});
}

Future<RestResult> MessageNetworkService::getConversationFolders()
{
    _logger.info(arrow + u"fetching conversation folders"_s);
    return guarded(_repository->getConversationFolders(),
                   {errorLine(u"fetching conversation folders"_s), u"conversation_folders.list"_s,
                    u"/conversation-folders"_s});
}

Future<RestResult> MessageNetworkService::createConversationFolder(const QString &name)
{
    _logger.info(arrow + u"creating conversation folder: "_s + name);
    return guarded(_repository->createConversationFolder(name),
                   {errorLine(u"creating conversation folder"_s)});
}

Future<RestResult> MessageNetworkService::renameConversationFolder(const QString &folderId,
                                                                   const QString &name)
{
    _logger.info(arrow + u"renaming conversation folder: "_s + folderId);
    return guarded(_repository->renameConversationFolder(folderId, name),
                   {errorLine(u"renaming conversation folder"_s)});
}

Future<RestResult> MessageNetworkService::deleteConversationFolder(const QString &folderId)
{
    _logger.info(arrow + u"deleting conversation folder: "_s + folderId);
    return guarded(_repository->deleteConversationFolder(folderId),
                   {errorLine(u"deleting conversation folder"_s)});
}

Future<RestResult> MessageNetworkService::moveConversationToFolder(const QString &conversationId,
                                                                   const std::optional<QString> &folderId)
{
    _logger.info(arrow + u"moving conversation: "_s + conversationId + u" to folder: "_s +
                 folderId.value_or(u"none"_s));
    return guarded(_repository->moveConversationToFolder(conversationId, folderId),
                   {errorLine(u"moving conversation"_s)});
}

Future<RestResult> MessageNetworkService::renameConversation(const QString &conversationId,
                                                             const QString &title)
{
    _logger.info(arrow + u"renaming conversation: "_s + conversationId);
    return guarded(_repository->renameConversation(conversationId, title),
                   {errorLine(u"renaming conversation"_s)});
}

Future<RestResult> MessageNetworkService::deleteConversation(const QString &conversationId)
{
    _logger.info(arrow + u"deleting conversation: "_s + conversationId);
    return guarded(_repository->deleteConversation(conversationId), {errorLine(u"deleting conversation"_s)});
}

Future<RestResult> MessageNetworkService::stopConversation(const QString &conversationId)
{
    _logger.info(arrow + u"stopping conversation: "_s + conversationId);
    return guarded(_repository->stopConversation(conversationId), {errorLine(u"stopping conversation"_s)});
}

Future<RestResult> MessageNetworkService::getMessages(const QString &conversationId,
                                                      const std::optional<QString> &cursor, int limit)
{
    _logger.info(arrow + u"fetching Messages for conversation: "_s + conversationId +
                 u", page: 1, limit: "_s + QString::number(limit) + u", cursor: "_s +
                 cursor.value_or(u"null"_s));
    return guarded(_repository->getMessages(conversationId, cursor, limit),
                   {errorLine(u"fetching messages"_s)});
}

Future<RestResult> MessageNetworkService::getConversationApprovals(const QString &conversationId)
{
    _logger.info(arrow + u"fetching approvals for conversation: "_s + conversationId);
    return guarded(_repository->getConversationApprovals(conversationId),
                   {errorLine(u"fetching approvals"_s)});
}

Future<RestResult> MessageNetworkService::resolveApproval(const QString &approvalId,
                                                          const std::optional<QString> &conversationId,
                                                          const QString &decision)
{
    _logger.info(arrow + u"resolving approval: "_s + approvalId + u" with decision: "_s + decision);
    return guarded(_repository->resolveApproval(approvalId, conversationId, decision),
                   {errorLine(u"resolving approval"_s)});
}

Future<RestResult> MessageNetworkService::sendMessageBody(const QString &conversationIdForLog,
                                                          const QJsonObject &body)
{
    _logger.info(arrow + u"sending Message to conversation: "_s + conversationIdForLog);
    return guarded(_repository->sendMessageBody(body), {errorLine(u"sending message"_s)});
}

Future<RestResult> MessageNetworkService::sendMessage(const SendMessageRequest &request)
{
    QJsonArray attachments;
    for (const ChatAttachmentPayloadDto &a : request.attachments)
        attachments.append(JsonText::toQJsonValue(a.toJson()));
    const QJsonObject meta = JsonText::toQJsonValue(request.meta).toObject();
    const QJsonObject body = chat::sendMessageBody(request.conversationId, request.clientMessageId,
                                                   request.folderId, request.content.text, attachments, meta);
    return sendMessageBody(request.conversationId.value_or(QString()), body);
}

Future<RestResult> MessageNetworkService::deleteMessage(const QString &messageId)
{
    _logger.info(arrow + u"deleting message: "_s + messageId);
    return guarded(_repository->deleteMessage(messageId), {errorLine(u"deleting message"_s)});
}

Future<RestResult> MessageNetworkService::transcribeAudio(const QString &clientRequestId,
                                                          const QString &filePath)
{
    const QentLogger logger = _logger;
    return _repository->transcribeAudio(clientRequestId, filePath)
        .then(nullptr, [logger](const EnvelopeOutcome &outcome) -> RestResult {
            if (outcome)
                return outcome.value();
            const RestFailure &failure = outcome.error();
            if (!failure.httpError)
                return unexpected(failure.other);
            logger.error(u"Voice transcription request failed: "_s +
                         categoryForTransportError(*failure.httpError));
            auto mapped = QentAppException::handleError(*failure.httpError);
            if (!mapped)
                return unexpected(mapped.error());
            return std::optional<ServerResponse>(mapped.value());
        });
}

Future<RestResult> MessageNetworkService::getProfile()
{
    _logger.info(arrow + u"fetching the signed-in user"_s);
    return guarded(_repository->getProfile(), {u" Error message ::::=====> "_s, {}, {}, true});
}

Future<RestResult> MessageNetworkService::getCreditBalance()
{
    _logger.info(arrow + u"fetching credit balance"_s);
    return guarded(_repository->getCreditBalance(),
                   {errorLine(u"fetching credit balance"_s), u"billing.credit_balance"_s,
                    u"/billing/credits/balance"_s});
}

Future<RestResult> MessageNetworkService::getModelStrengthOptions()
{
    _logger.info(arrow + u"fetching model strength options"_s);
    return guarded(_repository->getModelStrengthOptions(), {errorLine(u"fetching model strength options"_s)});
}

Future<RestResult> MessageNetworkService::updateModelStrength(const QString &strength)
{
    _logger.info(arrow + u"updating model strength: "_s + strength);
    return guarded(_repository->updateModelStrength(strength), {errorLine(u"updating model strength"_s)});
}

Future<RestResult> MessageNetworkService::getScheduledTasks(const std::optional<QString> &cursor)
{
    _logger.info(arrow + u"fetching Scheduled Tasks"_s);
    return guarded(_repository->getScheduledTasks(cursor), {errorLine(u"fetching scheduled tasks"_s)});
}

Future<RestResult> MessageNetworkService::getScheduledTask(const QString &taskId)
{
    return scheduledTaskRequest(_repository->getScheduledTask(taskId));
}

Future<RestResult> MessageNetworkService::createScheduledTask(const QJsonObject &body)
{
    return scheduledTaskRequest(_repository->createScheduledTask(body));
}

Future<RestResult> MessageNetworkService::updateScheduledTask(const QString &taskId, const QJsonObject &body)
{
    return scheduledTaskRequest(_repository->updateScheduledTask(taskId, body));
}

Future<RestResult> MessageNetworkService::deleteScheduledTask(const QString &taskId)
{
    _logger.info(arrow + u"deleting Scheduled Task: "_s + taskId);
    return guarded(_repository->deleteScheduledTask(taskId), {errorLine(u"deleting scheduled task"_s)});
}

Future<RestResult> MessageNetworkService::scheduledTaskAction(const QString &taskId, const QString &action)
{
    return scheduledTaskRequest(_repository->scheduledTaskAction(taskId, action));
}

Future<RestResult> MessageNetworkService::ensureScheduledTaskConversation(const QString &taskId)
{
    return scheduledTaskRequest(_repository->ensureScheduledTaskConversation(taskId));
}

Future<RestResult> MessageNetworkService::getScheduledTaskRuns(const QString &taskId,
                                                               const std::optional<QString> &cursor)
{
    return scheduledTaskRequest(_repository->getScheduledTaskRuns(taskId, cursor));
}

Future<RestResult> MessageNetworkService::approveScheduledTaskCheckpoint(const QString &taskId,
                                                                         const QString &runId)
{
    return scheduledTaskRequest(_repository->approveScheduledTaskCheckpoint(taskId, runId));
}

Future<RestResult> MessageNetworkService::cancelScheduledTaskRun(const QString &taskId, const QString &runId)
{
    return scheduledTaskRequest(_repository->cancelScheduledTaskRun(taskId, runId));
}

Future<RestResult> MessageNetworkService::getTaskRunFeed(const std::optional<QString> &cursor)
{
    return scheduledTaskRequest(_repository->getTaskRunFeed(cursor));
}

Future<RestResult> MessageNetworkService::markTaskRunViewed(const QString &runId)
{
    return scheduledTaskRequest(_repository->markTaskRunViewed(runId));
}

namespace {

template <typename T> RestOutcome<T> failed(const RestFailure &f)
{
    return unexpected(f);
}

} // namespace

Future<RestOutcome<ChatUploadConstraintsDto>> MessageNetworkService::getUploadConstraints()
{
    const QentLogger logger = _logger;
    return _repository->getUploadConstraints().then(
        nullptr, [logger](const RestOutcome<JsonObject> &data) -> RestOutcome<ChatUploadConstraintsDto> {
            if (!data) {
                if (data.error().httpError)
                    logger.error(errorLine(u"fetching upload constraints"_s) +
                                 data.error().httpError->message);
                return failed<ChatUploadConstraintsDto>(data.error());
            }
            auto read = ChatUploadConstraintsDto::fromJson(data.value());
            if (!read)
                return unexpected(RestFailure::invalid(read.error().message, netkeys::uploadConstraints));
            return read.value();
        });
}

Future<RestOutcome<QList<ChatPresignedUploadDto>>>
MessageNetworkService::presignUploads(const QList<ChatUploadFileDto> &files)
{
    _logger.info(arrow + u"preparing presigned uploads ("_s + QString::number(files.size()) + u")"_s);
    JsonArray list;
    for (const ChatUploadFileDto &f : files)
        list.append(f.toJson());
    const QentLogger logger = _logger;
    return _repository->presignUploads(list).then(
        nullptr,
        [logger](const RestOutcome<std::optional<JsonObject>> &reply)
            -> RestOutcome<QList<ChatPresignedUploadDto>> {
            if (!reply) {
                const RestFailure &failure = reply.error();
                if (!failure.httpError)
                    return failed<QList<ChatPresignedUploadDto>>(failure);
                logger.error(errorLine(u"presigning uploads"_s) + failure.httpError->message);
                auto mapped = QentAppException::handleError(*failure.httpError);
                RestFailure out;
                if (!mapped) {
                    out.other = mapped.error();
                    return unexpected(out);
                }
                out.other.message = mapped.value().serverMessage().value_or(mapped.value().error());
                out.other.operation = u"attachment.presign"_s;
                out.other.endpoint = failure.httpError->request.path;
                if (failure.httpError->response && failure.httpError->response->statusCode > 0)
                    out.other.statusCode = failure.httpError->response->statusCode;
                out.other.category = u"upload"_s;
                return unexpected(out);
            }
            QList<ChatPresignedUploadDto> uploads;
            if (!reply.value())
                return uploads;
            const JsonObject &body = *reply.value();
            const JsonValue data = body.value(u"data"_s);
            const JsonValue entries =
                data.isMap() ? data.toMap().value(u"uploads"_s) : body.value(u"uploads"_s);
            if (entries.isUndefined() || entries.isNull())
                return uploads;
            if (!entries.isArray())
                return unexpected(
                    RestFailure::invalid(u"\"uploads\" is not a list"_s, netkeys::uploadPresign));
            for (const JsonValue &item : entries.toArray()) {
                if (item.isMap())
                    uploads.append(ChatPresignedUploadDto::fromJson(item.toMap()));
            }
            return uploads;
        });
}

Future<RestOutcome<ChatMultipartUploadDto>>
MessageNetworkService::initiateMultipartUpload(const ChatUploadFileDto &file, const QString &kind)
{
    JsonObject withKind = file.toJson();
    withKind.insert(u"kind"_s, kind);
    return _repository->initiateMultipartUpload(withKind).then(
        nullptr, [](const RestOutcome<JsonObject> &data) -> RestOutcome<ChatMultipartUploadDto> {
            if (!data)
                return failed<ChatMultipartUploadDto>(data.error());
            return ChatMultipartUploadDto::fromJson(data.value());
        });
}

Future<RestOutcome<ChatMultipartInspectionDto>>
MessageNetworkService::inspectMultipartUpload(const QString &uploadId)
{
    return _repository->inspectMultipartUpload(uploadId).then(
        nullptr, [](const RestOutcome<JsonObject> &data) -> RestOutcome<ChatMultipartInspectionDto> {
            if (!data)
                return failed<ChatMultipartInspectionDto>(data.error());
            auto read = ChatMultipartInspectionDto::fromJson(data.value());
            if (!read)
                return unexpected(RestFailure::invalid(read.error().message, netkeys::uploadMultipart));
            return read.value();
        });
}

Future<RestOutcome<ChatMultipartPartDto>> MessageNetworkService::signMultipartPart(const QString &uploadId,
                                                                                   qint64 partNumber)
{
    return _repository->signMultipartPart(uploadId, partNumber)
        .then(nullptr, [](const RestOutcome<JsonObject> &data) -> RestOutcome<ChatMultipartPartDto> {
            if (!data)
                return failed<ChatMultipartPartDto>(data.error());
            return ChatMultipartPartDto::fromJson(data.value());
        });
}

Future<RestOutcome<ChatAttachmentPayloadDto>>
MessageNetworkService::completeMultipartUpload(const QString &uploadId, const QString &sha256,
                                               const QList<ChatMultipartPartDto> &parts)
{
    JsonArray list;
    for (const ChatMultipartPartDto &p : parts) {
        JsonObject entry;
        entry.insert(u"partNumber"_s, p.partNumber);
        entry.insert(u"etag"_s, p.etag ? JsonValue(*p.etag) : JsonValue(nullptr));
        list.append(entry);
    }
    return _repository->completeMultipartUpload(uploadId, sha256, list)
        .then(nullptr, [](const RestOutcome<JsonObject> &data) -> RestOutcome<ChatAttachmentPayloadDto> {
            if (!data)
                return failed<ChatAttachmentPayloadDto>(data.error());
            const JsonValue attachment = data.value().value(u"attachment"_s);
            return ChatAttachmentPayloadDto::fromJson(attachment.isMap() ? attachment.toMap() : JsonObject());
        });
}

} // namespace osvara::chat
