/*
 * Answers removeDelivered calls on the notification-centre channel by handing the trimmed event
 * key to the system notification list and returning its result as the success value.
 */
#include "feature/notifications/notification_center_channel.h"

#include "feature/notifications/notification_keys.h"

namespace osvara::notifications {

void NotificationCenterChannel::install(core::PlatformChannels &channels,
                                        std::shared_ptr<SystemNotificationCenter> center)
{
    channels.setHandler(keys::notificationCenterChannel, [center](const core::MethodCall &call) {
        using core::MethodResult;
        // A null center gets the same not-implemented answer as an unknown method, so the caller
        // can treat both as an absent platform side.
        if (call.method != keys::removeDeliveredMethod || !center)
            return core::Future<MethodResult>::ready(MethodResult::notImplemented());
        const QString key = call.arguments.toMap().value(keys::eventKeyArgument).toString().trimmed();
        if (key.isEmpty())
            return core::Future<MethodResult>::ready(MethodResult::error(
                QStringLiteral("bad_arguments"), QStringLiteral("An event key is required")));
        return core::Future<MethodResult>::ready(MethodResult::success(center->removeDelivered(key)));
    });
}

} // namespace osvara::notifications
