/*
 * Turns an attachment's locator into a file on disk, then shows, saves or shares that file. The
 * public calls meet in prepareLocalFile, which answers from the files picked in this session, from
 * a download already running or from the preview cache, and otherwise fetches over the network in
 * up to three attempts. The steps are chained through futures, and callbacks hold a QPointer to
 * the coordinator, and to the view where one was passed, since either may be gone when an answer
 * arrives. The resolver of private locators is looked up at the moment of use, so boot may provide
 * it after the shared instance exists.
 */
#include "feature/chat/controller/attachment_preview_coordinator.h"

#include "core/http/url_policy.h"
#include "core/logging/qent_logger.h"
#include "core/toast/qent_toast.h"
#include "feature/chat/controller/attachment_file_names.h"
#include "feature/chat/model/access/attachment_access_resolver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace af = attachment_files;

namespace {

core::QentLogger &log()
{
    static core::QentLogger logger = core::QentLogger::load(u"AttachmentPreviewCoordinator"_s);
    return logger;
}

// The form in which local paths are stored and compared: links and ".." are resolved, so two
// spellings of one file match. canonicalFilePath is empty for a file that does not exist, hence
// the fallback to the absolute path.
QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// Valid JSON laid out two spaces a level, its keys in their order and its numbers and strings as
// written: reading it back through a document would sort the keys and round long numbers.
QString indentedJson(const QString &json)
{
    // One pass over the characters, with no check of its own: the input must already have parsed
    // as JSON, because depth relies on balanced brackets. For example {"a":[1,2]} gives the lines
    // "{", two spaces and "a": [, four spaces and "1,", four spaces and "2", two spaces and "]",
    // then "}".
    QString out;
    out.reserve(json.size() * 2);
    int depth = 0;
    bool inString = false;
    const auto newLine = [&out, &depth] {
        out += u'\n';
        out += QString(qsizetype(depth) * 2, u' ');
    };
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json.at(i);
        if (inString) {
            out += c;
            // The character after a backslash is copied along with it, so an escaped quote does
            // not end the string, and in an escaped backslash the second one does not escape what
            // follows.
            if (c == u'\\' && i + 1 < json.size())
                out += json.at(++i);
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (isSpace(c))
            continue;
        if (c == u'{' || c == u'[') {
            const QChar close = c == u'{' ? u'}' : u']';
            // Looks past white space for the matching bracket, so "[ ]" comes out as "[]". Setting
            // i to the bracket's position then skips it, and depth stays as it was.
            qsizetype next = i + 1;
            while (next < json.size() && isSpace(json.at(next)))
                ++next;
            out += c;
            if (next < json.size() && json.at(next) == close) { // an empty one stays on its line
                out += close;
                i = next;
            } else {
                ++depth;
                newLine();
            }
        } else if (c == u'}' || c == u']') {
            // The depth drops before the line break, so the closing bracket lines up with the line
            // that opened it.
            --depth;
            newLine();
            out += c;
        } else if (c == u',') {
            out += c;
            newLine();
        } else if (c == u':') {
            out += u": "_s;
        } else {
            // Characters of numbers, true, false and null land here too and are copied one by one;
            // a quote also switches to the string branch above.
            inString = c == u'"';
            out += c;
        }
    }
    return out;
}

} // namespace

// The limit can be lowered but not raised: 1,000 stays 1,000, while 300,000,000 becomes
// 262,144,000. The network manager is a child of the coordinator and is destroyed with it.
AttachmentPreviewCoordinator::AttachmentPreviewCoordinator(std::shared_ptr<AttachmentPlatform> platform,
                                                           ResolverProvider resolver, QObject *parent,
                                                           qint64 downloadLimit)
    : QObject(parent), _platform(std::move(platform)), _resolver(std::move(resolver)),
      _network(new QNetworkAccessManager(this)), _downloadLimit(std::min(downloadLimit, maxDownloadBytes))
{}

namespace {

// A static inside a function is built on first use, so boot can set the provider before the shared
// instance has been created.
AttachmentPreviewCoordinator::ResolverProvider &sharedResolver()
{
    static AttachmentPreviewCoordinator::ResolverProvider provider;
    return provider;
}

} // namespace

void AttachmentPreviewCoordinator::provideSharedResolver(ResolverProvider resolver)
{
    sharedResolver() = std::move(resolver);
}

AttachmentPreviewCoordinator &AttachmentPreviewCoordinator::instance()
{
    // The application object owns the instance as its QObject parent. The lambda reads
    // sharedResolver() on each call instead of copying it now, so a provider set or replaced later
    // takes effect.
    static auto *coordinator = new AttachmentPreviewCoordinator(
        std::make_shared<DesktopAttachmentPlatform>(),
        []() -> AttachmentAccessResolver * { return sharedResolver() ? sharedResolver()() : nullptr; },
        QCoreApplication::instance());
    return *coordinator;
}

DesktopAttachmentPlatform *AttachmentPreviewCoordinator::desktopPlatform() const
{
    // Null when the coordinator was built over another kind of platform, so callers must check.
    return dynamic_cast<DesktopAttachmentPlatform *>(_platform.get());
}

// Blank paths are ignored. An entry stays for the life of the coordinator, and since it is keyed
// by the canonical form, the lookup must go through canonical() as well.
void AttachmentPreviewCoordinator::allowLocalFile(const QString &path)
{
    if (!path.trimmed().isEmpty())
        _allowedLocalFiles.insert(canonical(path.trimmed()));
}

bool AttachmentPreviewCoordinator::isAllowedLocalPath(const QString &path) const
{
    return _allowedLocalFiles.contains(canonical(path));
}

AttachmentAccessResolver *AttachmentPreviewCoordinator::sharedAccessResolver()
{
    return sharedResolver() ? sharedResolver()() : nullptr;
}

bool AttachmentPreviewCoordinator::isAllowedLocalFile(const QString &pathOrFileUrl) const
{
    QString path = pathOrFileUrl.trimmed();
    if (path.startsWith(u"file:"_s, Qt::CaseInsensitive)) {
        const QUrl url(path, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return false;
        path = url.toLocalFile();
    }
    return !path.isEmpty() && isAllowedLocalPath(path) && QFileInfo(path).isFile();
}

// The single way from a locator to a file, used by preview, save and filesFor. An empty result
// stands for every kind of failure; the callers choose the message for the user.
core::Future<std::optional<QString>> AttachmentPreviewCoordinator::prepareLocalFile(const QString &locator,
                                                                                    const QString &safeName)
{
    const QString key = locator.trimmed();
    if (!af::isRemoteOrPrivate(key)) {
        // a local path: only one the user attached in this session, never one a row names
        if (isAllowedLocalPath(key) && QFileInfo(key).isFile())
            return core::Future<std::optional<QString>>::ready(key);
        return core::Future<std::optional<QString>>::ready(std::nullopt);
    }
    // A second request for the same locator joins the running download, so two of them do not
    // write the same ".part" file. The key is the locator alone: the name given by the first call
    // decides what the file is called.
    if (_downloadsInFlight.contains(key))
        return _downloadsInFlight.value(key);
    auto running = downloadToCache(key, safeName);
    // The entry goes in before the callback that removes it is attached. The other way round, a
    // future that is already complete could run its removal first and leave a finished entry
    // behind.
    _downloadsInFlight.insert(key, running);
    QPointer<AttachmentPreviewCoordinator> self(this);
    running.onFinished(this,
                       [self, key](const std::optional<QString> &) { self->_downloadsInFlight.remove(key); });
    return running;
}

// Looks in the cache first and goes to the network only on a miss. A private locator is first
// exchanged for an address by the resolver; a remote one serves as its own address. Both then pass
// through withAddress.
core::Future<std::optional<QString>> AttachmentPreviewCoordinator::downloadToCache(const QString &locator,
                                                                                   const QString &name)
{
    af::cleanOldCacheFiles();
    const QString dir = af::cacheDirectoryFor(locator);
    if (!af::makePrivateCacheDirectory(dir)) {
        log().warning(u"Attachment cache unavailable: its folder is missing or not private"_s);
        return core::Future<std::optional<QString>>::ready(std::nullopt);
    }
    const QString target = QDir(dir).filePath(name);
    // A hit needs neither the resolver nor the network, so a private attachment that is already
    // cached opens even when no resolver was provided.
    if (af::isTrustedCachedFile(target))
        return core::Future<std::optional<QString>>::ready(target);
    core::Promise<std::optional<QString>> done;
    QPointer<AttachmentPreviewCoordinator> self(this);
    auto withAddress = [self, locator, target, done](const std::optional<QString> &resolved) {
        const QString address = resolved.value_or(QString()).trimmed();
        if (!self || address.isEmpty())
            return done.resolve(std::nullopt);
        // A resolved address never names a local file, nor travels off this machine in the clear.
        if (!core::isHttpsOrLoopback(QUrl(address, QUrl::StrictMode))) {
            log().warning(u"Attachment download refused: not an https address"_s);
            return done.resolve(std::nullopt);
        }
        // Attempts count from 1; downloadRemote compares the number with maxAttempts and uses it
        // for the pause between attempts.
        self->downloadRemote(locator, address, target, 1, done);
    };
    if (locator.startsWith(af::privateScheme)) {
        AttachmentAccessResolver *resolver = _resolver ? _resolver() : nullptr;
        if (!resolver)
            return core::Future<std::optional<QString>>::ready(std::nullopt);
        resolver->resolve(locator).onFinished(this, withAddress);
    } else {
        // The locator converts to a filled optional, so a remote locator meets the same blank and
        // https checks as a resolved address.
        withAddress(locator);
    }
    return done.future();
}

// One attempt at fetching the address into a ".part" file beside the target, which is renamed into
// place once complete. The finished handler judges the outcome and either resolves done or
// schedules the next attempt with the same promise, so the caller sees one answer for the whole
// series.
void AttachmentPreviewCoordinator::downloadRemote(const QString &locator, const QString &address,
                                                  const QString &target, int attempt,
                                                  core::Promise<std::optional<QString>> done)
{
    const QString part = target + u".part"_s;
    // A leftover from an earlier attempt must go first, because NewOnly makes open fail when the
    // file exists. Permissions are narrowed to the owner before the first byte is written.
    QFile::remove(part);
    auto file = std::make_shared<QFile>(part);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return done.resolve(std::nullopt);
    // The digest, the byte count and the failure text are held by shared pointers because the
    // handlers that use them run after this function has returned.
    auto digest = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
    QNetworkRequest request{QUrl(address)};
    // Redirects are followed, but not from https down to http, which would undo the check made on
    // the starting address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = _network->get(request);
    auto total = std::make_shared<qint64>(0);
    auto failure = std::make_shared<QString>();
    // As a child of the reply the timer goes away with it. It allows 30 seconds for the headers,
    // and is then restarted with 60 seconds on each arrival of data, so it bounds the silence
    // between chunks and not the length of the whole download.
    auto *idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->start(headerTimeoutMs);
    // The reason is stored before abort() here and in the handlers below, because abort() makes
    // the reply emit finished, whose handler reads it.
    connect(idle, &QTimer::timeout, reply, [reply, failure] {
        *failure = u"Attachment download timed out"_s;
        reply->abort();
    });
    const qint64 limit = _downloadLimit;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, failure, idle, limit] {
        idle->start(chunkTimeoutMs); // the headers are in: from now on the wait is for the body's chunks
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A missing Content-Length reads as 0 and passes; the running count in the readyRead
        // handler then enforces the limit.
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (status == 200 && declared > limit) {
            *failure = u"too large"_s;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, file, total, failure, idle, digest, limit] {
        idle->start(chunkTimeoutMs);
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            // The body of an error answer is read and dropped, so it neither reaches the file nor
            // counts towards the total.
            reply->readAll();
            return;
        }
        const QByteArray chunk = reply->readAll();
        *total += chunk.size();
        // A body of exactly the limit is kept. The chunk that crosses it is not written.
        if (*total > limit) {
            *failure = u"Attachment exceeds download limit"_s;
            reply->abort();
            return;
        }
        if (file->write(chunk) != chunk.size()) {
            *failure = u"Could not write the download"_s;
            reply->abort();
            return;
        }
        // Fed after a complete write, with the same bytes, so the digest matches the content of
        // the ".part" file.
        digest->addData(chunk);
    });
    QPointer<AttachmentPreviewCoordinator> self(this);
    connect(
        reply, &QNetworkReply::finished, this,
        [self, reply, file, total, failure, digest, locator, address, target, part, attempt, done] {
            reply->deleteLater();
            // Closing flushes buffered data and releases the file before it is renamed or removed
            // below.
            file->close();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            const bool isPrivate = locator.startsWith(af::privateScheme);
            // The text doubles as a marker and must stay the same as the one set in the
            // metaDataChanged handler.
            if (*failure == u"too large"_s) {
                QFile::remove(part);
                return done.resolve(std::nullopt); // never retried
            }
            QString error = *failure;
            if (error.isEmpty() && reply->error() == QNetworkReply::NoError && status == 200) {
                // An empty body counts as a failure. The length is compared only when the server
                // declared one: 900 bytes received of 1,000 declared is incomplete, while 900 with
                // no declared length is accepted.
                if (*total == 0 || (declared > 0 && *total != declared))
                    error = u"Incomplete attachment download"_s;
                else {
                    // QFile::rename does not overwrite, so an old target is removed first. The
                    // digest is recorded before the rename; if recording fails, the rename is
                    // skipped and no file appears under the final name.
                    QFile::remove(target);
                    if (af::recordCachedFile(target, digest->result().toHex()) && QFile::rename(part, target))
                        return done.resolve(target);
                    error = u"Could not keep the download"_s;
                }
            }
            // Timeouts, broken connections, short bodies and write errors keep this default and
            // are tried again.
            bool retry = true;
            if (error.isEmpty() && status != 0 && status != 200) {
                // an answer other than 200; a 200 whose body broke off is a failed attempt by error
                retry = status == 408 || status == 425 || status == 429 || status >= 500 ||
                        (isPrivate && (status == 401 || status == 403));
            } else {
                if (error.isEmpty())
                    error = reply->errorString();
                log().debug(u"Attachment download attempt "_s + QString::number(attempt) + u" failed: "_s +
                            error);
            }
            QFile::remove(part);
            if (!self || !retry || attempt >= maxAttempts)
                return done.resolve(std::nullopt);
            auto next = [self, locator, target, attempt, done](const QString &nextAddress) {
                // The pause grows with the attempt: 200 ms after the first and 400 ms after the
                // second. The third is the last.
                QTimer::singleShot(200 * attempt, self, [self, locator, nextAddress, target, attempt, done] {
                    self->downloadRemote(locator, nextAddress, target, attempt + 1, done);
                });
            };
            AttachmentAccessResolver *resolver = isPrivate && self->_resolver ? self->_resolver() : nullptr;
            if (!resolver)
                return next(address);
            // The earlier answer is dropped before asking again, as the address it gave may be the
            // reason for the failure. If nothing new comes back, the old address gets another try.
            resolver->invalidate(locator);
            resolver->resolve(locator, true)
                .onFinished(self, [address, next](const std::optional<QString> &fresh) {
                    const QString a = fresh.value_or(QString()).trimmed();
                    next(a.isEmpty() ? address : a);
                });
        });
}

// The context serves only to tell whether the view still exists. The file is prepared before its
// kind is looked at, so a failed download shows the error message even for a type that has no
// preview here. The future completes on failure too and carries no verdict.
core::Future<core::Done> AttachmentPreviewCoordinator::preview(QObject *context, const QString &locator,
                                                               const std::optional<QString> &fileName,
                                                               const std::optional<QString> &mimeType)
{
    core::Promise<core::Done> done;
    const std::optional<QString> name = fileName ? fileName : af::fileNameOf(locator);
    if (!name) {
        core::QentToast::showError(u"Preview unavailable. Try again."_s);
        done.resolve(core::Done{});
        return done.future();
    }
    const QString safe = af::safeFileName(*name);
    QPointer<QObject> view(context);
    QPointer<AttachmentPreviewCoordinator> self(this);
    prepareLocalFile(locator, safe)
        .onFinished(this, [self, view, safe, mimeType, locator, done](const std::optional<QString> &file) {
            // With the view gone there is no one to tell, so neither a message nor a signal
            // follows; a downloaded file stays in the cache.
            if (!view)
                return done.resolve(core::Done{});
            if (!file) {
                core::QentToast::showError(u"Preview unavailable. Try again."_s);
                return done.resolve(core::Done{});
            }
            if (af::isTextLike(safe, mimeType.value_or(QString()))) {
                QFile f(*file);
                // The size is tested before reading, so a huge file is not loaded into memory just
                // to be turned down.
                if (f.size() > maxTextPreviewBytes || !f.open(QIODevice::ReadOnly)) {
                    core::QentToast::showError(u"Preview unavailable. Try again."_s);
                    return done.resolve(core::Done{});
                }
                // Bytes that are not UTF-8 become replacement characters.
                QString text = QString::fromUtf8(f.readAll());
                if (safe.endsWith(u".json"_s, Qt::CaseInsensitive)) {
                    QJsonParseError error;
                    // The parsed document only tells whether the text is valid. Broken JSON is
                    // shown just as it was received.
                    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
                    if (error.error == QJsonParseError::NoError && !doc.isNull())
                        text = indentedJson(text);
                }
                // The page's "Share file" names the prepared file itself, one of ours.
                self->allowLocalFile(*file);
                emit self->textPreviewReady(safe, text, *file);
                // The signal goes out whether or not there is a presenter. With one, done waits
                // for its answer; without one, control falls through to the resolve at the end.
                if (self->_presenter)
                    return self->_presenter->showText(safe, text, *file)
                        .onFinished(self, [done](const core::Done &) { done.resolve(core::Done{}); });
            } else {
                const QString mime = mimeType.value_or(af::mimeTypeForFileName(safe));
                emit self->unsupportedPreview(safe, mime, locator);
                if (self->_presenter)
                    return self->_presenter->showUnsupported(safe, mime, locator)
                        .onFinished(self, [done](const core::Done &) { done.resolve(core::Done{}); });
            }
            done.resolve(core::Done{});
        });
    return done.future();
}

// Prepares the file first and asks for a destination afterwards, so the dialog does not open for
// an attachment that cannot be fetched. The result is true only once the copy has been made.
core::Future<bool> AttachmentPreviewCoordinator::save(const QString &locator,
                                                      const std::optional<QString> &fileName)
{
    core::Promise<bool> done;
    const std::optional<QString> name = fileName ? fileName : af::fileNameOf(locator);
    if (!name) {
        core::QentToast::showError(u"Could not save file."_s);
        done.resolve(false);
        return done.future();
    }
    const QString safe = af::safeFileName(*name);
    QPointer<AttachmentPreviewCoordinator> self(this);
    prepareLocalFile(locator, safe).onFinished(this, [self, safe, done](const std::optional<QString> &file) {
        if (!file) {
            core::QentToast::showError(u"Could not save file."_s);
            return done.resolve(false);
        }
        self->_platform->chooseSaveFile(u"Save attachment"_s, safe)
            .onFinished(self, [file, safe, done](const std::optional<QString> &path) {
                const QString target = path.value_or(QString()).trimmed();
                if (target.isEmpty()) {
                    core::QentToast::showError(u"Could not save file."_s);
                    return done.resolve(false);
                }
                // A folder that is missing is not made: the user is told which one it was.
                const QString folder = QFileInfo(target).absolutePath();
                if (!QFileInfo(folder).isDir()) {
                    log().debug(u"Attachment save failed: no folder "_s + folder);
                    core::QentToast::showError(u"Could not save file. The folder "_s + folder +
                                               u" does not exist."_s);
                    return done.resolve(false);
                }
                // QFile::copy refuses to overwrite, so a file already at the chosen place is
                // removed first. This comes after the folder check, when a destination is known.
                QFile::remove(target);
                if (!QFile::copy(*file, target)) {
                    log().debug(u"Attachment save failed: could not write "_s + target);
                    core::QentToast::showError(u"Could not save file."_s);
                    return done.resolve(false);
                }
                core::QentToast::showSuccess(safe + u" saved"_s);
                done.resolve(true);
            });
    });
    return done.future();
}

// Prepares files one after another, in the order given. A file that cannot be prepared is left
// out, so the list may be shorter than the input, and callers compare it with their own count.
core::Future<std::optional<QList<AttachmentPreviewCoordinator::Prepared>>>
AttachmentPreviewCoordinator::filesFor(const QStringList &locators)
{
    using Result = std::optional<QList<Prepared>>;
    auto names = std::make_shared<QStringList>();
    // Names are worked out before the first download starts, so a batch that must fail does so
    // without network traffic.
    for (const QString &locator : locators) {
        const auto name = af::fileNameOf(locator);
        if (!name)
            return core::Future<Result>::ready(std::nullopt);
        names->append(af::safeFileName(*name));
    }
    auto out = std::make_shared<QList<Prepared>>();
    auto pending = std::make_shared<QStringList>(locators);
    core::Promise<Result> done;
    // The function sits behind a shared pointer so that its own callback can start it again for
    // the next locator. It therefore holds a reference to itself until the last step clears it.
    auto step = std::make_shared<std::function<void()>>();
    QPointer<AttachmentPreviewCoordinator> self(this);
    *step = [self, out, pending, names, done, step] {
        if (!self || pending->isEmpty()) {
            done.resolve(*out);
            *step = nullptr; // breaks the cycle
            return;
        }
        // The two lists run in parallel and must be shortened together, or files would get their
        // neighbours' names.
        const QString locator = pending->takeFirst();
        const QString safe = names->takeFirst();
        self->prepareLocalFile(locator, safe)
            .onFinished(self, [out, safe, step](const std::optional<QString> &file) {
                if (file)
                    out->append(Prepared{*file, safe});
                if (*step)
                    (*step)();
            });
    };
    (*step)();
    return done.future();
}

// Counts are in distinct locators. A single one goes through save() with its file dialog; two or
// more are prepared first and then copied into one chosen folder. In the result, saved and failed
// add up to total.
core::Future<AttachmentBatchSaveResult> AttachmentPreviewCoordinator::saveMany(QObject *context,
                                                                               const QStringList &locators)
{
    QStringList distinct = locators;
    distinct.removeDuplicates();
    core::Promise<AttachmentBatchSaveResult> done;
    const int total = int(distinct.size());
    if (total == 0) {
        done.resolve({});
        return done.future();
    }
    if (total == 1) {
        save(distinct.first()).onFinished(this, [done](const bool &ok) {
            done.resolve({1, ok ? 1 : 0, ok ? 0 : 1, false});
        });
        return done.future();
    }
    QPointer<QObject> view(context);
    QPointer<AttachmentPreviewCoordinator> self(this);
    filesFor(distinct).onFinished(
        this, [self, view, total, done](const std::optional<QList<Prepared>> &prepared) {
            if (!prepared) {
                log().debug(u"Attachment batch save failed: a file name cannot be decoded"_s);
                core::QentToast::showError(u"Could not save these files. Try again."_s);
                return done.resolve({total, 0, total, false});
            }
            const QList<Prepared> &files = *prepared;
            // A closed view is reported as cancelled, as is a blank folder answer below, with the
            // whole batch counted as failed and no message shown.
            if (!view)
                return done.resolve({total, 0, total, true});
            if (files.isEmpty()) {
                core::QentToast::showError(u"Could not prepare these files."_s);
                return done.resolve({total, 0, total, false});
            }
            self->_platform->chooseFolder().onFinished(
                self, [files, total, done](const std::optional<QString> &folder) {
                    const QString dir = folder.value_or(QString()).trimmed();
                    if (dir.isEmpty())
                        return done.resolve({total, 0, total, true});
                    int saved = 0;
                    for (const Prepared &p : files) {
                        // The destination is asked for inside the loop, just before the copy, when
                        // the earlier files of the batch are already on disk.
                        const QString target = af::availableDestination(dir, p.name);
                        if (QFile::copy(p.file, target))
                            ++saved;
                        else
                            log().debug(u"Could not save "_s + p.name + u": the copy failed"_s);
                    }
                    // Failed includes files that could not be prepared: with 5 locators, 4
                    // prepared and 4 copied, the result is 4 saved and 1 failed.
                    const AttachmentBatchSaveResult result{total, saved, total - saved, false};
                    if (saved == total)
                        core::QentToast::showSuccess(QString::number(saved) + u" files saved"_s);
                    else if (saved > 0)
                        core::QentToast::showError(QString::number(saved) + u" saved \u00b7 "_s +
                                                   QString::number(total - saved) + u" failed. Try again."_s);
                    else
                        core::QentToast::showError(u"Could not save these files. Try again."_s);
                    done.resolve(result);
                });
        });
    return done.future();
}

// Shares whichever files could be prepared; those that could not are left out without a message.
// An empty input reaches the "Could not prepare" branch, because filesFor answers it with an empty
// list.
core::Future<bool> AttachmentPreviewCoordinator::shareMany(QObject *context, const QStringList &locators)
{
    QStringList distinct = locators;
    distinct.removeDuplicates();
    core::Promise<bool> done;
    QPointer<QObject> view(context);
    QPointer<AttachmentPreviewCoordinator> self(this);
    filesFor(distinct).onFinished(this, [self, view, done](const std::optional<QList<Prepared>> &prepared) {
        if (!prepared) {
            log().debug(u"Attachment share failed: a file name cannot be decoded"_s);
            core::QentToast::showError(u"Could not share these files. Try again."_s);
            return done.resolve(false);
        }
        const QList<Prepared> &files = *prepared;
        if (!view)
            return done.resolve(false);
        if (files.isEmpty()) {
            core::QentToast::showError(u"Could not prepare files to share."_s);
            return done.resolve(false);
        }
        QStringList paths;
        for (const Prepared &p : files)
            paths << p.file;
        // The platform gets the paths of the prepared files themselves, not copies, and its answer
        // becomes the result.
        self->_platform->share(paths).onFinished(self, [done](const bool &ok) {
            if (!ok)
                core::QentToast::showError(u"Could not share these files. Try again."_s);
            done.resolve(ok);
        });
    });
    return done.future();
}

} // namespace osvara::chat
