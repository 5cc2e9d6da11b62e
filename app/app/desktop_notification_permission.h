#pragma once
// DesktopNotificationPermission: the permission flows' platform on this desktop, which asks nothing
// before showing notifications. One device-wide answer is kept in the settings file: not
// determined until the user enables notifications from a sheet, card or the settings page, then
// authorized. The system settings page is a configured command (run without a shell) or, without
// one, a hint saying where desktop notifications are set. Policies live in the key-value store,
// analytics go to the analytics stand-in, the lock is the biometric lock manager's.
#include "feature/notifications/notification_permission_dependencies.h"
#include "feature/notifications/notification_permission_store.h"

namespace osvara::app {

class DesktopNotificationPermission final : public notifications::NotificationPermissionDependencies {
public:
    DesktopNotificationPermission();

    // The settings file's keys: the answer and the command that opens the desktop's settings.
    static QString answerKey();
    static QString settingsCommandKey();

    notifications::NotificationPermissionStore &store() override { return _store; }
    Settings notificationSettings() override;
    Settings requestPermission() override;
    core::Future<core::Done> openSettings() override;
    std::optional<QString> currentUserId() const override;
    bool isAppLocked() const override;
    void logEvent(const QString &name, const QVariantMap &parameters) override;

private:
    notifications::NotificationPermissionStore _store;
};

} // namespace osvara::app
