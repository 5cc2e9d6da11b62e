#pragma once
// Sign-in and sign-out: the auth REST client, the sign-in controllers, the route table's test of
// a signed-in user, and what logout asks of the other areas.
namespace osvara::core {
class ServiceLocator;
struct RouteHooks;
} // namespace osvara::core

namespace osvara::app {

void buildAuth(core::ServiceLocator &l, core::RouteHooks &routes);

// The other areas' parts in a logout: each is looked up when logout runs, as most are built late.
void buildLogout(core::ServiceLocator &l);

} // namespace osvara::app
