#pragma once
// The notifications' place in the application scope: the REST client, the coordinator with its
// collaborators, and the coordinator as the root navigator's first observer.
#include "app/app_builders.h"

namespace osvara::app {

// Registers the notification services, the coordinator built at its first use, and adds its
// observation of the root navigator (before any other observer).
Notifications registerNotifications(core::ServiceLocator &l, const Platform &platform,
                                    const Session &session);

} // namespace osvara::app
