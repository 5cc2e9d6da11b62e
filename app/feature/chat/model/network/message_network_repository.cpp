/*
 * Turns each chat operation into an HTTP request and reads the reply into an outcome. A method
 * joins the path, fills the query or body, passes the request through send to the shared client,
 * and attaches a reader such as asEnvelope, asList or asReplyData. If no path can be built from
 * the given ids, it returns a finished future with a failure and no request goes out. Bodies built
 * as core::JsonObject go through orderedRequest, which keeps their key order; the small fixed ones
 * go through jsonRequest. The methods share only the client pointer.
 */
#include "feature/chat/model/network/message_network_repository.h"

#include "core/json/json_text.h"
#include "core/network/path_segment.h"
#include "feature/chat/model/network/chat_network_keys.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::chat {
namespace {

// Missing, empty and white-space-only texts all count as blank, so callers may dereference the
// optional once this returns false.
bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// Fills only the other part of the failure, as no HTTP exchange took place. Code that tests
// httpError, such as the service's transcribeAudio, then hands this failure on unmapped. The
// endpoint is the fixed base path, without the id that could not be used.
core::RestFailure refusedPath(const QString &endpoint)
{
    core::RestFailure f;
    f.other.message = u"This item is not available."_s;
    f.other.category = core::rest::invalidRequestCategory;
    f.other.endpoint = endpoint;
    return f;
}

// The future is already complete, so a caller handles a refused id in the same way as a failed
// request. T cannot be deduced from the endpoint and is named at the call:
// std::optional<ServerResponse> for envelope methods, core::JsonObject for those that return reply
// data.
template <typename T> Future<core::RestOutcome<T>> refused(const QString &endpoint)
{
    return Future<core::RestOutcome<T>>::ready(unexpected(refusedPath(endpoint)));
}

// Leaving out the body differs from passing an empty QJsonObject: the first leaves json unset, the
// second sets it to {}. QJsonObject sorts its keys, so a body whose key order must hold goes
// through orderedRequest instead.
HttpRequest jsonRequest(QByteArray verb, const QString &path, std::optional<QJsonValue> body = std::nullopt)
{
    HttpRequest r;
    r.method = std::move(verb);
    r.path = path;
    r.json = std::move(body);
    return r;
}

Future<core::EnvelopeOutcome> asEnvelope(Future<HttpResult> sent)
{
    return sent.then(nullptr, [](const HttpResult &result) { return core::rest::envelope(result); });
}

Future<core::EnvelopeOutcome> asList(Future<HttpResult> sent, const QString &listKey, const QStringList &lift)
{
    // listKey and lift are captured by value because callers pass temporaries, which may be gone
    // by the time the reply is read; references would dangle.
    return sent.then(nullptr, [listKey, lift](const HttpResult &result) {
        return core::rest::flattenedEnvelope(result, listKey, lift);
    });
}

// A JSON body whose keys go out in the order they were inserted.
HttpRequest orderedRequest(QByteArray verb, const QString &path, const core::JsonObject &body)
{
    // The body is serialized here and sent as raw text, since a detour through QJsonObject would
    // sort the keys. For completeMultipartUpload that would put parts before sha256.
    HttpRequest r;
    r.method = std::move(verb);
    r.path = path;
    r.rawBody = core::JsonText::serialize(body);
    r.setHeader(u"content-type"_s, u"application/json"_s);
    return r;
}

Future<core::RestOutcome<core::JsonObject>> asReplyData(Future<HttpResult> sent)
{
    return sent.then(nullptr, [](const HttpResult &result) { return core::rest::replyData(result); });
}

} // namespace

// Keys are added in a fixed order, and those without a value are left out rather than sent as
// null. With conversation "c1", client id "m1", no folder, text " hi " and no attachments or meta,
// the body has conversationId, clientMessageId, channel, channelType and text, in that order, with
// text "hi".
core::JsonObject sendMessageBody(const std::optional<QString> &conversationId, const QString &clientMessageId,
                                 const std::optional<QString> &folderId, const QString &text,
                                 const core::JsonArray &attachments, const core::JsonObject &meta)
{
    core::JsonObject body;
    // blank also covers nullopt, so the dereference is reached only with a value. The id itself
    // goes out as given, without trimming.
    if (!blank(conversationId))
        body.insert(u"conversationId"_s, *conversationId);
    if (!clientMessageId.trimmed().isEmpty())
        body.insert(u"clientMessageId"_s, clientMessageId);
    if (!blank(folderId))
        body.insert(u"folderId"_s, *folderId);
    body.insert(u"channel"_s, netkeys::channelMobile);
    body.insert(u"channelType"_s, netkeys::channelTypeWebsocket);
    // The text is trimmed once, for both the test and the value. A message of white space alone
    // gets no text key, just like one that has only attachments.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        body.insert(u"text"_s, trimmed);
    if (!attachments.isEmpty())
        body.insert(u"attachments"_s, attachments);
    if (!meta.isEmpty())
        body.insert(u"meta"_s, meta);
    return body;
}

// The client must not be null: send and client() dereference it without a check.
MessageNetworkRepository::MessageNetworkRepository(std::shared_ptr<HttpClient> client)
    : _client(std::move(client))
{}

// Requests of this class leave through here, so this is the one place to change how they reach the
// client. The request is moved, so a caller that built it in a variable must not read it
// afterwards.
Future<HttpResult> MessageNetworkRepository::send(HttpRequest request)
{
    return _client->fetch(std::move(request));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::getConversations(const std::optional<QString> &cursor)
{
    HttpRequest r = jsonRequest("GET", netkeys::conversations);
    // The query gets limit=30 before applyCursor deals with the optional cursor. nextCursor is
    // named for lifting, so that the caller can pass it back in to reach the next page.
    r.query.addQueryItem(netkeys::limit, QString::number(netkeys::conversationPageSize));
    core::rest::applyCursor(r.query, cursor);
    return asList(send(std::move(r)), u"conversations"_s, {netkeys::nextCursor});
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::getConversationFolders()
{
    return asList(send(jsonRequest("GET", netkeys::conversationFolders)), u"folders"_s, {});
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::createConversationFolder(const QString &name)
{
    return asEnvelope(
        send(jsonRequest("POST", netkeys::conversationFolders, QJsonObject{{u"name"_s, name}})));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::renameConversationFolder(const QString &folderId,
                                                                                 const QString &name)
{
    // For folder f1 this gives /conversation-folders/f1/rename. The segments are handed over
    // apart, not as one string, so that a slash inside an id cannot split it in two.
    const auto path = joinPath(netkeys::conversationFolders, {folderId, u"rename"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::conversationFolders);
    return asEnvelope(send(jsonRequest("POST", *path, QJsonObject{{u"name"_s, name}})));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::deleteConversationFolder(const QString &folderId)
{
    const auto path = joinPath(netkeys::conversationFolders, {folderId});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::conversationFolders);
    return asEnvelope(send(jsonRequest("DELETE", *path)));
}

Future<core::EnvelopeOutcome>
MessageNetworkRepository::moveConversationToFolder(const QString &conversationId,
                                                   const std::optional<QString> &folderId)
{
    const auto path = joinPath(netkeys::conversations, {conversationId, u"move"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::conversations);
    // A missing or blank folder is sent as an explicit null. The key stays in the body, which
    // tells "no folder" apart from a request that does not name one. A given id is trimmed, so "
    // f1 " goes out as "f1".
    const QJsonValue folder =
        blank(folderId) ? QJsonValue(QJsonValue::Null) : QJsonValue(folderId->trimmed());
    return asEnvelope(send(jsonRequest("POST", *path, QJsonObject{{u"folderId"_s, folder}})));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::renameConversation(const QString &conversationId,
                                                                           const QString &title)
{
    const auto path = joinPath(netkeys::conversations, {conversationId, u"rename"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::conversations);
    return asEnvelope(send(jsonRequest("POST", *path, QJsonObject{{u"title"_s, title}})));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::deleteConversation(const QString &conversationId)
{
    const auto path = joinPath(netkeys::conversations, {conversationId});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::conversations);
    return asEnvelope(send(jsonRequest("DELETE", *path)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::stopConversation(const QString &conversationId)
{
    const auto path = joinPath(netkeys::conversations, {conversationId, u"stop"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::conversations);
    return asEnvelope(send(jsonRequest("POST", *path, QJsonObject())));
}

// The limit goes into the query as given, without a range check. The reply has its own reader,
// historyEnvelope, in place of the list reader used for conversations.
Future<core::EnvelopeOutcome> MessageNetworkRepository::getMessages(const QString &conversationId,
                                                                    const std::optional<QString> &cursor,
                                                                    int limit)
{
    const auto path = joinPath(netkeys::conversations, {conversationId, u"history"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::conversations);
    HttpRequest r = jsonRequest("GET", *path);
    r.query.addQueryItem(netkeys::limit, QString::number(limit));
    core::rest::applyCursor(r.query, cursor);
    return send(std::move(r)).then(nullptr, [](const HttpResult &result) {
        return core::rest::historyEnvelope(result);
    });
}

Future<core::EnvelopeOutcome>
MessageNetworkRepository::getConversationApprovals(const QString &conversationId)
{
    const auto path = joinPath(netkeys::conversations, {conversationId, u"approvals"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::conversations);
    return asEnvelope(send(jsonRequest("GET", *path)));
}

// Only the approval id is part of the path. The conversation id is optional, goes into the body,
// and is left out when blank; the decision is passed on as given.
Future<core::EnvelopeOutcome> MessageNetworkRepository::resolveApproval(
    const QString &approvalId, const std::optional<QString> &conversationId, const QString &decision)
{
    const auto path = joinPath(netkeys::approvals, {approvalId, u"resolve"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::approvals);
    QJsonObject body{{u"decision"_s, decision}};
    if (!blank(conversationId))
        body.insert(u"conversationId"_s, conversationId->trimmed());
    return asEnvelope(send(jsonRequest("POST", *path, body)));
}

// Posts a finished body; the free function of the same name builds one.
Future<core::EnvelopeOutcome> MessageNetworkRepository::sendMessageBody(const core::JsonObject &body)
{
    return asEnvelope(send(orderedRequest("POST", netkeys::messages, body)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::deleteMessage(const QString &messageId)
{
    const auto path = joinPath(netkeys::messages, {messageId});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::messages);
    return asEnvelope(send(jsonRequest("DELETE", *path)));
}

Future<core::RestOutcome<core::JsonObject>> MessageNetworkRepository::getUploadConstraints()
{
    return asReplyData(send(jsonRequest("GET", netkeys::uploadConstraints)));
}

Future<core::RestOutcome<std::optional<core::JsonObject>>>
MessageNetworkRepository::presignUploads(const core::JsonArray &files)
{
    // The reply is read with bodyRecord and not asReplyData, so the service sees the whole body
    // with data still in place, and can tell when there was no body.
    core::JsonObject body;
    body.insert(u"files"_s, files);
    return send(orderedRequest("POST", netkeys::uploadPresign, body))
        .then(nullptr, [](const HttpResult &result) { return core::rest::bodyRecord(result); });
}

Future<core::RestOutcome<core::JsonObject>>
MessageNetworkRepository::initiateMultipartUpload(const core::JsonObject &fileWithKind)
{
    core::JsonObject body;
    body.insert(u"file"_s, fileWithKind);
    return asReplyData(send(orderedRequest("POST", netkeys::uploadMultipart, body)));
}

Future<core::RestOutcome<core::JsonObject>>
MessageNetworkRepository::inspectMultipartUpload(const QString &uploadId)
{
    const auto path = joinPath(netkeys::uploadMultipart, {uploadId});
    if (!path)
        return refused<core::JsonObject>(netkeys::uploadMultipart);
    return asReplyData(send(jsonRequest("GET", *path)));
}

Future<core::RestOutcome<core::JsonObject>>
MessageNetworkRepository::signMultipartPart(const QString &uploadId, qint64 partNumber)
{
    // For upload u1 and part 3 the path is /uploads/multipart/u1/parts/3. The number is not
    // range-checked here, and the POST has no JSON body.
    const auto path = joinPath(netkeys::uploadMultipart, {uploadId, u"parts"_s, QString::number(partNumber)});
    if (!path)
        return refused<core::JsonObject>(netkeys::uploadMultipart);
    return asReplyData(send(jsonRequest("POST", *path)));
}

Future<core::RestOutcome<core::JsonObject>>
MessageNetworkRepository::completeMultipartUpload(const QString &uploadId, const QString &sha256,
                                                  const core::JsonArray &parts)
{
    const auto path = joinPath(netkeys::uploadMultipart, {uploadId, u"complete"_s});
    if (!path)
        return refused<core::JsonObject>(netkeys::uploadMultipart);
    core::JsonObject body;
    body.insert(u"sha256"_s, sha256);
    body.insert(u"parts"_s, parts);
    HttpRequest r = orderedRequest("POST", *path, body);
    r.receiveTimeoutMs = netkeys::multipartCompleteReceiveTimeoutMs;
    return asReplyData(send(std::move(r)));
}

namespace {

// A fresh form for every transmission: the text field and the file streamed from disk.
std::shared_ptr<QHttpMultiPart> dictationForm(const QString &clientRequestId, const QString &filePath)
{
    // The file is opened before the form is made, so a failed open returns null and unique_ptr
    // frees the QFile.
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    auto form = std::make_shared<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart idPart;
    idPart.setHeader(QNetworkRequest::ContentDispositionHeader, u"form-data; name=\"clientRequestId\""_s);
    idPart.setBody(clientRequestId.toUtf8());
    form->append(idPart);
    QHttpPart audio;
    audio.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        QString(u"form-data; name=\"audio\"; filename=\""_s + netkeys::dictationFileName + u"\""_s));
    audio.setHeader(QNetworkRequest::ContentTypeHeader, u"application/octet-stream"_s);
    // setBodyDevice does not take ownership, and the device must live as long as the form is being
    // sent. Making the form its parent ties the two lifetimes: deleting the form deletes the file
    // too.
    QFile *body = file.release();
    body->setParent(form.get());
    audio.setBodyDevice(body);
    // append copies the part, so the headers and the body device must be set before this call.
    form->append(audio);
    return form;
}

} // namespace

Future<core::EnvelopeOutcome> MessageNetworkRepository::transcribeAudio(const QString &clientRequestId,
                                                                        const QString &filePath)
{
    // The form is built once the file's length is known; a missing file sends nothing.
    const QFileInfo info(filePath);
    // isFile also rejects a directory. Like refusedPath, this fills only the other part of the
    // failure, so the caller meets it in the same branch as a refused path, told apart by the
    // category.
    if (!info.isFile() || !info.isReadable()) {
        core::RestFailure f;
        f.other.message = u"The recording could not be read."_s;
        f.other.category = u"file"_s;
        f.other.endpoint = netkeys::transcriptions;
        return Future<core::EnvelopeOutcome>::ready(unexpected(f));
    }
    HttpRequest r;
    r.method = "POST";
    r.path = netkeys::transcriptions;
    // The factory captures copies of both texts because it is stored in the request and can
    // outlive this method. Each call opens the file again and builds a new form, since a sent
    // form's device has already been read.
    r.multipartFactory = [clientRequestId, filePath] { return dictationForm(clientRequestId, filePath); };
    r.multipart = r.multipartFactory();
    r.sendTimeoutMs = netkeys::transcriptionSendTimeoutMs;
    r.receiveTimeoutMs = netkeys::transcriptionReceiveTimeoutMs;
    return asEnvelope(send(std::move(r)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::getProfile()
{
    return asEnvelope(send(jsonRequest("GET", netkeys::usersMe)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::getCreditBalance()
{
    return asEnvelope(send(jsonRequest("GET", netkeys::creditBalance)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::getModelStrengthOptions()
{
    return asEnvelope(send(jsonRequest("GET", netkeys::modelStrengthOptions)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::updateModelStrength(const QString &strength)
{
    return asEnvelope(
        send(jsonRequest("PATCH", netkeys::modelStrength, QJsonObject{{u"modelStrength"_s, strength}})));
}

Future<core::EnvelopeOutcome>
MessageNetworkRepository::getScheduledTasks(const std::optional<QString> &cursor)
{
    HttpRequest r = jsonRequest("GET", netkeys::tasks);
    core::rest::applyCursor(r.query, cursor);
    return asList(send(std::move(r)), u"tasks"_s, {netkeys::nextCursor});
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::getScheduledTask(const QString &taskId)
{
    const auto path = joinPath(netkeys::tasks, {taskId});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::tasks);
    return asEnvelope(send(jsonRequest("GET", *path)));
}

// Shared route for task calls that consist of a path and a small body. subPath holds the segments
// after /tasks, so {"t1", "runs", "r2", "approve"} gives /tasks/t1/runs/r2/approve. An empty body
// is still sent, as {}.
Future<core::EnvelopeOutcome> MessageNetworkRepository::taskRequest(const QByteArray &verb,
                                                                    const QStringList &subPath,
                                                                    const QJsonObject &body)
{
    const auto path = joinPath(netkeys::tasks, subPath);
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::tasks);
    return asEnvelope(send(jsonRequest(verb, *path, body)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::createScheduledTask(const core::JsonObject &body)
{
    return asEnvelope(send(orderedRequest("POST", netkeys::tasks, body)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::updateScheduledTask(const QString &taskId,
                                                                            const core::JsonObject &body)
{
    const auto path = joinPath(netkeys::tasks, {taskId});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::tasks);
    return asEnvelope(send(orderedRequest("PATCH", *path, body)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::deleteScheduledTask(const QString &taskId)
{
    const auto path = joinPath(netkeys::tasks, {taskId});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::tasks);
    return asEnvelope(send(jsonRequest("DELETE", *path)));
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::scheduledTaskAction(const QString &taskId,
                                                                            const QString &action)
{
    return taskRequest("POST", {taskId, action}, QJsonObject());
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::ensureScheduledTaskConversation(const QString &taskId)
{
    return taskRequest("POST", {taskId, u"conversation"_s}, QJsonObject());
}

Future<core::EnvelopeOutcome>
MessageNetworkRepository::getScheduledTaskRuns(const QString &taskId, const std::optional<QString> &cursor)
{
    const auto path = joinPath(netkeys::tasks, {taskId, u"runs"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::tasks);
    HttpRequest r = jsonRequest("GET", *path);
    core::rest::applyCursor(r.query, cursor);
    return asList(send(std::move(r)), u"runs"_s, {netkeys::nextCursor});
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::approveScheduledTaskCheckpoint(const QString &taskId,
                                                                                       const QString &runId)
{
    return taskRequest("POST", {taskId, u"runs"_s, runId, u"approve"_s}, QJsonObject());
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::cancelScheduledTaskRun(const QString &taskId,
                                                                               const QString &runId)
{
    return taskRequest("POST", {taskId, u"runs"_s, runId, u"cancel"_s}, QJsonObject());
}

Future<core::EnvelopeOutcome> MessageNetworkRepository::getTaskRunFeed(const std::optional<QString> &cursor)
{
    HttpRequest r = jsonRequest("GET", netkeys::taskRuns);
    core::rest::applyCursor(r.query, cursor);
    // Besides the cursor this feed lifts unreadCount, so the count is asked for together with the
    // page.
    return asList(send(std::move(r)), u"runs"_s, {netkeys::nextCursor, netkeys::unreadCount});
}

// A run is addressed by its own id under /task-runs here, while approve and cancel name it below
// its task.
Future<core::EnvelopeOutcome> MessageNetworkRepository::markTaskRunViewed(const QString &runId)
{
    const auto path = joinPath(netkeys::taskRuns, {runId, u"viewed"_s});
    if (!path)
        return refused<std::optional<ServerResponse>>(netkeys::taskRuns);
    return asEnvelope(send(jsonRequest("POST", *path, QJsonObject())));
}

} // namespace osvara::chat
