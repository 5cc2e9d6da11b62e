/*
 * Sends a trimmed event key over the notification-centre channel and reduces the reply to a plain
 * bool.
 */
#include "feature/notifications/notification_center_service.h"

#include "feature/notifications/notification_keys.h"

#include <QVariantMap>

namespace osvara::notifications {

core::Future<bool> NotificationCenterService::removeDelivered(const QString &eventKey) const
{
    const QString key = eventKey.trimmed();
    if (key.isEmpty() || !_channels)
        return core::Future<bool>::ready(false);
    return _channels
        ->invokeMethod(keys::notificationCenterChannel, keys::removeDeliveredMethod,
                       QVariantMap{{keys::eventKeyArgument, key}})
        .then(nullptr, [](const core::MethodResult &result) {
            // The type is tested before toBool because QVariant would also convert a non-zero
            // number or a text such as "yes" to true.
            return result.kind == core::MethodResult::Kind::success &&
                   result.value.typeId() == QMetaType::Bool && result.value.toBool();
        });
}

} // namespace osvara::notifications
