#pragma once
// ComposerAttachments: the composer's pending attachments and their work. It checks what is
// pasted, dropped or chosen against the composer's limits, keeps private copies of pasted and
// dropped files, uploads each file as soon as it is attached, and removes and retries. It says
// `changed` whenever the list changes; its owner shows the list. UI thread only.
#include "feature/chat/controller/composer/composer_ports.h"
#include "feature/chat/model/pending_composer_attachment.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::chat {

class ComposerAttachments : public QObject {
    Q_OBJECT
public:
    // The uploader and the clipboard are required and outlive the part.
    struct Services {
        ComposerUploader *uploader = nullptr;
        ComposerClipboard *clipboard = nullptr;
        std::function<void(const QString &message)> showError;
        // A retryable upload failure for the error reporter; absent without one.
        std::function<void(const ChatUploadException &failure)> reportUploadFailure;
        // Told of every file attached, so that the timeline may preview it from disk.
        std::function<void(const QString &path)> allowPreview;
        // Where the private copies go: the system's temporary folder when empty.
        std::function<QString()> temporaryDirectory;
        // Copies a dropped file on a worker thread, so it must reach nothing of the part;
        // QFile::copy when empty.
        std::function<bool(const QString &from, const QString &to)> copyFile;
    };

    explicit ComposerAttachments(Services services, QObject *parent = nullptr);
    ~ComposerAttachments() override;

    const QList<PendingComposerAttachment> &pending() const { return _pending; }
    bool isUploading() const;
    bool hasUnready() const;

    // The clipboard's files, else its picture as a private copy; false when it holds neither,
    // so that its text goes into the field.
    bool paste();
    // Files dropped on the composer: checked, copied to a private folder and attached.
    void drop(const QList<QUrl> &items);
    // Files chosen in a file dialog.
    void attachFiles(const QList<QUrl> &files);
    // Local paths, checked against the composer's limits; the uploads start at once.
    void attachPaths(const QStringList &paths);
    void remove(const QString &path);
    void retry(const QString &path);
    // The list leaves with a send; the sent copies stay until dispose, as the message's upload
    // and its preview still read them. The owner shows the change.
    QList<PendingComposerAttachment> takeForSend();
    // A refused send's attachments come back after those attached meanwhile; the owner shows it.
    void restore(const QList<PendingComposerAttachment> &kept);
    // Cancels the uploads and deletes every private copy; nothing changes afterwards.
    void dispose();

signals:
    void changed();

private:
    void setPending(const QList<PendingComposerAttachment> &next);
    void update(const QString &path,
                const std::function<PendingComposerAttachment(const PendingComposerAttachment &)> &change);
    void upload(const PickedFile &file, const std::optional<QString> &resumeId);
    // A dropped file's copy ended: its staged chip uploads, or leaves with the drop's error.
    void dropCopied(const PickedFile &file, bool copied);
    void discardUnusedCopies();
    void showError(const QString &message) const;
    QString temporaryDirectory() const;

    Services _services;
    QList<PendingComposerAttachment> _pending;
    // Private folders holding pasted and dropped copies, by the copy's path: each goes when its
    // attachment leaves unsent, and every one at dispose.
    QHash<QString, QString> _copyFolders;
    QSet<QString> _sentCopies;
    QHash<QString, std::shared_ptr<core::CancelToken>> _cancelTokens;
    QStringList _allowedExtensions;
    bool _disposed = false;
};

} // namespace osvara::chat
