#pragma once
// The notification settings page's port over the application's notification coordinator and its
// REST client. This desktop registers with no push service, yet events reach the desktop's
// notification service or the banners held for the window's return: a registration that answers
// "push service unavailable" counts as registered here.
#include "feature/profile/controller/notification_settings_port.h"

namespace osvara::notifications {
class NotificationApiService;
class NotificationCoordinator;
} // namespace osvara::notifications

namespace osvara::app {

class ProfileNotificationSettings final : public profile::NotificationSettingsPort {
public:
    // Both outlive the port.
    ProfileNotificationSettings(notifications::NotificationCoordinator &coordinator,
                                notifications::NotificationApiService &api);

    Result<profile::PushAuthorization> settings() override;
    Result<profile::PushAuthorization> requestPermission() override;
    core::Future<core::Done> openSystemSettings() override;
    bool isDeliveryEnabled() const override;
    Result<profile::PushRegistration> setDeliveryEnabled(bool enabled) override;
    Result<profile::PushRegistration> syncRegistration(profile::PushAuthorization authorization) override;
    core::Future<core::Done> refreshPermissionAccess() override;
    Result<profile::PushPreferences> getPreferences() override;
    Result<profile::PushPreferences> updatePreferences(const profile::PushPreferences &preferences) override;

    static profile::PushRegistration registrationOf(int status);

private:
    notifications::NotificationCoordinator &_coordinator;
    notifications::NotificationApiService &_api;
};

} // namespace osvara::app
