#pragma once
// The settings dialog's controller over the application's services: the shared profile and credit
// controllers, the biometric lock, the session's logout, the journey and the device information.
#include "app/app_builders.h"

class QObject;

namespace osvara::app {

QObject *newProfileSheet(const Areas &areas, QObject *owner);
// The profile pages' controllers for the life of the process, and the route hooks that hand them
// to "/runtime", "/devices-sessions" and "/notification-settings".
void registerProfilePages(core::ServiceLocator &l, Profile &profile, const Notifications &notifications,
                          core::RouteHooks &routes);

} // namespace osvara::app
