#pragma once
// Wire names and stored keys of the notifications.
#include <QString>

namespace osvara::notifications::keys {

inline const QString notificationCenterChannel = QStringLiteral("osvara/notification_center");
inline const QString removeDeliveredMethod = QStringLiteral("removeDelivered");
inline const QString eventKeyArgument = QStringLiteral("eventKey");

// Per user: prefix + "." + the user id, or "anonymous" when nobody is signed in.
inline const QString cleanupTombstonesPrefix = QStringLiteral("notifications.cleanup.tombstones");
inline const QString anonymousUser = QStringLiteral("anonymous");

// REST paths.
inline const QString pushRegistrationPath = QStringLiteral("/users/push-registrations/current");
inline const QString notificationsPathPrefix = QStringLiteral("/users/notifications/");
inline const QString assistantMessagesPathPrefix = QStringLiteral("/users/notifications/assistant-messages/");
inline const QString notificationStatePath = QStringLiteral("/users/notifications/state");
inline const QString preferencesPath = QStringLiteral("/users/notification-preferences");

// Gateway requests and realtime events.
inline const QString presenceRequest = QStringLiteral("notification.presence");
inline const QString surfaceRequest = QStringLiteral("notification.surface");
inline const QString assistantSeenEvent = QStringLiteral("notification:assistant.seen");
inline const QString messageCreatedEvent = QStringLiteral("timeline:message.created");
inline const QString messageUpdatedEvent = QStringLiteral("timeline:message.updated");
inline const QString eventCreatedEvent = QStringLiteral("timeline:event.created");

// The installation id, in the application settings (kept across logout).
inline const QString installationIdSetting = QStringLiteral("notifications/installationId");

// Stored keys; "per user" ones take "." + the trimmed user id or "anonymous".
inline const QString seenIdsKey = QStringLiteral("notifications.seen.ids");
inline const QString assistantSeenPrefix = QStringLiteral("notifications.assistant.seen");
inline const QString assistantSeenPendingPrefix = QStringLiteral("notifications.assistant.seen.pending");
inline const QString stateCursorPrefix = QStringLiteral("notifications.state.cursor");
inline const QString pendingOpenedPrefix = QStringLiteral("notifications.pending.opened");
inline const QString deliveryDisabledPrefix = QStringLiteral("notifications.delivery.disabled.");
// Per user: "true" from a fresh onboarding's end until the offer after it or logout.
inline const QString postOnboardingPendingPrefix = QStringLiteral("notifications.post_onboarding.pending");
inline const QString logoutTokenCleanupKey = QStringLiteral("notifications.logout.token_cleanup");

inline constexpr int presenceHeartbeatMs = 20'000;
inline constexpr int firstResyncMs = 3'000;
inline constexpr int secondResyncMs = 12'000;
inline constexpr int logoutSuppressionMs = 2'000;
inline constexpr int tokenCleanupRetryMs = 15'000;
inline constexpr int gatewayTimeoutMs = 3'000;
inline constexpr int maxSeenIds = 100;
inline constexpr int maxAssistantSeen = 500;
inline constexpr qint64 assistantSeenLifetimeMs = 172'800'000LL; // 48 hours
inline constexpr int maxStatePages = 5;
inline constexpr int maxHeldEvents = 200;
// The permission sheet answers this long after it closed, once its exit has played.
inline constexpr int permissionSheetAnswerDelayMs = 150;
inline constexpr int statePageSize = 200;

inline constexpr qint64 clearedEventTombstoneMs = 2'592'000'000LL; // 30 days
inline constexpr qint64 seenAssistantTombstoneMs = 7'200'000LL;    // 2 hours
inline constexpr int maxClaimedKeys = 200;
inline constexpr int maxQueuedSeenReports = 100; // per user, oldest dropped

} // namespace osvara::notifications::keys
