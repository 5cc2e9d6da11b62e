#pragma once
// The settings dialog's controller over the application's services: the shared profile and credit
// controllers, the biometric lock, the session's logout, the journey and the device information.
class QObject;

namespace osvara::core {
struct RouteHooks;
}

namespace osvara::app {

QObject *newProfileSheet(QObject *owner);
// The profile pages' controllers for the life of the process, and the route hooks that hand them
// to "/runtime", "/devices-sessions" and "/notification-settings".
void registerProfilePages(core::RouteHooks &routes);

} // namespace osvara::app
