/*
 * Turns local files into chat attachments: a call resolves the upload constraints, checks and
 * hashes the paths in turn, plans the transfers, sends the files one after the other and resolves
 * with the attachment payloads. Files below the multipart threshold, and large ones that are
 * neither audio nor video, travel as a single PUT to a presigned address; large audio and video go
 * in separately signed parts that a later call can resume. Each call keeps its state in a shared
 * object whose stored steps hold it weakly, while the pending continuations own it. Failures come
 * back as UploadFailure values inside the futures, and the first one ends the call. Constraints
 * are cached on the service and shared between calls until they expire.
 */
#include "feature/chat/model/upload/chat_upload_service.h"

#include "core/http/url_policy.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/model/upload/file_range_device.h"
#include "feature/chat/model/upload/upload_media.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::chat {

// Tries the alternatives in turn. The last one is dereferenced without a test, so this relies on a
// failure holding exactly one of upload, cancellation or local file error.
QString UploadFailure::message() const
{
    if (const auto *u = upload())
        return u->message;
    if (const auto *c = cancellation())
        return c->message;
    return localFile()->message;
}

namespace {

template <typename T> using Outcome = Expected<T, UploadFailure>;

// The upload id is what a caller can hand back through resumeIds to continue a multipart upload;
// without it a retry starts afresh.
UploadFailure failWith(const QString &message, bool retryable, std::optional<QString> uploadId = std::nullopt)
{
    return UploadFailure{ChatUploadException{message, retryable, std::move(uploadId)}};
}

// The file name is appended to the message, so callers pass a text that ends in a colon and a
// space.
UploadFailure localFailure(const QString &path, const QString &message)
{
    return UploadFailure{LocalFileError{path, message + upload::fileNameOf(path)}};
}

QString capitalized(const QString &word)
{
    // The empty test must come first, because at(0) needs at least one character.
    return word.isEmpty() ? word : QString(word.at(0).toUpper() + word.mid(1));
}

// The server's message of a failed reply: "message", else "data"."message"; trimmed, when not blank.
std::optional<QString> serverMessageOf(const HttpError &error)
{
    // A body that is not a JSON object, such as an HTML error page, gives no message, and the
    // caller falls back to its own text.
    if (!error.response || !error.response->data.isObject())
        return std::nullopt;
    const QJsonObject body = error.response->data.toObject();
    // Numbers and booleans are turned into text. Null, arrays and objects yield an empty string,
    // which counts as no message below.
    auto textOf = [](const QJsonValue &v) -> QString {
        if (v.isString())
            return v.toString().trimmed();
        if (v.isDouble())
            return QString::number(v.toDouble());
        if (v.isBool())
            return v.toBool() ? u"true"_s : u"false"_s;
        return {};
    };
    QString message = textOf(body.value(u"message"_s));
    // The nested text is also consulted when the outer message exists but is blank after trimming.
    if (message.isEmpty() && body.value(u"data"_s).isObject())
        message = textOf(body.value(u"data"_s).toObject().value(u"message"_s));
    if (message.isEmpty())
        return std::nullopt;
    return message;
}

int statusOf(const HttpError &error)
{
    // Zero stands for "no response arrived". It is below 500, so uploadException does not mistake
    // it for a server error.
    return error.response ? error.response->statusCode : 0;
}

bool isTimeout(HttpErrorKind kind)
{
    return kind == HttpErrorKind::connectionTimeout || kind == HttpErrorKind::sendTimeout ||
           kind == HttpErrorKind::receiveTimeout;
}

// True when the file's length on disk is no longer the one announced.
bool fileChanged(const PreparedUploadFile &file)
{
    const QFileInfo info(file.path);
    // A path that has vanished or become a directory counts as changed too, not only one with a
    // different length.
    return !info.isFile() || info.size() != file.file.size;
}

// An entity tag that stands for more than one value.
bool severalTags(const QString &etag)
{
    // Looks for a complete quoted tag followed by a comma: "a", "b" matches, while "a,b" does not,
    // because its comma is inside the quotes. The static keeps the pattern compiled across calls.
    static const QRegularExpression several(u"^\\s*(W/)?\"[^\"]*\"\\s*,"_s);
    return several.match(etag).hasMatch();
}

} // namespace

ChatUploadService::ChatUploadService(std::shared_ptr<MessageNetworkService> service, QObject *parent)
    : QObject(parent), _service(std::move(service)), _clock([] { return QDateTime::currentDateTime(); })
{
    // These limits apply to _storage, the client that sends file bytes to presigned addresses; the
    // requests made through _service do not go through it.
    _storage.setTimeouts(80000, 80000, 80000);
}

// --- failure mapping ---

ChatUploadException ChatUploadService::uploadException(const HttpError &error,
                                                       const std::optional<QString> &uploadId,
                                                       const QString &kind)
{
    // The text and the retry flag are worked out separately, so a server message replaces the
    // wording but leaves the retry decision alone. For example, a 503 without a message gives "The
    // server could not finish the upload. Try again." and is retryable, while a 422 gives the
    // "could not be uploaded" text and is final.
    const int status = statusOf(error);
    QString message;
    // The server's own words win over the generic ones. Further down, a failure without a response
    // has status 0 and lands in the branch below 500 unless it was a timeout or a connection
    // error.
    if (const auto server = serverMessageOf(error))
        message = *server;
    else if (isTimeout(error.kind))
        message = u"The upload took too long. Check your connection and retry."_s;
    else if (error.kind == HttpErrorKind::connectionError)
        message = u"The upload lost its network connection."_s;
    else if (status < 500)
        message = u"The "_s + upload::kindNoun(kind) + u" could not be uploaded."_s;
    else
        message = u"The server could not finish the upload. Try again."_s;
    // A 409 is the one status below 500 that may be retried; other client errors would meet the
    // same answer again.
    const bool retryable = isTimeout(error.kind) || error.kind == HttpErrorKind::connectionError ||
                           status == 409 || status >= 500;
    return {message, retryable, uploadId};
}

ChatUploadException ChatUploadService::uploadException(const core::RestFailure &failure,
                                                       const std::optional<QString> &uploadId,
                                                       const QString &kind)
{
    // A failure that carries an HTTP error takes the mapping above; the rest of this overload
    // deals with failures that have none.
    if (failure.httpError)
        return uploadException(*failure.httpError, uploadId, kind);
    const QentAppException &e = failure.other;
    // For these two categories the exception's own message is dropped in favour of the generic
    // text, and the failure is retryable whatever its status.
    if (e.category == core::rest::invalidResponseCategory || e.category == core::rest::invalidRequestCategory)
        return {u"The "_s + upload::kindNoun(kind) + u" could not be uploaded."_s, true, uploadId};
    const QString trimmed = e.message.trimmed();
    // A missing status code counts as 0, so it does not make the failure retryable by itself.
    const bool retryable =
        e.category == u"timeout"_s || e.category == u"network"_s || e.statusCode.value_or(0) >= 500;
    return {trimmed.isEmpty() ? u"The upload could not be started."_s : trimmed, retryable, uploadId};
}

// --- constraints ---

Future<ChatUploadConstraintsDto> ChatUploadService::getConstraints()
{
    // Taken once, before the request, so the lifetime of the cached value is counted from the
    // start of the call and not from the arrival of the reply.
    const QDateTime now = _clock();
    if (_constraints && _constraintsValidUntil > now)
        return Future<ChatUploadConstraintsDto>::ready(*_constraints);
    QPointer<ChatUploadService> self(this);
    return _service->getUploadConstraints().then(
        nullptr, [self, now](const core::RestOutcome<ChatUploadConstraintsDto> &read) {
            // An empty extension list is treated like a failed read, because prepare would refuse
            // every file under it.
            const bool usable = read && !read.value().allowedExtensions.isEmpty();
            ChatUploadConstraintsDto chosen = usable ? read.value() : upload::defaultConstraints();
            // The answer is chosen before the service is checked, so the caller gets its
            // constraints even if the service is gone; only the caching is skipped then.
            if (self) {
                self->_constraints = chosen;
                // The fallback is cached as well, with its own lifetime, so a failing endpoint is
                // not asked again for each upload until that time runs out.
                self->_constraintsValidUntil = now.addSecs(usable ? upload::serverConstraintsTtlSeconds
                                                                  : upload::defaultConstraintsTtlSeconds);
            }
            return chosen;
        });
}

// --- preparing ---

Future<Expected<QString, LocalFileError>> ChatUploadService::hashFile(const QString &path, qint64 length,
                                                                      std::function<void(double)> onFraction)
{
    // Everything one hashing pass needs between two turns of the event loop. The step is stored
    // inside the state it works on, which is why it may only refer to that state weakly.
    struct Hashing {
        QFile file;
        QCryptographicHash hash{QCryptographicHash::Sha256};
        qint64 read = 0;
        // Starts at -1 so that the first chunk is reported even when it amounts to 0 percent.
        int lastPercent = -1;
        Promise<Expected<QString, LocalFileError>> promise;
        std::function<void()> step;
    };
    auto h = std::make_shared<Hashing>();
    h->file.setFileName(path);
    // Opening happens before any step is scheduled, so an unreadable file gives a future that is
    // already resolved.
    if (!h->file.open(QIODevice::ReadOnly))
        return Future<Expected<QString, LocalFileError>>::ready(
            unexpected(LocalFileError{path, u"The file could not be read: "_s + upload::fileNameOf(path)}));
    QPointer<ChatUploadService> self(this);
    // A strong pointer captured in the step would make the state own itself, and neither the file
    // handle nor the state would ever be released. The pending timer holds the strong reference
    // instead.
    std::weak_ptr<Hashing> weak = h;
    h->step = [weak, self, length, onFraction, path]() {
        auto state = weak.lock();
        if (!state)
            return;
        const QByteArray chunk = state->file.read(hashChunkBytes);
        // An empty read means either the end of the file or an error; the byte count and the
        // file's error state tell them apart.
        if (chunk.isEmpty()) {
            // A file that grew or shrank since prepare measured it fails here, so the digest and
            // the announced size describe the same bytes. An empty file passes at once: 0 bytes
            // read equals length 0, and no fraction is reported.
            if (state->read != length || state->file.error() != QFileDevice::NoError)
                state->promise.resolve(unexpected(LocalFileError{
                    path, u"The file changed while it was being read: "_s + upload::fileNameOf(path)}));
            else
                state->promise.resolve(QString::fromLatin1(state->hash.result().toHex()));
            return;
        }
        state->hash.addData(chunk);
        state->read += chunk.size();
        // The guard avoids a division by zero when a file that was empty at measuring time has
        // gained bytes since.
        const double fraction = length > 0 ? double(state->read) / double(length) : 1.0;
        const int percent = int(std::trunc(fraction * 100));
        // Reports only when the whole percent moves. With a length of 1000, going from 991 to 996
        // bytes stays at 99 and is silent; reaching 1000 reports 1.0.
        if (percent != state->lastPercent) {
            state->lastPercent = percent;
            onFraction(fraction);
        }
        // One chunk per turn of the event loop keeps the window responsive while a large file hashes.
        if (self)
            QTimer::singleShot(0, self, [state] { state->step(); });
    };
    auto future = h->promise.future();
    // The state lives until its last step has run.
    QTimer::singleShot(0, this, [h] { h->step(); });
    return future;
}

// Runs the cheap checks first and the hash last: extension, existence, size, then content. A
// refused file is therefore never read. The result holds what the later requests announce about
// the file: name, size, type and digest.
Future<ChatUploadService::PrepareResult>
ChatUploadService::prepare(const QString &path, const ChatUploadConstraintsDto &constraints,
                           std::optional<QString> resumeId, StateReport report)
{
    const QString name = upload::fileNameOf(path);
    const QString extension = upload::extensionOf(path);
    // A name without an extension is refused outright, whatever the list contains.
    if (extension.isEmpty() || !constraints.allowedExtensions.contains(extension))
        return Future<PrepareResult>::ready(unexpected(failWith(u"Unsupported file type: "_s + name, false)));
    const QFileInfo info(path);
    // Rejects directories as well as missing paths.
    if (!info.isFile())
        return Future<PrepareResult>::ready(
            unexpected(localFailure(path, u"The file could not be read: "_s)));
    // This one measurement serves the limit check, the check while hashing and the announced size;
    // fileChanged later compares the disk against it.
    const qint64 length = info.size();
    // A file of exactly the limit passes. The figure in the message is a whole-number division, so
    // a limit of 26214400 bytes reads as 25MB and a fraction of a megabyte is cut off.
    if (length > constraints.maxFileBytes)
        return Future<PrepareResult>::ready(
            unexpected(failWith(u"File too large (max "_s +
                                    QString::number(constraints.maxFileBytes / 1048576) + u"MB): "_s + name,
                                false)));
    const QString mimeType = upload::inferMimeType(path);
    // Announces the phase before the first chunk is read, which is also the only preparing report
    // an empty file gets.
    if (report)
        report(path, ChatUploadPhase::preparing, 0.0, resumeId);
    return hashFile(path, length,
                    [report, path, resumeId](double fraction) {
                        if (report)
                            report(path, ChatUploadPhase::preparing, fraction, resumeId);
                    })
        .then(
            nullptr,
            [path, name, length, mimeType](const Expected<QString, LocalFileError> &digest) -> PrepareResult {
                // The error stays a local file error, so the caller still learns which path
                // failed.
                if (!digest)
                    return unexpected(UploadFailure{digest.error()});
                PreparedUploadFile prepared;
                prepared.file.fileName = name;
                prepared.file.size = length;
                prepared.file.mimeType = mimeType;
                prepared.file.sha256 = digest.value();
                // The kind decides later, together with the size, between a single PUT and
                // multipart.
                prepared.kind = upload::kindForMimeType(mimeType);
                prepared.path = path;
                return prepared;
            });
}

// --- single upload ---

Future<Expected<Done, UploadFailure>> ChatUploadService::putFileWithProgress(
    const PreparedUploadFile &file, const ChatPresignedUploadDto &presigned,
    std::shared_ptr<CancelToken> cancelToken, std::function<void(double)> onFraction)
{
    using R = Expected<Done, UploadFailure>;
    // Strict parsing refuses malformed addresses instead of repairing them. A relative address can
    // still parse as valid, hence the separate test for a scheme.
    const QUrl address(presigned.uploadUrl, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        return Future<R>::ready(unexpected(failWith(u"Upload plan is missing"_s, false)));
    // The file's bytes travel over TLS; plain http only to this machine.
    if (!isHttpsOrLoopback(address))
        return Future<R>::ready(unexpected(failWith(u"Upload address is not secure"_s, false)));
    HttpRequest r;
    r.method = "PUT";
    r.path = presigned.uploadUrl;
    // The plan's headers are sent as received, since a presigned address commonly has some of them
    // covered by its signature.
    for (const auto &[name, value] : presigned.headers)
        r.setHeader(name, value);
    // Uses the size announced when the upload was planned, not a new look at the disk.
    r.setHeader(u"content-length"_s, QString::number(file.file.size));
    r.cancelToken = cancelToken;
    // The file streams from disk; a fresh handle serves every transmission.
    const QString path = file.path;
    const qint64 size = file.file.size;
    // A stream that has been partly read cannot be sent again, so each transmission gets a new
    // device starting at byte 0. A null result signals that the range could not be opened.
    r.bodyFactory = [path, size]() -> std::shared_ptr<QIODevice> {
        auto device = std::make_shared<FileRangeDevice>(path, 0, size);
        if (!device->openRange())
            return nullptr;
        return device;
    };
    r.onSendProgress = [onFraction, size](qint64 sent, qint64 total) {
        // A total below 1 means the transport gave none, and the announced size stands in: 50
        // bytes sent of a 200 byte file give 0.25. For an empty file both are 0 and nothing is
        // reported.
        const qint64 whole = total < 1 ? size : total;
        if (whole > 0)
            onFraction(double(sent) / double(whole));
    };
    return _storage.fetch(std::move(r)).then(nullptr, [file](const HttpResult &result) -> R {
        if (result)
            return Done{};
        const HttpError &e = result.error();
        // Cancelling is tested first, so a deliberate stop is neither blamed on the file nor
        // offered for retry.
        if (e.kind == HttpErrorKind::cancel)
            return unexpected(failWith(u"Upload cancelled"_s, false));
        // Comes before the look at the response, because a file that changed length can itself
        // make the transfer fail, and the local cause is the more useful message.
        if (fileChanged(file))
            return unexpected(localFailure(file.path, u"The file changed while it was being uploaded: "_s));
        if (e.response) {
            // A response without a positive status is shown as 500.
            const int status = e.response->statusCode > 0 ? e.response->statusCode : 500;
            return unexpected(
                failWith(u"Server rejected the upload ("_s + QString::number(status) + u")"_s, true));
        }
        return unexpected(failWith(u"Network issue while uploading"_s, true));
    });
}

// --- the whole call ---

namespace {

// One call's state. Its steps hold it weakly; the pending continuations hold it alive.
struct UploadRun {
    QStringList paths;
    ChatUploadService::CancelTokens tokens;
    ChatUploadService::Progress progress;
    ChatUploadService::StateReport report;
    // Maps a path to the multipart upload id from an earlier attempt.
    QHash<QString, QString> resumeIds;
    ChatUploadConstraintsDto constraints;
    QList<PreparedUploadFile> prepared;
    // Keyed by path and filled for single uploads only; multipart files have no entry.
    QHash<QString, ChatPresignedUploadDto> presigned;
    // Grows in the order of prepared, which is the order of the given paths.
    QList<ChatAttachmentPayloadDto> results;
    Promise<ChatUploadService::Result> promise;
    std::function<void(qsizetype)> prepareFrom;
    std::function<void()> presignAndUpload;
    std::function<void(qsizetype)> uploadFrom;

    // A path without an id and a path with an empty id both give no value, so an empty string
    // never reaches the service as an id.
    std::optional<QString> resumeId(const QString &path) const
    {
        const QString id = resumeIds.value(path);
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    std::shared_ptr<CancelToken> token(const QString &path) const { return tokens.value(path); }
    void fail(UploadFailure f) { promise.resolve(unexpected(std::move(f))); }
};

bool goesMultipart(const PreparedUploadFile &f)
{
    // Both conditions must hold: a large file of another kind still goes as a single PUT.
    // presignAndUpload and uploadFrom must use this same test, or a file would reach its transfer
    // without a plan.
    return f.file.size >= upload::multipartThreshold && (f.kind == u"audio"_s || f.kind == u"video"_s);
}

} // namespace

// Runs getConstraints, prepareFrom for each path, presignAndUpload, then uploadFrom for each file.
// Each step starts the next from its continuation, so one file is handled at a time. A failure
// resolves the promise at once, and the attachments gathered so far are not returned.
Future<ChatUploadService::Result>
ChatUploadService::uploadInboundAttachments(const QStringList &paths, const CancelTokens &cancelTokens,
                                            Progress progress, StateReport onAttachmentUploadState,
                                            const QHash<QString, QString> &resumeIds)
{
    auto call = std::make_shared<UploadRun>();
    call->paths = paths;
    call->tokens = cancelTokens;
    // An empty callback is replaced by one that does nothing, so the steps call progress
    // unchecked. The state report is kept as given and must be tested before each use.
    call->progress = progress ? std::move(progress) : Progress([](const QString &, double) {});
    call->report = std::move(onAttachmentUploadState);
    call->resumeIds = resumeIds;
    // The steps are stored in the call itself, so they capture this weak pointer; a strong one
    // would form a cycle and keep the call alive forever.
    const std::weak_ptr<UploadRun> weak = call;
    QPointer<ChatUploadService> self(this);

    // Uploads the prepared files one after the other.
    call->uploadFrom = [weak, self](qsizetype index) {
        auto run = weak.lock();
        if (!run || !self)
            return;
        // Also the end for an empty path list: no file is prepared, the batch is empty, and index
        // 0 already equals the size, so the call resolves with an empty list.
        if (index >= run->prepared.size()) {
            run->promise.resolve(run->results);
            return;
        }
        const PreparedUploadFile file = run->prepared.at(index);
        const QString path = file.path;
        run->progress(path, 0.0);
        if (run->report)
            run->report(path, ChatUploadPhase::uploading, 0.0, run->resumeId(path));
        if (!goesMultipart(file)) {
            if (!run->presigned.contains(path)) {
                run->fail(failWith(u"Upload plan is missing"_s, false));
                return;
            }
            const ChatPresignedUploadDto presigned = run->presigned.value(path);
            self->putFileWithProgress(file, presigned, run->token(path),
                                      [weak, path](double f) {
                                          if (auto r = weak.lock())
                                              r->progress(path, f);
                                      })
                .onFinished(nullptr,
                            [run, index, path, presigned](const Expected<Done, UploadFailure> &done) {
                                // The continuation holds the run strongly, which keeps it alive
                                // while the transfer is pending; the progress callback above does
                                // not need to.
                                if (!done) {
                                    run->fail(done.error());
                                    return;
                                }
                                run->progress(path, 1.0);
                                // A single upload has no completing request: its attachment came
                                // with the presign answer and counts once the PUT has succeeded.
                                run->results.append(presigned.attachment);
                                run->uploadFrom(index + 1);
                            });
            return;
        }
        // Adapts multipart reports to this call's callbacks. The finalizing phase comes without a
        // fraction and so leaves the progress value where it was.
        auto phase = [weak, path](ChatUploadPhase p, std::optional<double> fraction,
                                  const QString &uploadId) {
            auto r = weak.lock();
            if (!r)
                return;
            if (fraction)
                r->progress(path, *fraction);
            if (r->report)
                r->report(path, p, fraction,
                          uploadId.isEmpty() ? std::nullopt : std::optional<QString>(uploadId));
        };
        // The path's resume id goes along; without one a new multipart upload is started. The
        // attachment comes from the service's reply and not from a presigned plan.
        self->uploadMultipart(file, run->token(path), phase, run->resumeId(path))
            .onFinished(nullptr, [run, index, path](const Outcome<ChatAttachmentPayloadDto> &attachment) {
                if (!attachment) {
                    run->fail(attachment.error());
                    return;
                }
                run->progress(path, 1.0);
                run->results.append(attachment.value());
                run->uploadFrom(index + 1);
            });
    };

    // Presigns every single upload in one batch; no transfer starts before the whole batch is planned.
    call->presignAndUpload = [weak, self]() {
        auto run = weak.lock();
        if (!run || !self)
            return;
        QList<ChatUploadFileDto> batch;
        QStringList batchPaths;
        // The two lists grow together, so index i names the same file in both; the answer is
        // matched back to paths by that index.
        for (const PreparedUploadFile &f : run->prepared) {
            if (!goesMultipart(f)) {
                batch.append(f.file);
                batchPaths.append(f.path);
            }
        }
        // When only multipart files are present there is nothing to presign and the request is
        // skipped.
        if (batch.isEmpty()) {
            run->uploadFrom(0);
            return;
        }
        self->_service->presignUploads(batch).onFinished(
            nullptr, [run, batchPaths](const core::RestOutcome<QList<ChatPresignedUploadDto>> &answer) {
                if (!answer) {
                    // The batch may mix kinds and has no multipart upload, so the failure carries
                    // neither a kind nor an upload id.
                    run->fail(UploadFailure{uploadException(answer.error(), std::nullopt, QString())});
                    return;
                }
                // Plans are assigned by position, so a different count leaves no way to tell which
                // plan belongs to which file. Two plans for three files end the call before a byte
                // is sent.
                if (answer.value().size() != batchPaths.size()) {
                    run->fail(failWith(u"Upload plan mismatch from server"_s, false));
                    return;
                }
                for (qsizetype i = 0; i < batchPaths.size(); ++i)
                    run->presigned.insert(batchPaths.at(i), answer.value().at(i));
                run->uploadFrom(0);
            });
    };

    // Prepares the paths one after the other; the first failure ends the call before any transfer.
    call->prepareFrom = [weak, self](qsizetype index) {
        auto run = weak.lock();
        if (!run || !self)
            return;
        if (index >= run->paths.size()) {
            // Reached only when every path has been prepared, so one unsuitable file stops the
            // others from being uploaded.
            run->presignAndUpload();
            return;
        }
        const QString path = run->paths.at(index);
        self->prepare(path, run->constraints, run->resumeId(path), run->report)
            .onFinished(nullptr, [run, index](const PrepareResult &prepared) {
                if (!prepared) {
                    run->fail(prepared.error());
                    return;
                }
                run->prepared.append(prepared.value());
                run->prepareFrom(index + 1);
            });
    };

    // This continuation owns the call until the constraints arrive; after that, the continuations
    // of the later steps do.
    getConstraints().onFinished(nullptr, [call](const ChatUploadConstraintsDto &constraints) {
        call->constraints = constraints;
        // The count is checked before any file is opened. With a limit of 5, five paths pass and
        // six fail.
        if (call->paths.size() > constraints.maxFiles) {
            call->fail(failWith(u"You can attach up to "_s + QString::number(constraints.maxFiles) +
                                    u" files at once"_s,
                                false));
            return;
        }
        call->prepareFrom(0);
    });
    return call->promise.future();
}

// --- multipart ---

Future<Outcome<ChatMultipartPartDto>>
ChatUploadService::uploadMultipartPart(const PreparedUploadFile &file, const ChatMultipartUploadDto &plan,
                                       qint64 partNumber, std::shared_ptr<CancelToken> cancelToken,
                                       std::function<void(qint64)> partProgress)
{
    using R = Outcome<ChatMultipartPartDto>;
    QPointer<ChatUploadService> self(this);
    const QString uploadId = plan.uploadId;
    const QString kind = file.kind;
    // Each part is signed just before it is sent, and the PUT is chained to that answer, so the
    // returned future settles only when the transfer has.
    return _service->signMultipartPart(uploadId, partNumber)
        .then(
            nullptr,
            [self, file, plan, partNumber, cancelToken, partProgress, uploadId,
             kind](const core::RestOutcome<ChatMultipartPartDto> &signedPart) -> Future<R> {
                if (!signedPart)
                    return Future<R>::ready(
                        unexpected(UploadFailure{uploadException(signedPart.error(), uploadId, kind)}));
                if (!self)
                    return Future<R>();
                const ChatMultipartPartDto &part = signedPart.value();
                const QUrl address(part.uploadUrl, QUrl::StrictMode);
                // Retryable here, unlike in the single upload, because a retry with this upload id
                // asks for a new signature and thus a new address.
                if (!address.isValid() || address.scheme().isEmpty())
                    return Future<R>::ready(unexpected(failWith(
                        u"The "_s + upload::kindNoun(kind) + u" could not be uploaded."_s, true, uploadId)));
                if (!isHttpsOrLoopback(address))
                    return Future<R>::ready(
                        unexpected(failWith(u"Upload address is not secure"_s, false, uploadId)));
                // Part numbers start at 1. With a part size of 100 bytes, part 1 begins at byte 0
                // and part 3 at byte 200.
                const qint64 offset = plan.partSize * (partNumber - 1);
                const QString path = file.path;
                // The length comes from the signed reply and not from plan.partSize, as the last
                // part is usually shorter than the others.
                const qint64 size = part.size;
                {
                    // Opens the range once before the request, so a range that cannot be opened is
                    // reported as a local file problem and not as a transport error. The block
                    // closes the probe before the transfer starts.
                    FileRangeDevice probe(path, offset, size);
                    if (!probe.openRange())
                        return Future<R>::ready(unexpected(
                            localFailure(path, u"The file changed while it was being uploaded: "_s)));
                }
                HttpRequest r;
                r.method = "PUT";
                r.path = part.uploadUrl;
                r.setHeader(u"content-length"_s, QString::number(size));
                r.cancelToken = cancelToken;
                // As in the single upload, each transmission opens its own device, here limited to
                // this part's range.
                r.bodyFactory = [path, offset, size]() -> std::shared_ptr<QIODevice> {
                    auto device = std::make_shared<FileRangeDevice>(path, offset, size);
                    if (!device->openRange())
                        return nullptr;
                    return device;
                };
                // Passes on bytes and not a fraction, because parts run side by side and only
                // their sum describes the whole file.
                r.onSendProgress = [partProgress](qint64 sent, qint64) { partProgress(sent); };
                return self->_storage.fetch(std::move(r))
                    .then(nullptr,
                          [file, partNumber, size, partProgress, uploadId,
                           kind](const HttpResult &result) -> R {
                              if (!result) {
                                  const HttpError &e = result.error();
                                  // The HTTP error is handed on as it is, so the failure is not
                                  // turned into an upload exception with a retry flag.
                                  if (e.kind == HttpErrorKind::cancel)
                                      return unexpected(UploadFailure{e});
                                  if (fileChanged(file))
                                      return unexpected(localFailure(
                                          file.path, u"The file changed while it was being uploaded: "_s));
                                  return unexpected(UploadFailure{uploadException(e, uploadId, kind)});
                              }
                              // The tag is the receipt for this part, and completing the upload
                              // requires it. A PUT that succeeded without one therefore counts as
                              // a failure.
                              const QString etag = result->header(u"etag"_s).trimmed();
                              if (etag.isEmpty())
                                  return unexpected(
                                      failWith(u"Upload part receipt is missing"_s, true, uploadId));
                              if (severalTags(etag))
                                  return unexpected(failWith(u"The "_s + upload::kindNoun(kind) +
                                                                 u" could not be uploaded."_s,
                                                             true, uploadId));
                              // Settles the part at its full size, in case the last transport
                              // report fell short of it.
                              partProgress(size);
                              ChatMultipartPartDto done;
                              done.partNumber = partNumber;
                              done.size = size;
                              done.etag = etag;
                              return done;
                          });
            });
}

namespace {

// One multipart run's state; its steps hold it weakly, pending continuations keep it alive.
struct MultipartRun {
    PreparedUploadFile file;
    std::shared_ptr<CancelToken> token;
    ChatUploadService::PhaseReport report;
    ChatMultipartUploadDto plan;
    // Keyed by part number, so going through it yields the parts in ascending order, as complete
    // needs them, and a repeated number replaces the earlier entry.
    std::map<qint64, ChatMultipartPartDto> done;
    // Bytes sent so far for each part number, including parts finished by an earlier attempt.
    std::map<qint64, qint64> tally;
    int lastPercent = -1;
    // Part numbers still to be sent, ascending; sendGroup walks this list by index, not by part
    // number.
    QList<qint64> missing;
    std::optional<QString> carried; // the resume id, none on a fresh upload
    Promise<Outcome<ChatAttachmentPayloadDto>> promise;
    std::function<void(qsizetype)> sendGroup;
    std::function<void()> complete;
    std::function<void(const ChatMultipartInspectionDto &)> proceed;

    // Adds up the parts and reports only when the whole percent changes. For a file of 1000 bytes
    // with 500 and 250 bytes tallied, the fraction is 0.75 and the percent 75. An empty file
    // counts as fully sent.
    void reportProgress()
    {
        qint64 sum = 0;
        for (const auto &[n, bytes] : tally)
            sum += bytes;
        const double fraction = file.file.size > 0 ? double(sum) / double(file.file.size) : 1.0;
        const int percent = int(std::trunc(fraction * 100));
        if (percent != lastPercent) {
            lastPercent = percent;
            report(ChatUploadPhase::uploading, fraction, plan.uploadId);
        }
    }
    void fail(UploadFailure f) { promise.resolve(unexpected(std::move(f))); }
};

// The part count must be the file's own: a larger one would have the client read and send parts
// past the file's end, or loop a billion times.
bool usablePlan(const ChatMultipartUploadDto &plan, qint64 fileSize)
{
    constexpr qint64 maxParts = 10000;
    // Requiring the known part size also rules out zero, by which the next line would otherwise
    // divide.
    if (plan.uploadId.isEmpty() || plan.partSize != upload::multipartPartSize)
        return false;
    // Rounds up: 25 bytes in parts of 10 give (25 + 9) / 10 = 3. An empty file would give 0, and
    // the minimum raises it to one part.
    const qint64 expected = std::max<qint64>(1, (fileSize + plan.partSize - 1) / plan.partSize);
    return plan.partCount == expected && plan.partCount <= maxParts;
}

} // namespace

// A fresh upload is initiated and then inspected; a resumed one is only inspected. Both paths meet
// in proceed, which hands over to sendGroup and finally complete. The steps are stored in the job
// and hold it weakly, for the same reason as in uploadInboundAttachments.
Future<Outcome<ChatAttachmentPayloadDto>>
ChatUploadService::uploadMultipart(const PreparedUploadFile &file, std::shared_ptr<CancelToken> cancelToken,
                                   PhaseReport report, const std::optional<QString> &resumeId)
{
    auto job = std::make_shared<MultipartRun>();
    job->file = file;
    job->token = std::move(cancelToken);
    job->report = report ? std::move(report)
                         : PhaseReport([](ChatUploadPhase, std::optional<double>, const QString &) {});
    // An empty id is treated like none and starts a fresh upload.
    const bool resuming = resumeId && !resumeId->isEmpty();
    job->carried = resuming ? resumeId : std::nullopt;
    const std::weak_ptr<MultipartRun> weak = job;
    QPointer<ChatUploadService> self(this);
    const QString kind = file.kind;

    job->complete = [weak, self, kind]() {
        auto run = weak.lock();
        if (!run || !self)
            return;
        QList<ChatMultipartPartDto> sorted;
        for (const auto &[n, part] : run->done)
            sorted.append(part);
        // Compares counts only. Too many entries fail as well: if the inspection lists a part 7
        // for a plan of 6 parts, seven entries face a count of 6.
        if (qint64(sorted.size()) != run->plan.partCount) {
            // The backend keeps the parts it holds: the retry resumes this upload, not a new one.
            run->fail(failWith(u"Multipart upload is incomplete"_s, true, run->plan.uploadId));
            return;
        }
        // No fraction is given, since the bytes have been sent and only the server's work remains.
        run->report(ChatUploadPhase::finalizing, std::nullopt, run->plan.uploadId);
        // Sends the digest computed by prepare together with the receipts in part order. If this
        // fails, the failure carries the upload id, so a retry can resume it.
        self->_service->completeMultipartUpload(run->plan.uploadId, run->file.file.sha256, sorted)
            .onFinished(nullptr, [run, kind](const core::RestOutcome<ChatAttachmentPayloadDto> &attachment) {
                if (!attachment) {
                    run->fail(UploadFailure{uploadException(attachment.error(), run->plan.uploadId, kind)});
                    return;
                }
                run->promise.resolve(attachment.value());
            });
    };

    // The missing parts go three at a time; a group waits for its slowest part.
    job->sendGroup = [weak, self](qsizetype start) {
        auto run = weak.lock();
        if (!run || !self)
            return;
        // Also true at once when a resumed upload has no part missing; it then goes straight to
        // completing.
        if (start >= run->missing.size()) {
            run->complete();
            return;
        }
        std::vector<Future<Outcome<ChatMultipartPartDto>>> group;
        // The last group may be smaller: seven missing parts in groups of three cover the indexes
        // 0 to 2, 3 to 5, and 6.
        const qsizetype end =
            std::min<qsizetype>(start + upload::multipartParallelParts, run->missing.size());
        for (qsizetype i = start; i < end; ++i) {
            const qint64 n = run->missing.at(i);
            group.push_back(
                self->uploadMultipartPart(run->file, run->plan, n, run->token, [weak, n](qint64 sent) {
                    if (auto r = weak.lock()) {
                        // The transport may report (0, 0) once it is done; bytes sent never go back.
                        r->tally[n] = std::max(r->tally[n], sent);
                        r->reportProgress();
                    }
                }));
        }
        whenAll(std::move(group))
            .onFinished(nullptr, [run, end](const std::vector<Outcome<ChatMultipartPartDto>> &settled) {
                // Keeps the first failure in part order, not in time. Later failures of the same
                // group are dropped, and no further group is started.
                std::optional<UploadFailure> first;
                for (const auto &part : settled) {
                    if (part)
                        run->done[part.value().partNumber] = part.value();
                    else if (!first)
                        first = part.error();
                }
                if (first) {
                    run->fail(*first);
                    return;
                }
                run->sendGroup(end);
            });
    };

    // With the plan and the inspection in hand: rebuild the done parts and send the rest.
    job->proceed = [weak](const ChatMultipartInspectionDto &inspection) {
        auto run = weak.lock();
        if (!run)
            return;
        // Must come before the loop over partCount below, which would otherwise run as far as the
        // server's number says. Both the fresh and the resumed path pass through this check.
        if (!usablePlan(run->plan, run->file.file.size)) {
            run->fail(failWith(u"Invalid multipart upload plan"_s, false));
            return;
        }
        for (const ChatMultipartPartDto &part : inspection.parts) {
            // A listed part without a tag cannot be used for completing, so it is not taken as
            // done and gets sent again.
            if (part.partNumber >= 1 && part.etag && !part.etag->isEmpty())
                run->done[part.partNumber] = part;
        }
        // Seeds the tally with the finished parts, so a resumed upload starts at its earlier
        // progress: 600 of 1000 bytes held gives a first report of 0.6.
        for (const auto &[n, part] : run->done)
            run->tally[n] = part.size;
        run->reportProgress();
        for (qint64 n = 1; n <= run->plan.partCount; ++n) {
            if (!run->done.count(n))
                run->missing.append(n);
        }
        run->sendGroup(0);
    };

    if (!resuming) {
        _service->initiateMultipartUpload(file.file, kind)
            .onFinished(nullptr, [run = job, self,
                                  kind](const core::RestOutcome<ChatMultipartUploadDto> &plan) {
                if (!plan) {
                    run->fail(UploadFailure{uploadException(plan.error(), run->carried, kind)});
                    return;
                }
                if (!self)
                    return;
                run->plan = plan.value();
                run->report(ChatUploadPhase::uploading, 0.0, run->plan.uploadId);
                // An unusable plan goes to proceed with an empty inspection, which ends in its
                // invalid plan failure without another request.
                if (!usablePlan(run->plan, run->file.file.size)) {
                    run->proceed(ChatMultipartInspectionDto{});
                    return;
                }
                // A new upload is inspected too, and parts the answer lists with a tag are not
                // sent.
                self->_service->inspectMultipartUpload(run->plan.uploadId)
                    .onFinished(nullptr,
                                [run, kind](const core::RestOutcome<ChatMultipartInspectionDto> &inspection) {
                                    if (!inspection) {
                                        run->fail(UploadFailure{
                                            uploadException(inspection.error(), run->carried, kind)});
                                        return;
                                    }
                                    run->proceed(inspection.value());
                                });
            });
    } else {
        _service->inspectMultipartUpload(*resumeId).onFinished(
            nullptr, [run = job, kind](const core::RestOutcome<ChatMultipartInspectionDto> &inspection) {
                if (!inspection) {
                    run->fail(UploadFailure{uploadException(inspection.error(), run->carried, kind)});
                    return;
                }
                const ChatMultipartInspectionDto &i = inspection.value();
                // An earlier attempt already finished on the server, so its attachment is returned
                // without sending or completing anything.
                if (i.status == u"uploaded"_s && i.attachment) {
                    run->promise.resolve(*i.attachment);
                    return;
                }
                // The server is still assembling the file. The failure is retryable and keeps the
                // resume id, so a later call asks about the same upload again.
                if (i.status == u"completing"_s) {
                    run->fail(failWith(capitalized(upload::kindNoun(kind)) +
                                           u" is still finalizing. Try again shortly."_s,
                                       true, run->carried));
                    return;
                }
                // Without an initiate reply, the plan is rebuilt from the inspection. usablePlan
                // then checks it against the file as it is now, so a file whose size needs a
                // different number of parts is refused.
                run->plan.uploadId = i.uploadId;
                run->plan.partSize = i.partSize;
                run->plan.partCount = i.partCount;
                run->proceed(i);
            });
    }
    return job->promise.future();
}

} // namespace osvara::chat
