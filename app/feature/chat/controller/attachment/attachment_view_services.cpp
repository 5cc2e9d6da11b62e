/*
 * Builds the set of callbacks through which attachment views reach the application, and sorts
 * addresses into local paths and network addresses. The resolver callbacks ask for the shared
 * access resolver on each call, while the opening, saving and sharing ones go through a guarded
 * pointer to the preview coordinator. When either is gone, a callback still answers with a neutral
 * result, so a caller is not left waiting on a future.
 */
#include "feature/chat/controller/attachment/attachment_view_services.h"

#include "core/logging/qent_logger.h"
#include "feature/chat/controller/attachment/qt_media_player.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/media_playback_coordinator.h"
#include "feature/chat/model/access/attachment_access_resolver.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Drops the result of a save or share but keeps its timing, so coordinator calls with different
// result types fit the Future<Done> signatures.
template <typename T> core::Future<core::Done> done(const core::Future<T> &future)
{
    return future.then(nullptr, [](const T &) { return core::Done{}; });
}

} // namespace

AttachmentViewServices AttachmentViewServices::forApplication(AttachmentPreviewCoordinator &previews,
                                                              MediaPlaybackCoordinator &playback,
                                                              core::Scheduler &scheduler)
{
    // The callbacks can outlive the coordinator; the QPointer turns null with it, and local files
    // are then refused.
    QPointer<AttachmentPreviewCoordinator> coordinator(&previews);
    AttachmentViewServices s;
    s.resolve = [](const QString &locator, bool force) {
        if (AttachmentAccessResolver *r = AttachmentPreviewCoordinator::sharedAccessResolver())
            return r->resolve(locator, force);
        // Without a resolver a private locator has no usable address, so the answer is nullopt;
        // other text comes back trimmed.
        if (locator.trimmed().startsWith(u"osvara-attachment://"_s))
            return core::Future<std::optional<QString>>::ready(std::nullopt);
        return core::Future<std::optional<QString>>::ready(locator.trimmed());
    };
    s.cachedUrl = [](const QString &locator) -> std::optional<QString> {
        if (AttachmentAccessResolver *r = AttachmentPreviewCoordinator::sharedAccessResolver())
            return r->cachedUrl(locator);
        return std::nullopt;
    };
    s.invalidate = [](const QString &locator) {
        if (AttachmentAccessResolver *r = AttachmentPreviewCoordinator::sharedAccessResolver())
            r->invalidate(locator);
    };
    s.isAllowedLocalFile = [coordinator](const QString &path) {
        return coordinator && coordinator->isAllowedLocalFile(path);
    };
    // Kept as a bare pointer, like the scheduler below, so both objects must outlive these
    // services.
    s.playback = &playback;
    s.makePlayer = [] { return std::make_unique<QtMediaPlayer>(); };
    s.scheduler = &scheduler;
    s.logFailure = [](const QString &line) {
        static const core::QentLogger log = core::QentLogger::load(u"MediaPlayback"_s);
        log.debug(line);
    };
    const auto finished = [] { return core::Future<core::Done>::ready({}); };
    s.preview = [coordinator, finished](QObject *context, const QString &locator,
                                        const std::optional<QString> &fileName,
                                        const std::optional<QString> &mimeType) {
        return coordinator ? coordinator->preview(context, locator, fileName, mimeType) : finished();
    };
    s.save = [coordinator, finished](const QString &locator, const std::optional<QString> &fileName) {
        return coordinator ? done(coordinator->save(locator, fileName)) : finished();
    };
    s.saveMany = [coordinator, finished](QObject *context, const QStringList &locators) {
        return coordinator ? done(coordinator->saveMany(context, locators)) : finished();
    };
    s.shareMany = [coordinator, finished](QObject *context, const QStringList &locators) {
        return coordinator ? done(coordinator->shareMany(context, locators)) : finished();
    };
    return s;
}

const AttachmentViewServices &AttachmentViewServices::none()
{
    // All callbacks here are empty and both pointers null, so callers must test a member before
    // using it.
    static const AttachmentViewServices empty;
    return empty;
}

MediaSource mediaSourceOf(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    if (scheme == u"https"_s || scheme == u"http"_s)
        return MediaSource{{}, address};
    if (scheme == u"file"_s)
        return MediaSource{url.toLocalFile(), {}};
    // A drive path such as "C:/clip.mp3" parses with the scheme "c" and lands here, kept whole as
    // a path.
    return MediaSource{address, {}};
}

} // namespace osvara::chat
