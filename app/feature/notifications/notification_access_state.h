#pragma once
// NotificationAccessState: what the coordinator publishes about notification access. Signed out:
// no user, authorization not read, delivery on, preferences not loaded.
#include "feature/notifications/osvara_notification_preferences.h"

#include <QString>
#include <optional>

namespace osvara::notifications {

enum class NotificationAuthorization { authorized, provisional, denied, notDetermined };

struct NotificationAccessState {
    std::optional<QString> userId;
    std::optional<NotificationAuthorization> authorization; // absent until first read
    bool deliveryEnabled = true;
    std::optional<OsvaraNotificationPreferences> preferences; // absent until loaded

    static NotificationAccessState signedOut() { return {}; }
    bool operator==(const NotificationAccessState &) const = default;
};

} // namespace osvara::notifications
