#pragma once
// NotificationCoordinator: the one owner of the application's notification behaviour. This build
// holds what clearing a delivered event needs: the claimed semantic keys (no later banner for a
// claimed key), the in-app banners on screen, the per-user cleanup tombstones in key-value storage
// and the removal of delivered system notifications.
#include "core/async/future.h"
#include "core/platform/platform_channels.h"
#include "feature/notifications/notification_banner_handle.h"
#include "feature/notifications/notification_center_service.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::notifications {

class NotificationCoordinator : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        core::PlatformChannels *channels = nullptr;            // the named channels to the host
        std::function<std::optional<QString>()> currentUserId; // the signed-in user's id, if any
        std::function<qint64()> nowMs;                         // the clock, in ms since the epoch
    };

    // The application's: the given channels (none when the host offers none), the session's user and
    // the system clock.
    static Dependencies forApplication(core::PlatformChannels *channels);

    explicit NotificationCoordinator(Dependencies dependencies, QObject *parent = nullptr);

    // The event was dealt with (an approval resolved, a run viewed): for a key that is not blank,
    // claims it, closes its banner, remembers it for 30 days and removes its delivered
    // notifications. Completes without reporting errors.
    core::Future<core::Done> clearDeliveredEvent(const QString &eventKey);

    // True when the key was not claimed before; a blank key is never claimed.
    bool claimSemanticKey(const QString &key);
    bool isClaimed(const QString &key) const;
    // Keeps a banner shown for the key until it closes or is closed for the key.
    void trackBanner(const QString &key, std::shared_ptr<NotificationBannerHandle> banner);
    void bannerClosed(const QString &key, const std::shared_ptr<NotificationBannerHandle> &banner);
    bool hasBanner(const QString &key) const { return _banners.contains(key.trimmed()); }

    // Whether the key has a tombstone that has not expired.
    bool hasCleanupTombstone(const QString &key) const;
    // The stored key of the current user's tombstones.
    QString tombstoneStorageKey() const;

private:
    core::Future<core::Done> closeBanner(const QString &key);
    core::Future<core::Done> rememberAndRemoveDelivered(const QString &key, qint64 lifetimeMs);
    QHash<QString, qint64> loadTombstones() const;
    void storeTombstones(const QHash<QString, qint64> &tombstones) const;
    qint64 now() const;

    Dependencies _deps;
    NotificationCenterService _notificationCenter;
    QStringList _claimedKeys; // insertion order, oldest first
    QHash<QString, std::shared_ptr<NotificationBannerHandle>> _banners;
};

} // namespace osvara::notifications
