/*
 * Turns a dialog answered by signals into a future that the platform can wait on.
 * componentComplete() installs two callbacks that lead to ask(), which stores a promise, emits the
 * request and returns the future; chosen() and dismissed() both end in answer(), which resolves
 * it. An empty path stands for a dismissed dialog throughout, also when the bridge is destroyed
 * with a question open.
 */
#include "feature/chat/view/attachment_dialog_bridge.h"

#include "feature/chat/controller/attachment_platform.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace osvara::chat {

QString AttachmentDialogBridge::proposedFolder()
{
    // The desktop's download folder may be configured yet missing; the dialog would then show
    // another folder under its name.
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return QDir::homePath();
}

QUrl AttachmentDialogBridge::proposedLocation(const QString &name)
{
    return QUrl::fromLocalFile(QDir(proposedFolder()).filePath(name));
}

AttachmentDialogBridge::AttachmentDialogBridge(QObject *parent) : QObject(parent) {}

AttachmentDialogBridge::~AttachmentDialogBridge()
{
    if (_installed && _platform)
        _platform->setDialogs({}, {});
    if (_pending)
        _pending->resolve(std::nullopt); // the open question ends as dismissed
}

void AttachmentDialogBridge::componentComplete()
{
    // A platform given before completion wins over the shared one; with neither, nothing is
    // installed and the destructor has nothing to take back.
    if (!_platform)
        _platform = AttachmentPreviewCoordinator::instance().desktopPlatform();
    if (!_platform)
        return;
    // The callbacks live in the platform, so they hold a guarded pointer: a call after the bridge
    // is gone gets a ready, dismissed answer.
    QPointer<AttachmentDialogBridge> self(this);
    const auto dismissedAnswer = [] { return core::Future<std::optional<QString>>::ready(std::nullopt); };
    _platform->setDialogs(
        [self, dismissedAnswer](const QString &title, const QString &proposedName) {
            return self ? self->ask(false, title, proposedName) : dismissedAnswer();
        },
        [self, dismissedAnswer] { return self ? self->ask(true, QString(), QString()) : dismissedAnswer(); });
    _installed = true;
}

core::Future<std::optional<QString>> AttachmentDialogBridge::ask(bool folder, const QString &title,
                                                                 const QString &proposedName)
{
    // One dialog at a time: a new request dismisses the one still open.
    answer(std::nullopt);
    _pending = core::Promise<std::optional<QString>>();
    // The future is taken before the signals go out, because a handler may answer at once and
    // answer() then empties _pending.
    auto future = _pending->future();
    emit waitingChanged();
    if (folder)
        emit folderRequested();
    else
        emit saveFileRequested(title, proposedLocation(proposedName));
    return future;
}

void AttachmentDialogBridge::chosen(const QUrl &location)
{
    // A location that is not a local file counts as dismissed, since the answer is a file path.
    answer(location.isLocalFile() ? std::optional<QString>(location.toLocalFile()) : std::nullopt);
}

void AttachmentDialogBridge::dismissed()
{
    answer(std::nullopt);
}

void AttachmentDialogBridge::answer(const std::optional<QString> &path)
{
    if (!_pending)
        return;
    // The promise leaves _pending before it is resolved, so code that runs on the answer can ask
    // again without its new request being cleared here.
    auto promise = std::move(*_pending);
    _pending.reset();
    promise.resolve(path);
    emit waitingChanged();
}

} // namespace osvara::chat
