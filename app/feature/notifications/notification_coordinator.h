#pragma once
// NotificationCoordinator: the one owner of the application's notification behaviour and the root
// navigator's first observer. It registers this installation for push (this desktop has no push
// service, so registration answers firebaseUnavailable), withdraws it at logout, reports presence
// and surfaces to the gateway, turns realtime timeline events into in-app banners (or, while the
// window is not in front, into the desktop's notifications: the desktop form of push), routes
// opened notifications once the application is ready, and retries failed acknowledgements.
// It owns the parts it decides with: the delivery ledger (claimed semantic keys, and in storage the
// seen ids, cleanup tombstones, assistant-seen record, retries, flags and state cursor), the chat
// surfaces' presence, the open queue (opens waiting for the application and the delivered
// notifications' opens) and the banners shown. A push payload becomes an open request on arrival;
// the rules (notification_rules.h) say where it leads. Storage, clock, timers, socket, REST
// client, push service and navigator come in at construction. UI thread only.
#include "core/async/future.h"
#include "core/platform/platform_channels.h"
#include "core/routes/route_generator.h"
#include "core/storage/key_value_access.h"
#include "feature/notifications/chat_surface_presence.h"
#include "feature/notifications/notification_access_state.h"
#include "feature/notifications/notification_banner_handle.h"
#include "feature/notifications/notification_center_service.h"
#include "feature/notifications/notification_delivery_ledger.h"
#include "feature/notifications/notification_open_queue.h"
#include "feature/notifications/notification_open_request.h"
#include "feature/notifications/notification_permission_dependencies.h"
#include "feature/notifications/notification_permission_policy.h"
#include "feature/notifications/notification_view_context.h"
#include "feature/notifications/push_registration_status.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {
class Scheduler;
}

namespace osvara::notifications {

class NotificationApiService;
class NotificationSocket;
class PushMessagingService;
class SystemNotificationCenter;
struct PushMessage;

enum class NotificationLifecycle { resumed, inactive, paused };
// Active is resumed, inactive is inactive, hidden or suspended is paused.
NotificationLifecycle lifecycleFromApplicationState(Qt::ApplicationState state);

// What opening a notification drives: the root navigator and the shell.
struct NotificationNavigator {
    std::function<bool()> exists;        // the root navigator exists
    std::function<bool()> overlayExists; // banners have somewhere to show
    std::function<void(const QString &routeName)> pushNamed;
    std::function<void(const core::ShellIntent &)> dispatchIntent;
    std::function<void(const QUrl &)> openUrl;
    std::function<void()> raiseWindow;
};

class NotificationCoordinator : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        core::PlatformChannels *channels = nullptr;            // the named channels to the host
        std::function<std::optional<QString>()> currentUserId; // the signed-in user's id, if any
        std::function<qint64()> nowMs;                         // the clock, when no scheduler is given
        core::Scheduler *scheduler = nullptr;                  // clock and timers
        // The ledger's stored records; the application's storage when neither is given.
        core::KeyValueAccess storage;
        NotificationApiService *api = nullptr;
        PushMessagingService *push = nullptr;
        NotificationSocket *socket = nullptr;
        NotificationNavigator navigator;
        NotificationBannerPresenter showBanner;
        // Where realtime notifications go while the window is not in front; none: nowhere.
        std::shared_ptr<SystemNotificationCenter> systemCenter;
        QStringList allowedWebHosts;
        // The permission flows' reach outside; none: no access state and no offers.
        std::shared_ptr<NotificationPermissionDependencies> permission;
    };

    // The application's: the given channels (none when the host offers none), the session's user,
    // the application's storage and the system clock; the rest is added by the caller.
    static Dependencies forApplication(core::PlatformChannels *channels);

    explicit NotificationCoordinator(Dependencies dependencies, QObject *parent = nullptr);
    ~NotificationCoordinator() override;

    // Runs once: realtime handlers, the connection listener, the presence heartbeat and the
    // registration re-syncs 3 and 12 seconds later.
    void install();
    bool isInstalled() const { return _installed; }
    void setLifecycleState(NotificationLifecycle state);
    NotificationLifecycle lifecycleState() const { return _lifecycleState; }

    // The root navigator's observation, with the page's route settings.
    void didPush(const core::RouteSettings &route);
    void didPop(const core::RouteSettings &routeNowOnTop);
    void didReplace(const core::RouteSettings &route);
    std::optional<QString> routeName() const { return _routeName; }

    core::Future<PushRegistrationStatus>
    syncRegistration(bool waitForAppleToken = false,
                     std::optional<NotificationAuthorization> settingsOverride = std::nullopt);
    bool isDeliveryEnabled() const;
    core::Future<PushRegistrationStatus> setDeliveryEnabled(bool enabled);
    // Logout: suppresses registration, clears the queue, claims, surfaces and the post-onboarding
    // mark, withdraws the registration (and the local token). A failure comes back as its message.
    core::Future<std::optional<QString>> disableRegistration();
    bool isRegistrationSuppressed() const { return _registrationSuppressed; }

    // The application is ready: queued opens go through from now on.
    void markAppReady();
    bool isAppReady() const { return _launchReady; }
    int pendingOpenCount() const { return _opens.pendingCount(); }

    const NotificationAccessState &access() const { return _access; }

    // The root view checks for or presents an update: no permission offer or request meanwhile.
    bool updateFlowActive() const { return _updateFlowActive; }
    void setUpdateFlowActive(bool active) { _updateFlowActive = active; }
    bool isPermissionFlowActive() const { return _permissionFlowActive; }

    // Publishes the signed-in user's access state (only the latest refresh, and never after a
    // logout or change of user); a granted or refused permission, or delivery off, ends the
    // automatic offers for the user.
    core::Future<core::Done> refreshPermissionAccess();
    NotificationPermissionDependencies::Settings settings();
    // The automatic offers, once after a fresh onboarding and once around scheduled tasks, at most
    // one a visit and only on a calm screen. Answer whether the sheet was shown.
    core::Future<bool> considerPostOnboardingPermission(NotificationViewContext *context,
                                                        std::function<bool()> canShow);
    core::Future<bool> considerScheduledTaskPermission(NotificationViewContext *context,
                                                       std::function<bool()> canShow);
    // The notification settings page's request; answers the settings that follow.
    NotificationPermissionDependencies::Settings requestPermission();
    core::Future<core::Done> openSystemSettings();
    // An inline enable action: the notification settings page when the category is off, the
    // system settings when the permission was refused, else the permission request.
    core::Future<core::Done> enableNotifications(NotificationViewContext *context,
                                                 NotificationAccessSource source,
                                                 std::function<bool()> canShow);
    // Hides the slow-response suggestion for the rest of the visit.
    void dismissSlowResponseSuggestion();
    void recordNotificationActionShown(NotificationAccessSource source, const QString &surfaceId);
    // Events held while the window was behind with nowhere to show them.
    int heldEventCount() const { return int(_held.size()); }

    // The signed-in user entered the workspace at the end of a fresh onboarding: remembered for
    // them (in storage) until the offer after onboarding or logout. Without a user, nothing.
    void markFreshOnboardingComplete();
    // The signed-in user, when that mark is theirs.
    std::optional<QString> pendingPostOnboardingUser() const;

    // Push messages: foreground (opened false) or opened from the system.
    void receive(const PushMessage &message, bool opened);
    // Realtime events, as the socket delivers them.
    void handleTimelineMessageCandidate(const QJsonValue &event);
    void handleTimelineActionEvent(const QJsonValue &event);
    void handleRemoteAssistantSeen(const QJsonValue &event);

    // The event was dealt with (an approval resolved, a run viewed): for a key that is not blank,
    // claims it, closes its banner, remembers it for 30 days and removes its delivered
    // notifications. Completes without reporting errors.
    core::Future<core::Done> clearDeliveredEvent(const QString &eventKey);
    void recordTransactionalSurface(const QString &eventKey, const QString &kind);

    // True when the key was not claimed before; a blank key is never claimed.
    bool claimSemanticKey(const QString &key);
    bool isClaimed(const QString &key) const;
    bool canPresentNotificationType(const QString &type) const;
    // Keeps a banner shown for the key until it closes or is closed for the key.
    void trackBanner(const QString &key, std::shared_ptr<NotificationBannerHandle> banner);
    void bannerClosed(const QString &key, const std::shared_ptr<NotificationBannerHandle> &banner);
    bool hasBanner(const QString &key) const { return _banners.contains(key.trimmed()); }

    // A chat page's surface, under its owner key, with a rising sequence; presence follows.
    void updateChatSurface(const QString &conversationId, const QString &route, const QString &ownerKey,
                           bool visible);
    void clearChatSurface(const QString &ownerKey);
    // A new chat's local id turned out to be the server's conversation: both count as one.
    void aliasChatConversation(const QString &localId, const QString &serverId);
    // The conversation of the newest visible surface with a conversation on the top route, while
    // resumed.
    std::optional<QString> visibleChatConversation() const;
    bool isViewingConversation(const QString &conversationId) const;
    // An input or approval request of that conversation may show a banner (and its key is claimed).
    bool admitsActionBanner(const QString &key, const QString &conversation);
    // A final answer the user saw: recorded as seen, its key claimed, its banner closed and its
    // delivered notifications removed (remembered 2 hours), an "inline" surface reported and the
    // backend told; a failed acknowledgement is stored for a retry (at most 100 per user).
    void markAssistantMessageVisible(const QString &conversationId, const QString &messageId);
    // A final answer announced by the jump button: its key claimed and a "marker" surface reported.
    void markAssistantMarkerVisible(const QString &conversationId, const QString &messageId);
    bool isAssistantMessageSeen(const QString &messageId) const;

    // Whether the key has a tombstone that has not expired.
    bool hasCleanupTombstone(const QString &key) const;
    // The stored key of the current user's tombstones.
    QString tombstoneStorageKey() const;

signals:
    void accessChanged();

private:
    struct OfferRun;
    struct HeldEvent {
        QString key;
        QString title;
        QString body;
        NotificationOpenRequest openRequest;
        bool acknowledgeId = false;
        QString notificationId;
    };
    using PolicyResult = core::Expected<NotificationPermissionPolicy, QString>;

    qint64 now() const;
    std::optional<QString> userId() const;

    void publishAccess(NotificationAccessState next);
    void capture(const core::RouteSettings &route);
    void startPresenceHeartbeat();
    void stopPresenceHeartbeat();
    void sendPresence();
    void recordSurface(const QString &key, const QString &kind);
    void startTimer(int delayMs, std::function<void()> fire);

    core::Future<core::Done> closeBanner(const QString &key);
    core::Future<core::Done> rememberAndRemoveDelivered(const QString &key, qint64 lifetimeMs);
    core::Future<core::Done> reapplyCleanupTombstones();
    void applySeen(const QString &messageId, const QString &key);
    core::Future<core::Done> retryAssistantSeenAcknowledgements();
    core::Future<core::Done> syncNotificationState();
    // One page of the state for the user of that sign-in; a reply for another is dropped.
    void syncStatePage(const QString &user, quint64 epoch, std::optional<QString> cursor, int page,
                       core::Promise<core::Done> done);
    void retrySignedOutTokenCleanup();

    core::Future<core::Done> open(const NotificationOpenRequest &request);
    core::Future<core::Done> ackOpened(const QString &notificationId);
    core::Future<core::Done> retryOpenedAcknowledgements();
    core::Future<core::Done> flushPending();
    bool navigatorExists() const;
    bool overlayExists() const;

    // The realtime gates passed: a banner while resumed, the desktop's notification otherwise.
    void present(const QString &key, const QString &title, const QString &body,
                 const NotificationOpenRequest &openRequest, bool acknowledgeId,
                 const QString &notificationId);
    bool realtimeAllowed() const;
    void hold(HeldEvent event);
    void showHeldEvents();

    core::Future<PolicyResult> ensurePermissionVisit(const QString &user);
    void resumePermissionVisit(const QString &user);
    core::Future<core::Done> suppressAutomaticOffers(const QString &user);
    bool permissionOwner(const std::optional<QString> &user, quint64 epoch) const;
    core::Future<bool> considerPermission(NotificationViewContext *context,
                                          NotificationPermissionMoment moment, std::function<bool()> canShow);
    void offerReserve(const std::shared_ptr<OfferRun> &run);
    void offerShow(const std::shared_ptr<OfferRun> &run);
    void offerFailed(const std::shared_ptr<OfferRun> &run);
    void offerEnded(const std::shared_ptr<OfferRun> &run);
    bool safePermissionSurface(const QPointer<NotificationViewContext> &context,
                               const std::function<bool()> &canShow) const;
    NotificationPermissionDependencies::Settings
    requestPermissionUnlocked(const std::optional<QString> &user, quint64 epoch,
                              NotificationAccessSource source, int ordinal, std::function<bool()> canRequest);
    core::Future<core::Done> restorePermissionReservation(const QString &user,
                                                          NotificationPermissionMoment moment,
                                                          const NotificationPermissionPolicy &previous);
    void permissionEvent(const QString &name, NotificationAccessSource source,
                         const std::optional<QString> &dedupe = std::nullopt, const QVariantMap &extra = {});
    core::Future<std::optional<NotificationPermissionDecision>>
    showNotificationPermissionSheet(NotificationViewContext *context, NotificationPermissionMoment moment,
                                    std::function<void()> onShown);
    bool ownedByOther(const QJsonObject &object) const;

    Dependencies _deps;
    NotificationCenterService _notificationCenter;
    NotificationDeliveryLedger _ledger;
    ChatSurfacePresence _surfaces;
    NotificationOpenQueue _opens;
    NotificationAccessState _access;
    quint64 _signInEpoch = 0;
    quint64 _accessRefreshSequence = 0;
    bool _updateFlowActive = false;
    bool _permissionFlowActive = false;
    std::optional<QString> _visitUser;
    std::optional<core::Future<PolicyResult>> _visitFuture;
    QSet<QString> _loggedOfferKeys;
    QList<HeldEvent> _held;
    QHash<QString, HeldEvent> _sentToSystem; // what the desktop was asked to show, by key
    QHash<QString, std::shared_ptr<NotificationBannerHandle>> _banners;
    bool _launchReady = false;
    std::optional<QString> _routeName;
    QVariant _routeArguments;
    bool _installed = false;
    bool _registrationSuppressed = false;
    NotificationLifecycle _lifecycleState = NotificationLifecycle::resumed;
    quint64 _presenceTimer = 0;
    QList<quint64> _timers; // one-shots, cancelled when the coordinator goes
};

} // namespace osvara::notifications
