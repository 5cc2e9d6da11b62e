#pragma once
// The scheduled runs' notifications in the application scope: the coordinator over the realtime
// connection, the notification coordinator, the task-result banner and the root navigator, and the
// root navigator's second observer; boot binds it once before the first frame.
#include "app/app_builders.h"

namespace osvara::app {

// Registers the coordinator (after the notifications) and adds its observation of the root
// navigator (after the notifications' own).
std::shared_ptr<scheduled::ScheduledRunNotificationCoordinator> registerScheduledRuns(core::ServiceLocator &l,
                                                                                      const Areas &areas);

} // namespace osvara::app
