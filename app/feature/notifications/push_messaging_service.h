#pragma once
// PushMessagingService: the platform's push messaging, as far as registration and incoming
// messages need it. This desktop has none: UnconfiguredPushMessagingService reports no
// configured application, so registration answers firebaseUnavailable.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "feature/notifications/notification_access_state.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace osvara::notifications {

// One push message: its id, data map and the notification part's title and body.
struct PushMessage {
    QString messageId;
    QVariantMap data;
    std::optional<QString> title;
    std::optional<QString> body;
};

class PushMessagingService {
public:
    using MessageHandler = std::function<void(const PushMessage &)>;
    virtual ~PushMessagingService() = default;

    // Whether a push messaging application is set up on this device.
    virtual bool hasConfiguredApplication() const = 0;
    virtual void setAutoInitEnabled(bool enabled) = 0;
    // Foreground presentation: alert, badge, sound.
    virtual void setForegroundPresentation(bool alert, bool badge, bool sound) = 0;
    // The platform token the push token rests on; empty when there is none yet.
    virtual core::Future<core::Expected<QString, QString>> appleToken() = 0;
    virtual core::Future<core::Expected<QString, QString>> pushToken() = 0;
    virtual core::Future<core::Expected<core::Done, QString>> deleteToken() = 0;
    // The system's notification permission, when it can be read.
    virtual std::optional<NotificationAuthorization> authorization() const = 0;
    // Streams: foreground messages, messages opened from the system, token and id changes.
    virtual void onForegroundMessage(MessageHandler handler) = 0;
    virtual void onOpenedMessage(MessageHandler handler) = 0;
    virtual void onTokenRefresh(std::function<void()> handler) = 0;
    virtual std::optional<PushMessage> initialMessage() = 0;
};

class UnconfiguredPushMessagingService final : public PushMessagingService {
public:
    bool hasConfiguredApplication() const override { return false; }
    void setAutoInitEnabled(bool) override {}
    void setForegroundPresentation(bool, bool, bool) override {}
    core::Future<core::Expected<QString, QString>> appleToken() override { return unavailable(); }
    core::Future<core::Expected<QString, QString>> pushToken() override { return unavailable(); }
    core::Future<core::Expected<core::Done, QString>> deleteToken() override
    {
        return core::Future<core::Expected<core::Done, QString>>::ready(core::Done{});
    }
    std::optional<NotificationAuthorization> authorization() const override { return std::nullopt; }
    void onForegroundMessage(MessageHandler) override {}
    void onOpenedMessage(MessageHandler) override {}
    void onTokenRefresh(std::function<void()>) override {}
    std::optional<PushMessage> initialMessage() override { return std::nullopt; }

private:
    static core::Future<core::Expected<QString, QString>> unavailable()
    {
        return core::Future<core::Expected<QString, QString>>::ready(
            core::unexpected(QStringLiteral("No push messaging application is configured")));
    }
};

} // namespace osvara::notifications
