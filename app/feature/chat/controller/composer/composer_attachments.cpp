/*
 * Turns pasted, dropped and picked files into pending attachments and uploads them, with the path
 * as the key for rows, cancel tokens and copies. Pasted images and dropped files are first copied
 * into private folders, noted in _copyFolders. A row is staged before its upload starts, changes
 * through update, and leaves through remove or takeForSend. Callbacks look their row up by path,
 * so a late answer for a removed one changes no row. Copying runs on workers, but their results
 * are handled back on this object's thread.
 */
#include "feature/chat/controller/composer/composer_attachments.h"

#include "feature/chat/controller/composer/composer_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace rules = composer_rules;

namespace {

// The copies the composer keeps of what the user pasted or dropped are the user's alone.
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A new private folder under the temporary folder whose name begins with the prefix.
std::optional<QString> newPrivateFolder(const QString &root, const QString &prefix)
{
    // Qt replaces the X's with random characters, so two dropped files of the same name each get a
    // folder of their own.
    QTemporaryDir dir(root + u'/' + prefix + u"XXXXXX"_s);
    if (!dir.isValid())
        return std::nullopt;
    // Without this the folder would be deleted when dir goes out of scope at the return.
    dir.setAutoRemove(false);
    return dir.path();
}

PendingComposerAttachment staged(const PickedFile &file)
{
    PendingComposerAttachment a;
    a.file = file;
    // Uploading from the start, even while a drop is still being copied, so the chip does not read
    // as ready and retry leaves it alone.
    a.isUploading = true;
    a.uploadProgress = 0;
    a.uploadStage = AttachmentUploadStage::preparing;
    return a;
}

bool holds(const QList<PendingComposerAttachment> &list, const QString &path)
{
    return std::any_of(list.begin(), list.end(), [&](const auto &a) { return a.file.path == path; });
}

} // namespace

ComposerAttachments::ComposerAttachments(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _allowedExtensions(rules::allowedExtensions())
{}

ComposerAttachments::~ComposerAttachments()
{
    // Covers an owner that did not call dispose(); a second call returns at once.
    dispose();
}

void ComposerAttachments::dispose()
{
    if (_disposed)
        return;
    // Uploads are told to stop before the folders they may be reading from are removed.
    for (const auto &token : std::as_const(_cancelTokens))
        token->cancel(u"Composer disposed"_s);
    _cancelTokens.clear();
    for (const QString &folder : std::as_const(_copyFolders))
        QDir(folder).removeRecursively();
    _copyFolders.clear();
    _disposed = true;
}

bool ComposerAttachments::isUploading() const
{
    return std::any_of(_pending.begin(), _pending.end(), [](const auto &a) { return a.isUploading; });
}

bool ComposerAttachments::hasUnready() const
{
    // Asks for the payload, not the stage: a failed upload, or one whose result named no payload,
    // is no longer uploading but still counts as unready.
    return std::any_of(_pending.begin(), _pending.end(), [](const auto &a) { return !a.uploadedAttachment; });
}

void ComposerAttachments::showError(const QString &message) const
{
    if (_services.showError)
        _services.showError(message);
}

QString ComposerAttachments::temporaryDirectory() const
{
    return _services.temporaryDirectory ? _services.temporaryDirectory() : QDir::tempPath();
}

// True means the paste is dealt with, even if only by an error message; false leaves it to the
// caller, as with plain text. Files go before an image when the clipboard has both.
bool ComposerAttachments::paste()
{
    if (_disposed)
        return true;
    QStringList files;
    for (const QString &path : _services.clipboard->filePaths())
        if (QFileInfo(path).isFile())
            files << path;
    if (!files.isEmpty()) {
        attachPaths(files);
        return true;
    }
    const QByteArray png = _services.clipboard->imagePng();
    if (png.isEmpty())
        return false;
    const auto folder = newPrivateFolder(temporaryDirectory(), u"osvara-paste-"_s);
    QFile out(folder.value_or(QString()) + u"/image.png"_s);
    // The order matters. The folder is tested first, because without one the path would be
    // "/image.png" at the root. The permissions are set before the write, so the image's bytes do
    // not lie in a file that others could read.
    if (!folder || !out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnlyFile) ||
        out.write(png) != png.size() || !out.flush()) {
        showError(u"Couldn\u2019t paste this item. Try the file picker."_s);
        return true;
    }
    out.close();
    // Noted before attaching, so that the copy is known as the composer's own when its use is
    // checked.
    _copyFolders.insert(out.fileName(), *folder);
    attachPaths({out.fileName()});
    // attachPaths may have refused the image, for example with the limit already reached. It is
    // then not pending, and its folder goes here.
    discardUnusedCopies();
    return true;
}

void ComposerAttachments::drop(const QList<QUrl> &items)
{
    if (_disposed)
        return;
    const int room = rules::maxAttachments - int(_pending.size());
    QList<PickedFile> copies;
    QStringList sources;
    for (const QUrl &url : items) {
        // Tested before the item is looked at, so once the room is used up any further item, even
        // a folder, ends the drop with this message. With a limit of 4 and three pending, room is
        // 1 and the second item after an accepted one stops the loop.
        if (copies.size() >= room) {
            showError(u"You can attach up to 4 files."_s);
            break;
        }
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        const QFileInfo info(path);
        if (info.isDir()) {
            showError(u"Folders cannot be attached. Choose individual files."_s);
            continue;
        }
        const QString name = rules::dropNameOf(path);
        if (!_allowedExtensions.contains(rules::extensionOf(name))) {
            showError(u"Unsupported file type: "_s + name);
            continue;
        }
        const QString noAccess = u"Couldn\u2019t access "_s + name + u". Try the file picker."_s;
        // An address that is not a local file got this far only to give the message a name.
        if (!url.isLocalFile() || !info.isFile() || !info.isReadable()) {
            showError(noAccess);
            continue;
        }
        if (info.size() > rules::maxFileBytes) {
            showError(name + u" is too large."_s);
            continue;
        }
        const auto folder = newPrivateFolder(temporaryDirectory(), u"osvara-drop-"_s);
        if (!folder) {
            showError(noAccess);
            continue;
        }
        // The copy keeps the file's own name, since the folder is what makes its path unique.
        const QString copy = *folder + u'/' + name;
        _copyFolders.insert(copy, *folder);
        copies << PickedFile{copy, name, info.size()};
        sources << path;
    }
    if (copies.isEmpty()) {
        emit changed();
        discardUnusedCopies();
        return;
    }
    // The chips show at once, in the drop's order, as staged; the copies (up to four files of
    // 250 MB) run on a worker so the window keeps answering.
    QList<PendingComposerAttachment> next = _pending;
    for (const PickedFile &file : std::as_const(copies))
        next << staged(file);
    // Rows come before the copies start: dropCopied takes a path without a row as one the user
    // removed.
    setPending(next);
    // A copy of the function goes to the worker, so the worker does not reach into this object.
    std::function<bool(const QString &, const QString &)> copier = _services.copyFile;
    if (!copier)
        copier = [](const QString &from, const QString &to) {
            // A copy whose permissions could not be narrowed counts as failed.
            return QFile::copy(from, to) && QFile::setPermissions(to, ownerOnlyFile);
        };
    for (qsizetype i = 0; i < copies.size(); ++i) {
        const PickedFile &file = copies.at(i);
        const QString &from = sources.at(i);
        auto *watcher = new QFutureWatcher<bool>(this);
        // Connected before setFuture, so that a copy which finishes at once is not missed. The
        // file is captured by value because copies ends with drop.
        connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, file] {
            watcher->deleteLater();
            dropCopied(file, watcher->future().result());
        });
        watcher->setFuture(QtConcurrent::run([copier, from, to = file.path] { return copier(from, to); }));
    }
}

void ComposerAttachments::dropCopied(const PickedFile &file, bool copied)
{
    if (_disposed) {
        // dispose() has already cleared _copyFolders, so the folder is found from the file's path.
        // The worker may have been writing when dispose() tried to remove it.
        QDir(QFileInfo(file.path).absolutePath()).removeRecursively();
        return;
    }
    if (!holds(_pending, file.path)) { // removed while it copied
        discardUnusedCopies();
        return;
    }
    if (!copied) {
        QList<PendingComposerAttachment> next;
        for (const PendingComposerAttachment &a : std::as_const(_pending))
            if (a.file.path != file.path)
                next << a;
        // The row goes first, because discardUnusedCopies keeps the folder of whatever is still
        // pending.
        setPending(next);
        showError(u"Couldn\u2019t access "_s + file.name + u". Try the file picker."_s);
        discardUnusedCopies();
        return;
    }
    // Only now is there a complete file to preview and upload.
    if (_services.allowPreview)
        _services.allowPreview(file.path);
    upload(file, std::nullopt);
}

void ComposerAttachments::discardUnusedCopies()
{
    for (auto it = _copyFolders.begin(); it != _copyFolders.end();) {
        const QString &copy = it.key();
        // Sent copies are kept although they have left the pending list, as the send may still
        // need the file. A copy still being written is kept through its staged row.
        if (holds(_pending, copy) || _sentCopies.contains(copy)) {
            ++it;
            continue;
        }
        QDir(it.value()).removeRecursively();
        // erase returns the next entry, so the loop must not advance the iterator itself here.
        it = _copyFolders.erase(it);
    }
}

void ComposerAttachments::attachFiles(const QList<QUrl> &files)
{
    QStringList paths;
    // Addresses that are not local files are passed over without a message.
    for (const QUrl &url : files)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (!paths.isEmpty())
        attachPaths(paths);
}

void ComposerAttachments::attachPaths(const QStringList &paths)
{
    if (_disposed || paths.isEmpty())
        return;
    const qsizetype already = _pending.size();
    QList<PickedFile> accepted;
    QStringList errors;
    for (const QString &path : paths) {
        const QString name = rules::nameOf(path);
        // Counts pending and newly accepted files together. With a limit of 4 and three pending,
        // one file is accepted and the next path ends the loop, whatever it is.
        if (accepted.size() >= rules::maxAttachments - already) {
            errors << u"You can attach up to 4 files"_s;
            break;
        }
        if (!_allowedExtensions.contains(rules::extensionOf(path))) {
            errors << u"Unsupported file type: "_s + name;
            continue;
        }
        // Accepted files are not pending yet, so both lists are searched; a path given twice in
        // one call is then taken once.
        if (holds(_pending, path) ||
            std::any_of(accepted.begin(), accepted.end(), [&](const auto &f) { return f.path == path; })) {
            errors << name + u" is already attached"_s;
            continue;
        }
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            errors << name + u" could not be read"_s;
            continue;
        }
        // A file of exactly the limit is still accepted.
        if (info.size() > rules::maxFileBytes) {
            errors << name + u" is too large. Max "_s + QString::number(250) + u" MB"_s;
            continue;
        }
        accepted << PickedFile{path, name, info.size()};
    }
    if (accepted.isEmpty()) {
        showError(errors.isEmpty() ? u"No supported files were selected"_s : errors.first());
        emit changed();
        return;
    }
    // Part of the selection may still go through: the good files are attached and just the first
    // problem is shown, so that one pick does not raise a row of messages.
    if (!errors.isEmpty())
        showError(errors.first());
    QList<PendingComposerAttachment> next = _pending;
    for (const PickedFile &file : std::as_const(accepted))
        next << staged(file);
    // All rows are in place before the first upload, whose progress finds its row by path and
    // would otherwise be lost.
    setPending(next);
    for (const PickedFile &file : std::as_const(accepted)) {
        if (_services.allowPreview)
            _services.allowPreview(file.path);
        upload(file, std::nullopt);
    }
}

QList<PendingComposerAttachment> ComposerAttachments::takeForSend()
{
    // Marked before the list is emptied; otherwise the next discardUnusedCopies would delete files
    // that were just handed to the send.
    for (const PendingComposerAttachment &a : std::as_const(_pending))
        if (_copyFolders.contains(a.file.path))
            _sentCopies.insert(a.file.path);
    // Neither this nor restore emits changed(), so a caller that shows the rows has to refresh
    // them itself.
    return std::exchange(_pending, {});
}

void ComposerAttachments::restore(const QList<PendingComposerAttachment> &kept)
{
    // Rows added since the send stay in front and a path already there is skipped: pending c with
    // kept a, b, c gives c, a, b.
    for (const PendingComposerAttachment &a : kept)
        if (!holds(_pending, a.file.path))
            _pending << a;
}

void ComposerAttachments::setPending(const QList<PendingComposerAttachment> &next)
{
    _pending = next;
    emit changed();
}

void ComposerAttachments::update(
    const QString &path,
    const std::function<PendingComposerAttachment(const PendingComposerAttachment &)> &change)
{
    // When the path is no longer pending, nothing changes and changed() is not emitted.
    for (qsizetype i = 0; i < _pending.size(); ++i) {
        if (_pending.at(i).file.path == path) {
            QList<PendingComposerAttachment> next = _pending;
            next[i] = change(next.at(i));
            setPending(next);
            return;
        }
    }
}

void ComposerAttachments::upload(const PickedFile &file, const std::optional<QString> &resumeId)
{
    const QString path = file.path;
    if (path.trimmed().isEmpty())
        return;
    auto token = std::make_shared<core::CancelToken>();
    // Shared with the uploader and the callbacks, so the token lives on after it leaves the map. A
    // retry's token replaces any older one for the path.
    _cancelTokens.insert(path, token);
    QPointer<ComposerAttachments> self(this);
    auto progress = [self](const QString &p, double fraction) {
        if (!self || self->_disposed)
            return;
        self->update(p, [fraction](const PendingComposerAttachment &a) {
            return a.copyWith(true, std::nullopt, false, {.uploadProgress = fraction});
        });
    };
    auto stage = [self](const QString &p, ChatUploadPhase phase, std::optional<double> fraction,
                        std::optional<QString> uploadId) {
        if (!self || self->_disposed)
            return;
        // Any phase other than preparing and finalizing shows as uploading.
        const AttachmentUploadStage mapped =
            phase == ChatUploadPhase::preparing    ? AttachmentUploadStage::preparing
            : phase == ChatUploadPhase::finalizing ? AttachmentUploadStage::finalizing
                                                   : AttachmentUploadStage::uploading;
        // Capturing by reference works because update runs the change before it returns.
        self->update(p, [&](const PendingComposerAttachment &a) {
            return a.copyWith(
                true, std::nullopt, false,
                {.uploadProgress = fraction, .uploadStage = mapped, .multipartUploadId = uploadId});
        });
    };
    // An empty id counts as none, so the upload starts afresh.
    const std::optional<QString> resume =
        resumeId && !resumeId->isEmpty() ? resumeId : std::optional<QString>();
    _services.uploader->upload(path, token, progress, stage, resume)
        .onFinished(this, [self, path, token](const ComposerUploader::Result &result) {
            if (!self)
                return;
            // The path may have been removed and attached again meanwhile. The map then holds the
            // newer upload's token, which must stay so that it can still be cancelled.
            if (self->_cancelTokens.value(path) == token)
                self->_cancelTokens.remove(path);
            if (self->_disposed)
                return;
            if (result) {
                const auto &uploaded = result.value();
                for (auto it = uploaded.begin(); it != uploaded.end(); ++it) {
                    const ChatAttachmentPayloadDto &payload = it.value();
                    self->update(it.key(), [&](const PendingComposerAttachment &a) {
                        return a.copyWith(false, std::nullopt, false,
                                          {.uploadProgress = 1.0,
                                           .uploadStage = AttachmentUploadStage::ready,
                                           .uploadedAttachment = payload});
                    });
                }
                // A result that names no payload for the path still ends its upload.
                self->update(path, [](const PendingComposerAttachment &a) {
                    // Rows that got a payload above are no longer uploading and stay as they are.
                    // A row ended here has none, so hasUnready still counts it.
                    return a.isUploading ? a.copyWith(false, std::nullopt, false,
                                                      {.uploadProgress = 1.0,
                                                       .uploadStage = AttachmentUploadStage::ready})
                                         : a;
                });
                return;
            }
            const bool cancelled = token->isCancelled();
            if (cancelled && !holds(self->_pending, path))
                return; // removed: nothing to say
            // Null for an error of another kind, which then gets the general text and no retry.
            const ChatUploadException *failure = result.error().upload();
            const QString text = failure ? failure->message : u"Attachment upload failed"_s;
            const bool retryable = failure && failure->retryable;
            if (!cancelled && failure && retryable && self->_services.reportUploadFailure)
                self->_services.reportUploadFailure(*failure);
            // Kept with the failed row, so that retry can hand it back to the uploader and resume.
            const std::optional<QString> uploadId = failure ? failure->multipartUploadId : std::nullopt;
            self->update(path, [&](const PendingComposerAttachment &a) {
                return a.copyWith(
                    false, text, retryable,
                    {.uploadStage = AttachmentUploadStage::failed, .multipartUploadId = uploadId});
            });
            // A cancelled upload whose row is still there is marked failed, but without a message.
            if (!cancelled)
                self->showError(text);
        });
}

void ComposerAttachments::remove(const QString &path)
{
    // There is no token while a drop is still being copied or once the upload has ended; take then
    // gives null and just the row goes.
    if (const auto token = _cancelTokens.take(path))
        token->cancel(u"Attachment removed"_s);
    QList<PendingComposerAttachment> next;
    for (const PendingComposerAttachment &a : std::as_const(_pending))
        if (a.file.path != path)
            next << a;
    setPending(next);
    discardUnusedCopies();
}

void ComposerAttachments::retry(const QString &path)
{
    if (path.trimmed().isEmpty())
        return;
    for (const PendingComposerAttachment &a : std::as_const(_pending)) {
        if (a.file.path != path)
            continue;
        // A second upload of the same path must not start beside the running one.
        if (a.isUploading)
            return;
        // Copied out first, because update replaces _pending and a refers to an element of the old
        // list. The return after upload likewise leaves the loop before it goes on over that list.
        const PickedFile file = a.file;
        const std::optional<QString> resume = a.multipartUploadId;
        update(path, [](const PendingComposerAttachment &p) {
            return p.copyWith(true, std::nullopt, false,
                              {.uploadProgress = 0.0, .uploadStage = AttachmentUploadStage::preparing});
        });
        upload(file, resume);
        return;
    }
}

} // namespace osvara::chat
