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

inline constexpr qint64 clearedEventTombstoneMs = 2'592'000'000LL; // 30 days
inline constexpr qint64 seenAssistantTombstoneMs = 7'200'000LL;    // 2 hours
inline constexpr int maxClaimedKeys = 200;
inline constexpr int maxQueuedSeenReports = 100; // per user, oldest dropped

} // namespace osvara::notifications::keys
