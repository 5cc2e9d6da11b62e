#pragma once
// NotificationPermissionDependencies: what the permission flows reach outside the coordinator
// for, replaced as a whole in tests: the policy store, the system permission (read and request),
// the system settings page, the cached user, the app lock and analytics.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "feature/notifications/notification_access_state.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace osvara::notifications {

class NotificationPermissionStore;

class NotificationPermissionDependencies {
public:
    using Settings = core::Future<core::Expected<NotificationAuthorization, QString>>;

    virtual ~NotificationPermissionDependencies() = default;

    virtual NotificationPermissionStore &store() = 0;
    // The current notification settings: the system permission's authorization.
    virtual Settings notificationSettings() = 0;
    // Asks for the system permission; answers the settings that follow.
    virtual Settings requestPermission() = 0;
    // Opens the application's page of the system settings.
    virtual core::Future<core::Done> openSettings() = 0;
    // The cached user's id, untrimmed; none when no user is cached.
    virtual std::optional<QString> currentUserId() const = 0;
    // The app lock is engaged, shown or deciding whether to lock.
    virtual bool isAppLocked() const = 0;
    // An analytics event; failures are the implementation's to drop.
    virtual void logEvent(const QString &name, const QVariantMap &parameters) = 0;
};

} // namespace osvara::notifications
