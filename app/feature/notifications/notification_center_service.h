#pragma once
// NotificationCenterService: the client of the native notification-centre channel. It asks the
// platform to take away the delivered notifications of an event key.
#include "core/async/future.h"
#include "core/platform/platform_channels.h"

#include <QString>

namespace osvara::notifications {

class NotificationCenterService {
public:
    // Without channels every removal answers false.
    explicit NotificationCenterService(core::PlatformChannels *channels = nullptr) : _channels(channels) {}

    // False for a blank key, a missing handler, a platform error or a null answer.
    core::Future<bool> removeDelivered(const QString &eventKey) const;

private:
    core::PlatformChannels *_channels;
};

} // namespace osvara::notifications
