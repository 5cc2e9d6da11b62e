#include "core/routes/qent_navigation_service.h"

#include "core/navigation/navigator_key.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace osvara::core {

QQuickItem *QentNavigationService::navigator() const
{
    return _key.navigator();
}

std::optional<Future<Done>> QentNavigationService::push(const PageRoute &route, bool clearAll)
{
    QQuickItem *nav = navigator();
    if (!nav)
        return std::nullopt;
    if (route.shellIntent && !route.opaque) {
        // The bridge to the shell on screen: it hands over the intent once the event loop turns
        // (as a page would after its first frame) and leaves nothing on the navigator.
        const ShellIntent intent = *route.shellIntent;
        QTimer::singleShot(0, nav, [intent, routes = _routes] {
            if (routes && routes->hooks().dispatchIntent)
                routes->hooks().dispatchIntent(intent);
        });
        return Future<Done>::ready(Done{});
    }
    // A placeholder page takes only the name it shows. A page whose collaborators only the root
    // view holds is opened by the root view; pushed from here, it shows as its placeholder.
    QUrl source = route.source;
    QVariantMap properties = route.properties;
    if (route.collaborators != RouteCollaborators::none)
        source = RouteGenerator::placeholderSource();
    if (source == RouteGenerator::placeholderSource()) {
        properties = {{u"routeName"_s, route.settings.name}};
    } else {
        // The page's controller is made only now that the page is pushed.
        if (route.controller)
            properties.insert(u"controller"_s, QVariant::fromValue(route.controller()));
        if (route.inSurface) {
            properties = {{u"pageSource"_s, source}, {u"pageProperties"_s, properties}};
            source = RouteGenerator::readingSurfaceSource();
        }
    }
    if (RouteObservers *observers = _key.observers())
        observers->announce(route.settings);
    QVariant pushed;
    const bool ok = QMetaObject::invokeMethod(nav, "pushRoute", Q_RETURN_ARG(QVariant, pushed),
                                              Q_ARG(QVariant, source.toString()), Q_ARG(QVariant, properties),
                                              Q_ARG(QVariant, clearAll || route.replaceRoot),
                                              Q_ARG(QVariant, route.settings.name));
    auto *item = ok ? pushed.value<QObject *>() : nullptr;
    Promise<Done> left;
    if (!item) {
        left.resolve(Done{});
        return left.future();
    }
    QObject::connect(item, &QObject::destroyed, nav, [left] { left.resolve(Done{}); });
    return left.future();
}

std::optional<Future<Done>> QentNavigationService::to(const QString &name)
{
    return toWithParameters(name, {});
}

std::optional<Future<Done>> QentNavigationService::toWithParameters(const QString &name,
                                                                    const QVariant &argument)
{
    if (!navigator() || !_routes)
        return std::nullopt;
    return push(_routes->generateRoute(RouteSettings{name, argument}), false);
}

std::optional<Future<Done>> QentNavigationService::clearAllTo(const QString &name)
{
    if (!navigator() || !_routes)
        return std::nullopt;
    return push(_routes->generateRoute(RouteSettings{name, {}}), true);
}

bool QentNavigationService::canPop() const
{
    QQuickItem *nav = navigator();
    return nav && nav->property("depth").toInt() > 1;
}

void QentNavigationService::back()
{
    if (!canPop())
        return;
    QMetaObject::invokeMethod(navigator(), "popRoute");
}

} // namespace osvara::core
