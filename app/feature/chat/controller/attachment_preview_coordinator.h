#pragma once
// AttachmentPreviewCoordinator: turns an attachment locator into a local file (downloading into the
// preview cache when needed) and previews, saves or shares it. One shared instance serves every
// attachment view. Only files that the user attached in this session are opened from disk: rows
// from the server never name local files.
#include "core/async/future.h"
#include "feature/chat/controller/attachment_platform.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace osvara::chat {

class AttachmentAccessResolver;

// Where the preview's page and dialog open; each answer completes when its view has closed.
class AttachmentPreviewPresenter {
public:
    virtual ~AttachmentPreviewPresenter() = default;
    // The text page: the title, the text (JSON re-indented) and the local path for sharing.
    virtual core::Future<core::Done> showText(const QString &title, const QString &text,
                                              const QString &path) = 0;
    // The dialog of a file that cannot be previewed here.
    virtual core::Future<core::Done> showUnsupported(const QString &fileName, const QString &mimeType,
                                                     const QString &locator) = 0;
};

struct AttachmentBatchSaveResult {
    int total = 0;
    int saved = 0;
    int failed = 0;
    bool cancelled = false;
    bool operator==(const AttachmentBatchSaveResult &) const = default;
};

class AttachmentPreviewCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxDownloadBytes = 262'144'000;
    static constexpr int maxAttempts = 3;
    static constexpr int headerTimeoutMs = 30'000;
    static constexpr int chunkTimeoutMs = 60'000;
    // The largest text file the page shows; a larger one is not previewed.
    static constexpr qint64 maxTextPreviewBytes = 5 * 1024 * 1024;

    using ResolverProvider = std::function<AttachmentAccessResolver *()>;

    // downloadLimit: the largest body kept, maxDownloadBytes unless a smaller one is given.
    AttachmentPreviewCoordinator(std::shared_ptr<AttachmentPlatform> platform, ResolverProvider resolver,
                                 QObject *parent = nullptr, qint64 downloadLimit = maxDownloadBytes);
    // The shared instance, created on first use, over the resolver boot provided (none before it did).
    static AttachmentPreviewCoordinator &instance();
    // Where boot builds the application scope: the shared instance's resolver of private attachments.
    static void provideSharedResolver(ResolverProvider resolver);

    // The resolver boot provided, or none.
    static AttachmentAccessResolver *sharedAccessResolver();

    // A file the user picked in this session; such paths may be opened as they are.
    void allowLocalFile(const QString &path);
    // Whether a path or "file:" address names such a file, and it is still there.
    bool isAllowedLocalFile(const QString &pathOrFileUrl) const;
    // The local file of a locator, or none.
    core::Future<std::optional<QString>> prepareLocalFile(const QString &locator, const QString &safeName);

    core::Future<core::Done> preview(QObject *context, const QString &locator,
                                     const std::optional<QString> &fileName,
                                     const std::optional<QString> &mimeType);
    core::Future<bool> save(const QString &locator, const std::optional<QString> &fileName = std::nullopt);
    core::Future<AttachmentBatchSaveResult> saveMany(QObject *context, const QStringList &locators);
    core::Future<bool> shareMany(QObject *context, const QStringList &locators);

    DesktopAttachmentPlatform *desktopPlatform() const;
    // The view that shows previews (none: a preview completes once its result is announced). Not
    // owned; the presenter takes itself out before it goes.
    void setPresenter(AttachmentPreviewPresenter *presenter) { _presenter = presenter; }
    AttachmentPreviewPresenter *presenter() const { return _presenter; }

signals:
    // A text file to show: its title, the text (JSON re-indented) and the local path for sharing.
    void textPreviewReady(const QString &title, const QString &text, const QString &path);
    // A file that cannot be previewed here, with what the sheet offers.
    void unsupportedPreview(const QString &fileName, const QString &mimeType, const QString &locator);

private:
    struct Prepared {
        QString file;
        QString name;
    };
    core::Future<std::optional<QString>> downloadToCache(const QString &locator, const QString &name);
    void downloadRemote(const QString &locator, const QString &address, const QString &target, int attempt,
                        core::Promise<std::optional<QString>> done);
    // None when a locator's name cannot be decoded: that fails the whole batch.
    core::Future<std::optional<QList<Prepared>>> filesFor(const QStringList &locators);
    bool isAllowedLocalPath(const QString &path) const;

    std::shared_ptr<AttachmentPlatform> _platform;
    ResolverProvider _resolver;
    QNetworkAccessManager *_network = nullptr;
    qint64 _downloadLimit = maxDownloadBytes;
    QHash<QString, core::Future<std::optional<QString>>> _downloadsInFlight;
    QSet<QString> _allowedLocalFiles;
    AttachmentPreviewPresenter *_presenter = nullptr;
};

} // namespace osvara::chat
