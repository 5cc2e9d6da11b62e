#pragma once
// NotificationAccessState: what the coordinator publishes about notification access, and the
// questions the enable actions ask of it. Signed out: no user, authorization not read, delivery
// on, preferences not loaded, the slow-response suggestion not dismissed.
#include "feature/notifications/osvara_notification_preferences.h"

#include <QString>
#include <optional>

namespace osvara::notifications {

enum class NotificationAuthorization { authorized, provisional, denied, deniedPermanently, notDetermined };

// Where an enable action lives; the value name goes with analytics.
enum class NotificationAccessSource { onboarding, schedule, slowResponse, profile };

// The two moments of an automatic offer.
enum class NotificationPermissionMoment { postOnboarding, scheduledTask };

QString authorizationName(NotificationAuthorization authorization);
QString accessSourceName(NotificationAccessSource source);

struct NotificationAccessState {
    std::optional<QString> userId;
    std::optional<NotificationAuthorization> authorization; // absent until first read
    bool deliveryEnabled = true;
    std::optional<OsvaraNotificationPreferences> preferences; // absent until loaded
    bool inlineDismissed = false;                             // the slow-response suggestion, this visit

    static NotificationAccessState signedOut() { return {}; }
    bool operator==(const NotificationAccessState &) const = default;

    // The source's preference category is on (no preferences count as on).
    bool categoryEnabled(NotificationAccessSource source) const;
    // The enable action's text for the source.
    QString actionLabel(NotificationAccessSource source) const;
    // Whether the source's enable action has anything for the user to do.
    bool needsAction(NotificationAccessSource source) const;
};

} // namespace osvara::notifications
