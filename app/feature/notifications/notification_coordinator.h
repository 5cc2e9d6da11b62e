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
#include <QSet>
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
        // Optional: whether the application is in the foreground (default: yes), the top route
        // (default: any), the presence sent to the backend, and the backend's seen report.
        std::function<bool()> isForeground;
        std::function<QString()> topRoute;
        std::function<void(const std::optional<QString> &visibleConversationId)> sendPresence;
        std::function<core::Future<bool>(const QString &conversationId, const QString &messageId)> reportSeen;
    };

    // The application's: the given channels (none when the host offers none), the session's user and
    // the system clock.
    static Dependencies forApplication(core::PlatformChannels *channels);

    explicit NotificationCoordinator(Dependencies dependencies, QObject *parent = nullptr);

    // The first routed page is on screen: pending notification openings may go ahead.
    core::Future<core::Done> markAppReady();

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

    // A chat page's surface, under its owner key, with a rising sequence; presence follows.
    void updateChatSurface(const QString &conversationId, const QString &route, const QString &ownerKey,
                           bool visible);
    void clearChatSurface(const QString &ownerKey);
    // The conversation of the newest visible surface with a conversation on the top route, while
    // the application is in the foreground.
    std::optional<QString> visibleChatConversation() const;
    // A final answer the user saw in the visible conversation: remembered as seen, its key claimed,
    // its banner closed and its delivered notifications removed (remembered 2 hours), an "inline"
    // surface recorded and the backend told; a failed report is queued (at most 100 per user).
    void markAssistantMessageVisible(const QString &conversationId, const QString &messageId);
    // A final answer announced by the jump button: its key claimed and a "marker" surface recorded.
    void markAssistantMarkerVisible(const QString &conversationId, const QString &messageId);
    bool isAssistantMessageSeen(const QString &messageId) const
    {
        return _seenMessages.contains(messageId.trimmed());
    }
    // The surfaces recorded, oldest first, each as kind + ":" + message id.
    const QStringList &recordedSurfaces() const { return _recordedSurfaces; }
    const QStringList &queuedSeenReports() const { return _queuedSeen; }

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
    struct ChatSurface {
        QString conversationId;
        QString route;
        bool visible = false;
        quint64 sequence = 0;
    };
    void sendPresence() const;
    bool canMarkVisible(const QString &conversationId) const;
    QHash<QString, ChatSurface> _surfaces;
    quint64 _surfaceSequence = 0;
    QSet<QString> _seenMessages;
    QStringList _recordedSurfaces;
    QStringList _queuedSeen; // "conversation|message", oldest first
};

} // namespace osvara::notifications
