#pragma once
// The route table and the navigation service over it are made once every area has filled the
// table's hooks; what the areas hand out earlier holds this and navigates through it once boot has
// filled it. The locator owns both; this holds them weakly, so what the table holds never keeps it.
#include "core/async/future.h"

#include <QVariant>
#include <memory>
#include <optional>

namespace osvara::core {
class QentNavigationService;
class RouteGenerator;
} // namespace osvara::core

namespace osvara::app {

class LateNavigation {
public:
    LateNavigation();

    // Once, at the end of boot; every copy sees them.
    void fill(const std::shared_ptr<core::RouteGenerator> &routes,
              const std::shared_ptr<core::QentNavigationService> &service) const;
    // Each answers none while there is no navigation service, as the service does without a navigator.
    std::optional<core::Future<core::Done>> to(const QString &route) const;
    std::optional<core::Future<core::Done>> toWithParameters(const QString &route,
                                                             const QVariant &argument) const;
    // Null before boot has filled it.
    std::shared_ptr<core::RouteGenerator> routes() const;

private:
    struct Slot {
        std::weak_ptr<core::RouteGenerator> routes;
        std::weak_ptr<core::QentNavigationService> service;
        bool filled = false;
    };
    std::shared_ptr<Slot> _slot;
};

} // namespace osvara::app
