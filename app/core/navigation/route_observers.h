#pragma once
// RouteObservers: tells observers of every push, pop and replacement on the root navigator, with
// the route settings of the page now on top; pushes made from QML count as well. The settings of
// a page come from the route request that built it (announced just before the push) or, for a
// page pushed without one, from an objectName of the form "route:<name>". Observers are told in
// the order they were added. UI thread only.
#include "core/routes/route_generator.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <functional>
#include <optional>
#include <vector>

namespace osvara::core {

class RouteObservers : public QObject {
    Q_OBJECT
public:
    struct Observer {
        std::function<void(const RouteSettings &)> didPush;
        std::function<void(const RouteSettings &nowOnTop)> didPop;
        std::function<void(const RouteSettings &)> didReplace;
    };

    explicit RouteObservers(QObject *parent = nullptr) : QObject(parent) {}

    void addObserver(Observer observer) { _observers.push_back(std::move(observer)); }
    // Follows the navigator (a StackView) from now on; the current page counts as pushed.
    void attach(QQuickItem *navigator);
    // The settings of the next page pushed or put in place.
    void announce(const RouteSettings &settings) { _announced = settings; }

private Q_SLOTS:
    void currentChanged();

private:
    RouteSettings settingsOf(QObject *page);

    std::vector<Observer> _observers;
    QPointer<QQuickItem> _navigator;
    QHash<QObject *, RouteSettings> _pages;
    std::optional<RouteSettings> _announced;
    int _depth = 0;
};

} // namespace osvara::core
