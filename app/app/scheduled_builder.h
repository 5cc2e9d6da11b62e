#pragma once
// Scheduled tasks: the runs' services, the route table's reader of a task's details argument and
// the details page's controller.
namespace osvara::core {
class ServiceLocator;
struct RouteHooks;
} // namespace osvara::core

namespace osvara::app {

void buildScheduled(core::ServiceLocator &l, core::RouteHooks &routes);

} // namespace osvara::app
