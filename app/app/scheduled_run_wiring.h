#pragma once
// The scheduled runs' notifications in the application scope: the coordinator over the realtime
// connection, the notification coordinator, the task-result banner and the root navigator; the
// root navigator's second observer; bound once before the first frame.
namespace osvara::core {
class RouteObservers;
class ServiceLocator;
} // namespace osvara::core

namespace osvara::app {

// Registers the coordinator (after the notifications).
void registerScheduledRuns(core::ServiceLocator &locator);
// Adds its observation of the root navigator (after the notifications' own).
void observeRoutesForScheduledRuns(core::RouteObservers &observers);
// Subscribes it to the realtime event; later calls do nothing.
void bindScheduledRuns();

} // namespace osvara::app
