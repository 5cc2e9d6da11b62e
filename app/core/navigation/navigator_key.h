#pragma once
// The global key of the root navigator: gives code without a view context the navigator item and
// the root overlay once the root view has created them.
#include "core/navigation/route_observers.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace osvara::core {

class NavigatorKey {
public:
    QQuickItem *navigator() const { return _navigator; }
    void attach(QQuickItem *navigator)
    {
        _navigator = navigator;
        if (_observers)
            _observers->attach(navigator);
    }
    // Who follows the navigator's pages; none unless set.
    RouteObservers *observers() const { return _observers; }
    void setObservers(RouteObservers *observers) { _observers = observers; }
    // The item that overlays sit on (the navigator's window content), or null before the root view exists.
    QQuickItem *overlay() const
    {
        if (!_navigator || !_navigator->window())
            return nullptr;
        return _navigator->window()->contentItem();
    }

private:
    QPointer<QQuickItem> _navigator;
    QPointer<RouteObservers> _observers;
};

} // namespace osvara::core
