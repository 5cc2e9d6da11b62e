#include "feature/chat/controller/attachment/attachment_view_services.h"

#include "core/async/qt_scheduler.h"
#include "core/logging/qent_logger.h"
#include "feature/chat/controller/attachment/qt_media_player.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/media_playback_coordinator.h"
#include "feature/chat/model/access/attachment_access_resolver.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

std::optional<AttachmentViewServices> &installed()
{
    static std::optional<AttachmentViewServices> services;
    return services;
}

template <typename T> core::Future<core::Done> done(const core::Future<T> &future)
{
    return future.then(nullptr, [](const T &) { return core::Done{}; });
}

AttachmentViewServices applicationServices()
{
    AttachmentViewServices s;
    s.resolve = [](const QString &locator, bool force) {
        if (AttachmentAccessResolver *r = AttachmentPreviewCoordinator::sharedAccessResolver())
            return r->resolve(locator, force);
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
    s.isAllowedLocalFile = [](const QString &path) {
        return AttachmentPreviewCoordinator::instance().isAllowedLocalFile(path);
    };
    s.playback = &MediaPlaybackCoordinator::instance();
    s.makePlayer = [] { return std::make_unique<QtMediaPlayer>(); };
    static auto *scheduler = new core::QtScheduler(QCoreApplication::instance());
    s.scheduler = scheduler;
    s.logFailure = [](const QString &line) {
        static const core::QentLogger log = core::QentLogger::load(u"MediaPlayback"_s);
        log.debug(line);
    };
    s.preview = [](QObject *context, const QString &locator, const std::optional<QString> &fileName,
                   const std::optional<QString> &mimeType) {
        return AttachmentPreviewCoordinator::instance().preview(context, locator, fileName, mimeType);
    };
    s.save = [](const QString &locator, const std::optional<QString> &fileName) {
        return done(AttachmentPreviewCoordinator::instance().save(locator, fileName));
    };
    s.saveMany = [](QObject *context, const QStringList &locators) {
        return done(AttachmentPreviewCoordinator::instance().saveMany(context, locators));
    };
    s.shareMany = [](QObject *context, const QStringList &locators) {
        return done(AttachmentPreviewCoordinator::instance().shareMany(context, locators));
    };
    return s;
}

} // namespace

const AttachmentViewServices &AttachmentViewServices::current()
{
    if (installed())
        return *installed();
    static const AttachmentViewServices app = applicationServices();
    return app;
}

void AttachmentViewServices::install(AttachmentViewServices services)
{
    installed() = std::move(services);
}

void AttachmentViewServices::reset()
{
    installed().reset();
}

MediaSource mediaSourceOf(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    if (scheme == u"https"_s || scheme == u"http"_s)
        return MediaSource{{}, address};
    if (scheme == u"file"_s)
        return MediaSource{url.toLocalFile(), {}};
    return MediaSource{address, {}};
}

} // namespace osvara::chat
