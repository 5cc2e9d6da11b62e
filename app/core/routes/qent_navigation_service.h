#pragma once
// QentNavigationService: push and pop routes on the root navigator from code without a view.
// Every operation does nothing (and answers none or false) while the navigator does not exist.
#include "core/async/future.h"
#include "core/routes/route_generator.h"

#include <QPointer>
#include <QQuickItem>
#include <memory>
#include <optional>

namespace osvara::core {

class NavigatorKey;

class QentNavigationService {
public:
    // Named routes are built by the route table it is given; without one they answer none.
    QentNavigationService(NavigatorKey &key, std::shared_ptr<const RouteGenerator> routes)
        : _key(key), _routes(std::move(routes))
    {}

    // Pushes the named route; the future completes when the route has left the navigator.
    std::optional<Future<Done>> to(const QString &name);
    std::optional<Future<Done>> toWithParameters(const QString &name, const QVariant &argument);
    // Pushes the named route and removes every route beneath it.
    std::optional<Future<Done>> clearAllTo(const QString &name);
    bool canPop() const;
    void back();

    // Pushes a built route (the root view opens "/" this way).
    std::optional<Future<Done>> push(const PageRoute &route, bool clearAll);

private:
    QQuickItem *navigator() const;
    NavigatorKey &_key;
    std::shared_ptr<const RouteGenerator> _routes;
};

} // namespace osvara::core
