#pragma once
// The agent store: its client and the application's one agent catalog, the one coordinator of
// catalog links, the detail pages' controllers and the route table's readers of their arguments.
namespace osvara::core {
class ServiceLocator;
struct RouteHooks;
} // namespace osvara::core

namespace osvara::app {

void buildStore(core::ServiceLocator &l, core::RouteHooks &routes);

} // namespace osvara::app
