/*
 * Lets closures made early in boot navigate through a service that is made last. Copies share one
 * slot, so a copy captured before fill() works after it, and fill() can be const because it
 * changes only the slot.
 */
#include "app/late_navigation.h"

#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_generator.h"

#include <stdexcept>

namespace osvara::app {

LateNavigation::LateNavigation() : _slot(std::make_shared<Slot>()) {}

void LateNavigation::fill(const std::shared_ptr<core::RouteGenerator> &routes,
                          const std::shared_ptr<core::QentNavigationService> &service) const
{
    // The flag, unlike the weak pointers, stays set once their owner lets go, so a second fill
    // throws even then.
    if (_slot->filled)
        throw std::logic_error("The navigation service is filled once");
    _slot->routes = routes;
    _slot->service = service;
    _slot->filled = true;
}

std::optional<core::Future<core::Done>> LateNavigation::to(const QString &route) const
{
    // The locked pointer keeps the service alive during the call.
    const auto service = _slot->service.lock();
    return service ? service->to(route) : std::nullopt;
}

std::optional<core::Future<core::Done>> LateNavigation::toWithParameters(const QString &route,
                                                                         const QVariant &argument) const
{
    const auto service = _slot->service.lock();
    return service ? service->toWithParameters(route, argument) : std::nullopt;
}

std::shared_ptr<core::RouteGenerator> LateNavigation::routes() const
{
    return _slot->routes.lock();
}

} // namespace osvara::app
