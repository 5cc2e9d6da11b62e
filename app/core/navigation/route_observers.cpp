/*
 * Works out from a StackView's depth whether its top page was pushed, popped or replaced, and
 * tells the observers. Each change of the current item compares the new depth with the stored one,
 * then settles the page's settings: those announced, those remembered, or the object name.
 */
#include "core/navigation/route_observers.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

void RouteObservers::attach(QQuickItem *navigator)
{
    if (_navigator == navigator)
        return;
    if (_navigator)
        disconnect(_navigator, nullptr, this, nullptr);
    _navigator = navigator;
    // From depth 0, a page already on the stack counts as a push.
    _depth = 0;
    if (!navigator)
        return;
    // A StackView's signals, reached by name: the navigator is a QML type.
    connect(navigator, SIGNAL(currentItemChanged()), this, SLOT(currentChanged()));
    // Such a page sends no signal any more, so it is reported by hand.
    if (navigator->property("currentItem").value<QObject *>())
        currentChanged();
}

RouteSettings RouteObservers::settingsOf(QObject *page)
{
    if (_announced) {
        // Taken out as it is used, so one announcement serves one page.
        RouteSettings settings = *std::exchange(_announced, std::nullopt);
        _pages.insert(page, settings);
        // Forgets the page on destruction, as a later object could get the same address.
        connect(page, &QObject::destroyed, this, [this, page] { _pages.remove(page); });
        return settings;
    }
    if (const auto it = _pages.constFind(page); it != _pages.constEnd())
        return *it;
    const QString name = page->objectName();
    return RouteSettings{name.startsWith(u"route:"_s) ? name.mid(6) : QString(), {}};
}

void RouteObservers::currentChanged()
{
    if (!_navigator)
        return;
    QObject *page = _navigator->property("currentItem").value<QObject *>();
    const int depth = _navigator->property("depth").toInt();
    // Stored before the null check, so an emptied stack is remembered as well.
    const int before = std::exchange(_depth, depth);
    if (!page)
        return;
    // Must be read before settingsOf, which clears the announcement. Depth 3 to 2 is a pop without
    // one, a replacement with one.
    const bool announced = _announced.has_value();
    const RouteSettings settings = settingsOf(page);
    for (const Observer &o : _observers) {
        if (depth > before) {
            if (o.didPush)
                o.didPush(settings);
        } else if (depth < before && !announced) {
            if (o.didPop)
                o.didPop(settings);
        } else if (o.didReplace) {
            o.didReplace(settings);
        }
    }
}

} // namespace osvara::core
