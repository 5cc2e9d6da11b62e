#pragma once
// The profile area: its REST client, the profile and credit controllers for the life of the
// process, the account route's argument test and the profile pages' controllers.
namespace osvara::core {
class ServiceLocator;
struct RouteHooks;
} // namespace osvara::core

namespace osvara::app {

void buildProfile(core::ServiceLocator &l, core::RouteHooks &routes);

} // namespace osvara::app
