#pragma once
// The notifications' place in the application scope: the REST client, the coordinator with its
// collaborators, and the coordinator as the root navigator's first observer.
#include <memory>

namespace osvara::core {
class QentDeviceInfo;
class RouteObservers;
class ServiceLocator;
} // namespace osvara::core

namespace osvara::app {

// Registers the notification services; the coordinator is built at its first use.
void registerNotifications(core::ServiceLocator &locator, std::shared_ptr<core::QentDeviceInfo> deviceInfo);
// Adds the coordinator's observation of the root navigator (call before any other observer).
void observeRoutesForNotifications(core::RouteObservers &observers);

} // namespace osvara::app
