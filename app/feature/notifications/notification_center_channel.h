#pragma once
// NotificationCenterChannel: the platform side of the named notification-centre channel, served
// over a system notification list of ours ("removeDelivered" with {"eventKey": key} -> bool).
#include "core/platform/platform_channels.h"
#include "feature/notifications/system_notification_center.h"

#include <memory>

namespace osvara::notifications {

class NotificationCenterChannel {
public:
    static void install(core::PlatformChannels &channels, std::shared_ptr<SystemNotificationCenter> center);
};

} // namespace osvara::notifications
