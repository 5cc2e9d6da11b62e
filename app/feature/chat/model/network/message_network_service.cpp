/*
 * Puts logging, error mapping and typed reading on top of the repository's HTTP calls. Methods
 * that return a RestResult pass the repository's future to guarded, which applies the shared
 * handling with this service's logger; transcribeAudio does its own mapping instead.
 * Scheduled-task calls go through scheduledTaskRequest, apart from the task list and task
 * deletion, which log like the conversation calls. The upload methods read the reply's JSON into
 * records and report problems as a RestFailure. The continuations written here copy the logger
 * where they need it and do not hold this object.
 */
#include "feature/chat/model/network/message_network_service.h"

#include "core/json/json_text.h"
#include "core/network/handle_error.h"
#include "feature/chat/model/network/chat_network_keys.h"

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::chat {
MessageNetworkService::MessageNetworkService(QentLogger logger,
                                             std::shared_ptr<MessageNetworkRepository> repository)
    : _logger(std::move(logger)), _repository(std::move(repository))
{}

// The repository method has already been called when this runs, because its future is an argument.
// The guard supplies the error prefix and, for some calls, an operation name and a path.
Future<RestResult> MessageNetworkService::guarded(Future<core::EnvelopeOutcome> call,
                                                  core::rest::CallGuard guard) const
{
    return core::rest::guarded(std::move(call), _logger, std::move(guard));
}

// One fixed error text serves every caller, so the text alone does not tell which task call
// failed. The callers write no request line either; add one in the caller if a call has to be
// traced.
Future<RestResult> MessageNetworkService::scheduledTaskRequest(Future<core::EnvelopeOutcome> call) const
{
    return guarded(std::move(call), {u"Scheduled task request failed: "_s, {}, {}});
}

Future<RestResult> MessageNetworkService::getConversations(const std::optional<QString> &cursor)
{
    // The 30 in this text is written out by hand, while the request takes its size from
    // netkeys::conversationPageSize, so the two have to be changed together.
    _logger.info(rest::requestArrow + u"fetching Conversations with limit: 30, offset: 0"_s);
    return guarded(_repository->getConversations(cursor), {rest::errorLine(u"fetching conversations"_s)});
}

Future<RestResult> MessageNetworkService::getConversationFolders()
{
    _logger.info(rest::requestArrow + u"fetching conversation folders"_s);
    // This guard also gives an operation name and a path. Calls that pass only an error line leave
    // both at their defaults.
    return guarded(_repository->getConversationFolders(),
                   {rest::errorLine(u"fetching conversation folders"_s), u"conversation_folders.list"_s,
                    u"/conversation-folders"_s});
}

Future<RestResult> MessageNetworkService::createConversationFolder(const QString &name)
{
    _logger.info(rest::requestArrow + u"creating conversation folder: "_s + name);
    return guarded(_repository->createConversationFolder(name),
                   {rest::errorLine(u"creating conversation folder"_s)});
}

Future<RestResult> MessageNetworkService::renameConversationFolder(const QString &folderId,
                                                                   const QString &name)
{
    _logger.info(rest::requestArrow + u"renaming conversation folder: "_s + folderId);
    return guarded(_repository->renameConversationFolder(folderId, name),
                   {rest::errorLine(u"renaming conversation folder"_s)});
}

Future<RestResult> MessageNetworkService::deleteConversationFolder(const QString &folderId)
{
    _logger.info(rest::requestArrow + u"deleting conversation folder: "_s + folderId);
    return guarded(_repository->deleteConversationFolder(folderId),
                   {rest::errorLine(u"deleting conversation folder"_s)});
}

Future<RestResult> MessageNetworkService::moveConversationToFolder(const QString &conversationId,
                                                                   const std::optional<QString> &folderId)
{
    // Only a missing folder id is logged as none; a blank one is logged as it is, although the
    // repository sends null for both.
    _logger.info(rest::requestArrow + u"moving conversation: "_s + conversationId + u" to folder: "_s +
                 folderId.value_or(u"none"_s));
    return guarded(_repository->moveConversationToFolder(conversationId, folderId),
                   {rest::errorLine(u"moving conversation"_s)});
}

Future<RestResult> MessageNetworkService::renameConversation(const QString &conversationId,
                                                             const QString &title)
{
    _logger.info(rest::requestArrow + u"renaming conversation: "_s + conversationId);
    return guarded(_repository->renameConversation(conversationId, title),
                   {rest::errorLine(u"renaming conversation"_s)});
}

Future<RestResult> MessageNetworkService::deleteConversation(const QString &conversationId)
{
    _logger.info(rest::requestArrow + u"deleting conversation: "_s + conversationId);
    return guarded(_repository->deleteConversation(conversationId),
                   {rest::errorLine(u"deleting conversation"_s)});
}

Future<RestResult> MessageNetworkService::stopConversation(const QString &conversationId)
{
    _logger.info(rest::requestArrow + u"stopping conversation: "_s + conversationId);
    return guarded(_repository->stopConversation(conversationId),
                   {rest::errorLine(u"stopping conversation"_s)});
}

Future<RestResult> MessageNetworkService::getMessages(const QString &conversationId,
                                                      const std::optional<QString> &cursor, int limit)
{
    // The page number is fixed text; paging runs on the cursor, logged as null when there is none.
    _logger.info(rest::requestArrow + u"fetching Messages for conversation: "_s + conversationId +
                 u", page: 1, limit: "_s + QString::number(limit) + u", cursor: "_s +
                 cursor.value_or(u"null"_s));
    return guarded(_repository->getMessages(conversationId, cursor, limit),
                   {rest::errorLine(u"fetching messages"_s)});
}

Future<RestResult> MessageNetworkService::getConversationApprovals(const QString &conversationId)
{
    _logger.info(rest::requestArrow + u"fetching approvals for conversation: "_s + conversationId);
    return guarded(_repository->getConversationApprovals(conversationId),
                   {rest::errorLine(u"fetching approvals"_s)});
}

Future<RestResult> MessageNetworkService::resolveApproval(const QString &approvalId,
                                                          const std::optional<QString> &conversationId,
                                                          const QString &decision)
{
    _logger.info(rest::requestArrow + u"resolving approval: "_s + approvalId + u" with decision: "_s +
                 decision);
    return guarded(_repository->resolveApproval(approvalId, conversationId, decision),
                   {rest::errorLine(u"resolving approval"_s)});
}

// The id is used for the log line alone. The conversation that the server sees is the one inside
// the body, so a caller passing a ready body has to keep the two in step.
Future<RestResult> MessageNetworkService::sendMessageBody(const QString &conversationIdForLog,
                                                          const core::JsonObject &body)
{
    _logger.info(rest::requestArrow + u"sending Message to conversation: "_s + conversationIdForLog);
    return guarded(_repository->sendMessageBody(body), {rest::errorLine(u"sending message"_s)});
}

Future<RestResult> MessageNetworkService::sendMessage(const SendMessageRequest &request)
{
    core::JsonArray attachments;
    for (const ChatAttachmentPayloadDto &a : request.attachments)
        attachments.append(a.toJson());
    // The chat:: prefix is needed: inside the class the plain name finds the member, which takes a
    // log id and a body, and hides the namespace function of the same name.
    const core::JsonObject body =
        chat::sendMessageBody(request.conversationId, request.clientMessageId, request.folderId,
                              request.content.text, attachments, request.meta);
    return sendMessageBody(request.conversationId.value_or(QString()), body);
}

Future<RestResult> MessageNetworkService::deleteMessage(const QString &messageId)
{
    _logger.info(rest::requestArrow + u"deleting message: "_s + messageId);
    return guarded(_repository->deleteMessage(messageId), {rest::errorLine(u"deleting message"_s)});
}

Future<RestResult> MessageNetworkService::transcribeAudio(const QString &clientRequestId,
                                                          const QString &filePath)
{
    // The continuation gets its own copy of the logger and not this, so it does not depend on the
    // service still being alive when the reply comes.
    const QentLogger logger = _logger;
    return _repository->transcribeAudio(clientRequestId, filePath)
        .then(nullptr, [logger](const core::EnvelopeOutcome &outcome) -> RestResult {
            if (outcome)
                return outcome.value();
            const core::RestFailure &failure = outcome.error();
            // A failure without an HTTP error, such as an unreadable recording, already carries
            // its message and category, so it is passed on as it is and not logged.
            if (!failure.httpError)
                return unexpected(failure.other);
            // The log gets the category of the error and not its message, unlike in
            // getUploadConstraints.
            logger.error(u"Voice transcription request failed: "_s +
                         categoryForTransportError(*failure.httpError));
            // handleError has two ways out: an exception value, returned as the error, or a
            // ServerResponse, returned as a result. A failed HTTP request can therefore come back
            // as a value, and callers have to look at the response itself to tell.
            auto mapped = QentAppException::handleError(*failure.httpError);
            if (!mapped)
                return unexpected(mapped.error());
            return std::optional<ServerResponse>(mapped.value());
        });
}

Future<RestResult> MessageNetworkService::getProfile()
{
    _logger.info(rest::requestArrow + u"fetching the signed-in user"_s);
    // This prefix is spelled out rather than made by errorLine, and getProfile is the one call in
    // this class that sets the guard's fourth value.
    return guarded(_repository->getProfile(), {u" Error message ::::=====> "_s, {}, {}, true});
}

Future<RestResult> MessageNetworkService::getCreditBalance()
{
    _logger.info(rest::requestArrow + u"fetching credit balance"_s);
    return guarded(_repository->getCreditBalance(),
                   {rest::errorLine(u"fetching credit balance"_s), u"billing.credit_balance"_s,
                    u"/billing/credits/balance"_s});
}

Future<RestResult> MessageNetworkService::getModelStrengthOptions()
{
    _logger.info(rest::requestArrow + u"fetching model strength options"_s);
    return guarded(_repository->getModelStrengthOptions(),
                   {rest::errorLine(u"fetching model strength options"_s)});
}

Future<RestResult> MessageNetworkService::updateModelStrength(const QString &strength)
{
    _logger.info(rest::requestArrow + u"updating model strength: "_s + strength);
    return guarded(_repository->updateModelStrength(strength),
                   {rest::errorLine(u"updating model strength"_s)});
}

Future<RestResult> MessageNetworkService::getScheduledTasks(const std::optional<QString> &cursor)
{
    _logger.info(rest::requestArrow + u"fetching Scheduled Tasks"_s);
    return guarded(_repository->getScheduledTasks(cursor), {rest::errorLine(u"fetching scheduled tasks"_s)});
}

Future<RestResult> MessageNetworkService::getScheduledTask(const QString &taskId)
{
    return scheduledTaskRequest(_repository->getScheduledTask(taskId));
}

Future<RestResult> MessageNetworkService::createScheduledTask(const core::JsonObject &body)
{
    return scheduledTaskRequest(_repository->createScheduledTask(body));
}

Future<RestResult> MessageNetworkService::updateScheduledTask(const QString &taskId,
                                                              const core::JsonObject &body)
{
    return scheduledTaskRequest(_repository->updateScheduledTask(taskId, body));
}

Future<RestResult> MessageNetworkService::deleteScheduledTask(const QString &taskId)
{
    _logger.info(rest::requestArrow + u"deleting Scheduled Task: "_s + taskId);
    return guarded(_repository->deleteScheduledTask(taskId), {rest::errorLine(u"deleting scheduled task"_s)});
}

Future<RestResult> MessageNetworkService::scheduledTaskAction(const QString &taskId, const QString &action)
{
    // The action text becomes the last path segment and is not checked against known actions, so
    // the caller decides which operation runs.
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
    // Both ids are needed, since the path names the run below its task.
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

// Moves a failure from one outcome type to another. The repository's outcome holds raw JSON and
// the service's holds a record, so only the error can be carried over, not the outcome itself.
template <typename T> core::RestOutcome<T> failed(const core::RestFailure &f)
{
    return unexpected(f);
}

} // namespace

Future<core::RestOutcome<ChatUploadConstraintsDto>> MessageNetworkService::getUploadConstraints()
{
    const QentLogger logger = _logger;
    return _repository->getUploadConstraints().then(
        nullptr,
        [logger](
            const core::RestOutcome<core::JsonObject> &data) -> core::RestOutcome<ChatUploadConstraintsDto> {
            if (!data) {
                // Only an HTTP error is logged; a refused path has none and passes through without
                // a log line. Both kinds are returned unchanged, without handleError.
                if (data.error().httpError)
                    logger.error(rest::errorLine(u"fetching upload constraints"_s) +
                                 data.error().httpError->message);
                return failed<ChatUploadConstraintsDto>(data.error());
            }
            // A reply can succeed as HTTP and still not be a readable record. That case becomes an
            // invalid failure with the reader's message and the endpoint, so the caller handles a
            // single error type.
            auto read = ChatUploadConstraintsDto::fromJson(data.value());
            if (!read)
                return unexpected(
                    core::RestFailure::invalid(read.error().message, netkeys::uploadConstraints));
            return read.value();
        });
}

Future<core::RestOutcome<QList<ChatPresignedUploadDto>>>
MessageNetworkService::presignUploads(const QList<ChatUploadFileDto> &files)
{
    _logger.info(rest::requestArrow + u"preparing presigned uploads ("_s + QString::number(files.size()) +
                 u")"_s);
    core::JsonArray list;
    for (const ChatUploadFileDto &f : files)
        list.append(f.toJson());
    const QentLogger logger = _logger;
    return _repository->presignUploads(list).then(
        nullptr,
        [logger](const core::RestOutcome<std::optional<core::JsonObject>> &reply)
            -> core::RestOutcome<QList<ChatPresignedUploadDto>> {
            if (!reply) {
                const core::RestFailure &failure = reply.error();
                // A failure without an HTTP error is complete already. An HTTP error is logged by
                // its message and then mapped, which ends in one of the two ways below.
                if (!failure.httpError)
                    return failed<QList<ChatPresignedUploadDto>>(failure);
                logger.error(rest::errorLine(u"presigning uploads"_s) + failure.httpError->message);
                auto mapped = QentAppException::handleError(*failure.httpError);
                core::RestFailure out;
                if (!mapped) {
                    out.other = mapped.error();
                    return unexpected(out);
                }
                // A ServerResponse from handleError is no success here, since it brings no
                // uploads. A failure is built from it: the server's message if there is one,
                // otherwise its error text, with the operation and path added.
                out.other.message = mapped.value().serverMessage().value_or(mapped.value().error());
                out.other.operation = u"attachment.presign"_s;
                out.other.endpoint = failure.httpError->request.path;
                // The status code is copied only when a response exists and the code is above
                // zero, so a request that got no answer leaves statusCode untouched.
                if (failure.httpError->response && failure.httpError->response->statusCode > 0)
                    out.other.statusCode = failure.httpError->response->statusCode;
                out.other.category = u"upload"_s;
                return unexpected(out);
            }
            QList<ChatPresignedUploadDto> uploads;
            // A reply without a body counts as no uploads, not as an error.
            if (!reply.value())
                return uploads;
            const core::JsonObject &body = *reply.value();
            const core::JsonValue data = body.value(u"data"_s);
            // The list may sit under data or at the top: {"data":{"uploads":[a]}} and
            // {"uploads":[a]} lead to the same list. Once data is an object only that object is
            // searched, so a top-level list beside it is ignored.
            const core::JsonValue entries =
                data.isMap() ? data.toMap().value(u"uploads"_s) : body.value(u"uploads"_s);
            // A missing or null list gives an empty result; a value of another type, such as a
            // text, is an error.
            if (entries.isUndefined() || entries.isNull())
                return uploads;
            if (!entries.isArray())
                return unexpected(
                    core::RestFailure::invalid(u"\"uploads\" is not a list"_s, netkeys::uploadPresign));
            for (const core::JsonValue item : entries.toArray()) {
                // Items that are not objects are skipped without an error: three items with one
                // text among them give two uploads. Callers must not assume one entry per file.
                if (item.isMap())
                    uploads.append(ChatPresignedUploadDto::fromJson(item.toMap()));
            }
            return uploads;
        });
}

Future<core::RestOutcome<ChatMultipartUploadDto>>
MessageNetworkService::initiateMultipartUpload(const ChatUploadFileDto &file, const QString &kind)
{
    // kind is added to the file's own JSON here, so the repository only has to wrap the finished
    // object under file.
    core::JsonObject withKind = file.toJson();
    withKind.insert(u"kind"_s, kind);
    return _repository->initiateMultipartUpload(withKind).then(
        nullptr,
        [](const core::RestOutcome<core::JsonObject> &data) -> core::RestOutcome<ChatMultipartUploadDto> {
            if (!data)
                return failed<ChatMultipartUploadDto>(data.error());
            return ChatMultipartUploadDto::fromJson(data.value());
        });
}

Future<core::RestOutcome<ChatMultipartInspectionDto>>
MessageNetworkService::inspectMultipartUpload(const QString &uploadId)
{
    return _repository->inspectMultipartUpload(uploadId).then(
        nullptr,
        [](const core::RestOutcome<core::JsonObject> &data) -> core::RestOutcome<ChatMultipartInspectionDto> {
            if (!data)
                return failed<ChatMultipartInspectionDto>(data.error());
            // This record's reader can fail. The failure then names the shared multipart path,
            // without the upload id.
            auto read = ChatMultipartInspectionDto::fromJson(data.value());
            if (!read)
                return unexpected(core::RestFailure::invalid(read.error().message, netkeys::uploadMultipart));
            return read.value();
        });
}

Future<core::RestOutcome<ChatMultipartPartDto>>
MessageNetworkService::signMultipartPart(const QString &uploadId, qint64 partNumber)
{
    return _repository->signMultipartPart(uploadId, partNumber)
        .then(nullptr,
              [](const core::RestOutcome<core::JsonObject> &data) -> core::RestOutcome<ChatMultipartPartDto> {
                  if (!data)
                      return failed<ChatMultipartPartDto>(data.error());
                  return ChatMultipartPartDto::fromJson(data.value());
              });
}

Future<core::RestOutcome<ChatAttachmentPayloadDto>>
MessageNetworkService::completeMultipartUpload(const QString &uploadId, const QString &sha256,
                                               const QList<ChatMultipartPartDto> &parts)
{
    core::JsonArray list;
    for (const ChatMultipartPartDto &p : parts) {
        core::JsonObject entry;
        entry.insert(u"partNumber"_s, p.partNumber);
        // The key is present even without an etag: part 2 then gives {"partNumber":2,"etag":null}.
        // The parts go out in the order of the given list; nothing here sorts them.
        entry.insert(u"etag"_s, p.etag ? core::JsonValue(*p.etag) : core::JsonValue(nullptr));
        list.append(entry);
    }
    return _repository->completeMultipartUpload(uploadId, sha256, list)
        .then(nullptr,
              [](const core::RestOutcome<core::JsonObject> &data)
                  -> core::RestOutcome<ChatAttachmentPayloadDto> {
                  if (!data)
                      return failed<ChatAttachmentPayloadDto>(data.error());
                  const core::JsonValue attachment = data.value().value(u"attachment"_s);
                  // A reply whose attachment is missing or not an object is read as an empty
                  // record and not reported as a failure at this point.
                  return ChatAttachmentPayloadDto::fromJson(attachment.isMap() ? attachment.toMap()
                                                                               : core::JsonObject());
              });
}

} // namespace osvara::chat
