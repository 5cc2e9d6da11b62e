#pragma once
// What the notification settings page uses of the notifications: the system's authorization, the
// per-user delivery switch, the device's registration and the backend preferences. The root adapts
// the notification coordinator to it.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QString>

namespace osvara::profile {

enum class PushAuthorization { authorized, provisional, denied, deniedPermanently, notDetermined };
enum class PushRegistration {
    skipped,
    failed,
    firebaseUnavailable,
    apnsTokenUnavailable,
    fcmTokenUnavailable,
    registered
};

struct PushPreferences {
    bool assistantResponses = true;
    bool schedulesAndActions = true;
    bool productUpdates = true;
    bool promotions = false;
    bool richPreviews = true;
    bool operator==(const PushPreferences &) const = default;
};

class NotificationSettingsPort {
public:
    template <typename T> using Result = core::Future<core::Expected<T, QString>>;
    virtual ~NotificationSettingsPort() = default;

    virtual Result<PushAuthorization> settings() = 0;
    virtual Result<PushAuthorization> requestPermission() = 0;
    virtual core::Future<core::Done> openSystemSettings() = 0;
    virtual bool isDeliveryEnabled() const = 0;
    virtual Result<PushRegistration> setDeliveryEnabled(bool enabled) = 0;
    // Registers the device again with the settings just read.
    virtual Result<PushRegistration> syncRegistration(PushAuthorization authorization) = 0;
    virtual core::Future<core::Done> refreshPermissionAccess() = 0;
    virtual Result<PushPreferences> getPreferences() = 0;
    virtual Result<PushPreferences> updatePreferences(const PushPreferences &preferences) = 0;
};

} // namespace osvara::profile
