#pragma once
// The global key of the root navigator: gives code without a view context the navigator item and
// the root overlay once the root view has created them.
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace osvara::core {

class NavigatorKey {
public:
    QQuickItem *navigator() const { return _navigator; }
    void attach(QQuickItem *navigator) { _navigator = navigator; }
    // The item that overlays sit on (the navigator's window content), or null before the root view exists.
    QQuickItem *overlay() const
    {
        if (!_navigator || !_navigator->window())
            return nullptr;
        return _navigator->window()->contentItem();
    }

private:
    QPointer<QQuickItem> _navigator;
};

} // namespace osvara::core
