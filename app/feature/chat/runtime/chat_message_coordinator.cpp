/*
 * Turns chat actions into REST calls and reduces each reply to a small result on a future. Sending
 * is the one action that also writes to the runtime port: the user's row, the typing label and the
 * processing flag go in before the request leaves, and a failed reply marks that same row failed
 * and clears the flag. The calls go through the functions held in Rest, and an injected check
 * decides whether a server response counts as an error. After a successful send nothing here
 * clears the processing flag.
 */
#include "feature/chat/runtime/chat_message_coordinator.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

const QString sendWorkingLabel = u"Osvara is working..."_s;

// Ids arrive as JSON strings or numbers. A number is cut to an integer, so 42.0 reads as "42".
// Other kinds of value give an empty string, which the callers treat as no id.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return {};
}

} // namespace

// The functions capture the message service as a plain pointer, so it has to outlive every copy of
// the Rest that may still be called.
ChatMessageCoordinator::Rest ChatMessageCoordinator::Rest::over(MessageNetworkService *s,
                                                                ChatUploadService *uploads)
{
    Rest r;
    r.send = [s](const SendMessageRequest &request) { return s->sendMessage(request); };
    r.stop = [s](const QString &id) { return s->stopConversation(id); };
    r.resolveApproval = [s](const QString &a, const std::optional<QString> &c, const QString &d) {
        return s->resolveApproval(a, c, d);
    };
    r.deleteMessage = [s](const QString &id) { return s->deleteMessage(id); };
    if (uploads) {
        // The upload service is held weakly: once it is destroyed, a call answers with a ready
        // failure instead of reaching a dead object. Without an upload service the function stays
        // empty, which uploadAttachmentPaths tests for.
        QPointer<ChatUploadService> service(uploads);
        r.upload = [service](const QStringList &paths, const ChatUploadService::CancelTokens &tokens,
                             ChatUploadService::Progress progress, ChatUploadService::StateReport state,
                             const QHash<QString, QString> &resume) {
            if (!service)
                return core::Future<ChatUploadService::Result>::ready(
                    ChatUploadService::Result(core::unexpected(
                        UploadFailure{LocalFileError{QString(), u"Uploads are not available"_s}})));
            return service->uploadInboundAttachments(paths, tokens, std::move(progress), std::move(state),
                                                     resume);
        };
    }
    return r;
}

core::Future<core::Expected<ChatMessageCoordinator::UploadedAttachments, UploadFailure>>
ChatMessageCoordinator::uploadAttachmentPaths(const QStringList &paths,
                                              const ChatUploadService::CancelTokens &cancelTokens,
                                              ChatUploadService::Progress progress,
                                              ChatUploadService::StateReport onAttachmentUploadState,
                                              const QHash<QString, QString> &resumeMultipartUploadIds)
{
    using Result = core::Expected<UploadedAttachments, UploadFailure>;
    // Calling an empty std::function throws, so a missing pipeline is answered here as an ordinary
    // upload failure.
    if (!_rest.upload)
        return core::Future<Result>::ready(Result(
            core::unexpected(UploadFailure{LocalFileError{QString(), u"Uploads are not available"_s}})));
    core::Promise<Result> done;
    _rest
        .upload(paths, cancelTokens, std::move(progress), std::move(onAttachmentUploadState),
                resumeMultipartUploadIds)
        .onFinished(this, [paths, done](const ChatUploadService::Result &uploaded) {
            if (!uploaded)
                return done.resolve(Result(core::unexpected(uploaded.error())));
            UploadedAttachments byPath;
            const auto &payloads = uploaded.value();
            // Pairs by index and stops at the shorter list: three paths with two payloads give two
            // entries. A path listed twice keeps its later payload, because insert replaces.
            for (qsizetype i = 0; i < paths.size() && i < payloads.size(); ++i)
                byPath.insert(paths.at(i), payloads.at(i));
            done.resolve(Result(byPath));
        });
    return done.future();
}

ChatMessageCoordinator::ChatMessageCoordinator(Rest rest, ErrorCheck errorOccured, ChatRuntimePort &runtime,
                                               std::function<qint64()> nowMs, QObject *parent)
    : QObject(parent), _rest(std::move(rest)), _errorOccured(std::move(errorOccured)), _runtime(runtime),
      _nowMs(std::move(nowMs))
{
    // The clock feeds the temporary message ids. A caller may pass its own to make them
    // predictable.
    if (!_nowMs)
        _nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

QString ChatMessageCoordinator::normalizeDecision(const QString &decision)
{
    // Case and outer spaces do not matter, so " Deny " gives "deny".
    QString d = decision.trimmed().toLower();
    if (d == u"allow-always"_s || d == u"deny"_s)
        return d;
    return u"allow-once"_s;
}

std::optional<QString>
ChatMessageCoordinator::conversationIdFromSendResponse(const core::ServerResponse &response)
{
    if (response.data().isObject()) {
        const QJsonObject data = response.data().toObject();
        // Candidates stand in order of preference: the nested conversation's id, then
        // conversationId, then a bare id. The first one that is not blank wins, so
        // {"conversationId": 7, "id": "m1"} gives "7".
        QStringList candidates;
        if (data.value(u"conversation"_s).isObject()) {
            const QJsonObject c = data.value(u"conversation"_s).toObject();
            // Here _id is read only when the id key is absent. A blank id is still passed over
            // below, and the raw body is then tried, where a blank id does fall back to _id.
            candidates << (c.contains(u"id"_s) ? textOf(c.value(u"id"_s)) : textOf(c.value(u"_id"_s)));
        }
        candidates << textOf(data.value(u"conversationId"_s));
        if (data.contains(u"id"_s))
            candidates << textOf(data.value(u"id"_s));
        for (const QString &candidate : candidates)
            if (!candidate.isEmpty())
                return candidate;
    }
    // toObject gives an empty object for a missing or mistyped level, so the chain needs no tests
    // and ends in an empty id, returned as nullopt.
    const QJsonObject &raw = response.json();
    const QJsonObject conversation = raw.value(u"data"_s).toObject().value(u"conversation"_s).toObject();
    QString id = textOf(conversation.value(u"id"_s));
    if (id.isEmpty())
        id = textOf(conversation.value(u"_id"_s));
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

core::Future<SendMessageResult> ChatMessageCoordinator::sendMessage(
    const QStringList &attachmentPaths, const QString &text, const std::optional<QString> &conversationId,
    const std::optional<QString> &folderId, const QList<ChatAttachmentPayloadDto> &inboundAttachments,
    const core::JsonObject &metadata, const QString &userId)
{
    const QString trimmed = text.trimmed();
    // With no text, paths or payloads there is nothing to send. The result has ok false, and
    // neither a row nor a request is made.
    if (trimmed.isEmpty() && attachmentPaths.isEmpty() && inboundAttachments.isEmpty())
        return core::Future<SendMessageResult>::ready({});
    // One id ties the send together: it is the row's id, its client id and the client id in the
    // request. A later row carrying it as clientMessageId can then find this row through
    // ChatMessageProcessor::mergeTarget.
    const QString tempId = u"temp-"_s + QString::number(_nowMs());
    ChatMessage row;
    row.id = tempId;
    row.clientMessageId = tempId;
    row.conversationId = conversationId;
    row.userId = userId;
    row.sender = MessageSender::user;
    row.channel = MessageChannel::websocket;
    row.status = MessageStatus::delivered;
    row.trigger = MessageTrigger::userMessage;
    row.createdAt = ChatDateTime::now();
    row.isStreaming = false;
    row.content.text = trimmed;
    // The local paths go only into the row. The request below carries inboundAttachments, so files
    // have to be uploaded before this call.
    row.content.attachments = attachmentPaths;
    row.content.metadata = metadata;
    // The row, the typing label and the processing flag reach the view as one state.
    _runtime.inOneChange([&] {
        // The callback holds these locals by reference, so it must run before inOneChange returns.
        _runtime.addMessage(row);
        _runtime.startTyping(conversationId, sendWorkingLabel);
        _runtime.setProcessing({.conversationId = conversationId,
                                .isProcessing = true,
                                .isThinking = false,
                                .label = sendWorkingLabel,
                                .icon = ActivityIcon::lightbulbFilled,
                                .source = ProcessingActivitySource::fallback});
    });

    SendMessageRequest request;
    request.conversationId = conversationId;
    request.clientMessageId = tempId;
    request.folderId = folderId;
    request.content.text = trimmed;
    request.attachments = inboundAttachments;
    request.meta = metadata;

    core::Promise<SendMessageResult> done;
    const ErrorCheck check = _errorOccured;
    _rest.send(request).onFinished(
        this, [this, check, conversationId, tempId, done](const RestResult &reply) {
            const auto fail = [&] {
                // the row stays, failed, in the conversation it was sent to
                _runtime.inOneChange([&] {
                    _runtime.updateMessageStatus(tempId, MessageStatus::failed, conversationId);
                    _runtime.setProcessing({.conversationId = conversationId,
                                            .isProcessing = false,
                                            .isThinking = false,
                                            .source = ProcessingActivitySource::fallback});
                });
                // The caller gets ok false with no ids, although the failed row stays on show.
                done.resolve({});
            };
            // The transport error is tested first because value() needs a successful reply. The
            // check comes before the test for an empty response, so it also sees replies without
            // one, which stopAgent and resolveApproval keep from it.
            if (!reply || check(reply.value()) || !reply.value())
                return fail(); // a transport failure fails the same way, without a toast
            // The conversation id is taken from the response, as a send may start without one.
            done.resolve({true, conversationIdFromSendResponse(*reply.value()), tempId});
        });
    return done.future();
}

core::Future<bool> ChatMessageCoordinator::stopAgent(const QString &conversationId)
{
    const QString id = conversationId.trimmed();
    // A blank id answers false at once, without a request.
    if (id.isEmpty())
        return core::Future<bool>::ready(false);
    core::Promise<bool> done;
    const ErrorCheck check = _errorOccured;
    _rest.stop(id).onFinished(this, [check, done](const RestResult &reply) {
        // True needs all three: a reply, a response in it, and a pass from the error check.
        done.resolve(reply && reply.value() && !check(reply.value()));
    });
    return done.future();
}

core::Future<bool> ChatMessageCoordinator::resolveApproval(const QString &approvalId,
                                                           const std::optional<QString> &conversationId,
                                                           const QString &decision)
{
    core::Promise<bool> done;
    const ErrorCheck check = _errorOccured;
    _rest.resolveApproval(approvalId.trimmed(), conversationId, normalizeDecision(decision))
        .onFinished(this, [check, done](const RestResult &reply) {
            done.resolve(reply && reply.value() && !check(reply.value()));
        });
    return done.future();
}

core::Future<core::Expected<bool, core::QentAppException>>
ChatMessageCoordinator::deleteMessage(const QString &messageId)
{
    using Result = core::Expected<bool, core::QentAppException>;
    const QString id = messageId.trimmed();
    // A blank id is a plain false and not an error, since no request was made.
    if (id.isEmpty())
        return core::Future<Result>::ready(Result(false));
    core::Promise<Result> done;
    const ErrorCheck check = _errorOccured;
    _rest.deleteMessage(id).onFinished(this, [check, done](const RestResult &reply) {
        if (!reply)
            return done.resolve(Result(core::unexpected(reply.error())));
        // False means the check found an error in the reply, whereas a transport failure has
        // already been returned as the exception. A reply without a response is left to the check.
        done.resolve(Result(!check(reply.value())));
    });
    return done.future();
}

} // namespace osvara::chat
