#pragma once
// NotificationApiService: the notifications' REST client over the shared HTTP client. Registers
// this installation for push and withdraws it, acknowledges opened notifications and seen
// assistant messages, reads the server's notification state and the user's preferences. It owns
// the installation id (a UUID kept in the application settings, surviving logout) and the
// application version. UI thread only.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "feature/notifications/notification_access_state.h"
#include "feature/notifications/notification_state_page.h"
#include "feature/notifications/osvara_notification_preferences.h"
#include "feature/notifications/push_registration_status.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {
class HttpClient;
class Scheduler;
} // namespace osvara::core

namespace osvara::notifications {

class PushMessagingService;

class NotificationApiService : public QObject {
    Q_OBJECT
public:
    template <typename T> using Result = core::Future<core::Expected<T, QString>>;

    struct Services {
        std::shared_ptr<core::HttpClient> http;
        PushMessagingService *push = nullptr;
        core::Scheduler *scheduler = nullptr; // the waits between the platform token's tries; none: no wait
        // The installation id's store; the application settings unless a test gives one.
        std::function<core::Expected<QString, QString>()> readInstallationId;
        std::optional<QString> appVersion;
        std::function<std::optional<QString>()> deviceId;
        QString locale; // a language tag such as "en-US"; the system's when empty
        // The session's access token. A withdrawal reads it as it starts and sends it along, so
        // a logout clearing the session meanwhile does not strip it; with none it sends nothing.
        std::function<std::optional<QString>()> bearer;
    };

    explicit NotificationApiService(Services services, QObject *parent = nullptr);

    // The installation id, read once and then cached; a failed read is not cached.
    Result<QString> installationId();
    std::optional<QString> appVersion() const { return _services.appVersion; }

    // Registers the push token with the backend. authorization: the system permission to send
    // along. Failures of the platform or the request come back as errors.
    Result<PushRegistrationStatus> syncRegistration(std::optional<NotificationAuthorization> authorization,
                                                    bool waitForAppleToken);
    // Withdraws the backend registration; with deleteLocalToken the local token goes too, even
    // when the request failed. The first failure is returned after both steps. Without a bearer
    // (a session already gone) no request goes out: the backend would refuse it.
    Result<core::Done> disableCurrentRegistration(bool deleteLocalToken);
    Result<core::Done> deleteLocalTokenNow();

    // Never fail: false on any failure, true for a blank id without a request.
    core::Future<bool> markOpened(const QString &notificationId);
    core::Future<bool> markAssistantSeen(const QString &messageId, const QString &installationId);

    Result<NotificationStatePage> notificationState(const std::optional<QString> &cursor);
    Result<OsvaraNotificationPreferences> getPreferences();
    Result<OsvaraNotificationPreferences> updatePreferences(const OsvaraNotificationPreferences &preferences);

    // The id kept under the settings key, made (a new UUID) and stored when there is none.
    static core::Expected<QString, QString> installationIdFromSettings();
    // The delays before each try for the platform token.
    static QList<int> appleTokenSchedule(bool waitForAppleToken);

private:
    void tryAppleToken(QList<int> schedule, core::Promise<bool> found);
    core::Future<bool> acknowledge(const QString &prefix, const QString &id, const QString &suffix,
                                   const QJsonValue &body);

    Services _services;
    std::optional<QString> _installationId;
};

} // namespace osvara::notifications
