/*
 * Answers the permission flows' questions about a shell page by joining two sources: the page's
 * handle, which can be destroyed first, and the Root callbacks about the root navigator. Once the
 * handle is gone the page counts as not shown, not current and not settled. Every push goes
 * through Root::push, whether a flow calls pushNamed or the handle emits pageRequested; only for
 * the signal is the end reported with pagePopped.
 */
#include "app/shell_notification_view.h"

#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_keys.h"
#include "feature/notifications/notification_coordinator.h"

#include <QQuickWindow>

namespace osvara::app {

ShellNotificationView::ShellNotificationView(notifications::NotificationViewHandle *handle, Root root,
                                             QObject *parent)
    : NotificationViewContext(parent), _handle(handle), _root(std::move(root))
{
    if (!_handle)
        return;
    connect(_handle, &notifications::NotificationViewHandle::pageRequested, this,
            [this](const QString &route) {
                const auto popped = _root.push ? _root.push(route) : std::nullopt;
                // A push that produced no page still ends in pagePopped, so the handle is not left
                // waiting for a pop that cannot come.
                if (!popped) {
                    if (_handle)
                        _handle->pagePopped();
                    return;
                }
                // The pushed page can stay open longer than the handle lives, so the callback
                // holds a guarded pointer.
                QPointer<notifications::NotificationViewHandle> page = _handle;
                popped->onFinished(this, [page](const core::Done &) {
                    if (page)
                        page->pagePopped();
                });
            });
}

bool ShellNotificationView::isShown() const
{
    return _handle && _handle->isShown();
}

bool ShellNotificationView::isRouteCurrent() const
{
    // A callback left unset does not block: without shellOnTop the shell counts as on top, without
    // busyOrCovered as free.
    return _handle && _handle->isRouteCurrent() && (!_root.shellOnTop || _root.shellOnTop()) &&
           !(_root.busyOrCovered && _root.busyOrCovered());
}

bool ShellNotificationView::isRouteSettled() const
{
    // Does not consult shellOnTop; that question belongs to isRouteCurrent.
    return _handle && _handle->isRouteSettled() && !(_root.busyOrCovered && _root.busyOrCovered());
}

qreal ShellNotificationView::bottomInset() const
{
    return _handle ? _handle->bottomInset() : 0;
}

core::Future<std::optional<notifications::NotificationPermissionDecision>>
ShellNotificationView::showPermissionSheet(notifications::NotificationPermissionMoment moment,
                                           std::function<void()> onShown)
{
    // Without a handle the answer is no decision, at once, and onShown is not called.
    if (!_handle)
        return core::Future<std::optional<notifications::NotificationPermissionDecision>>::ready(
            std::nullopt);
    return _handle->showPermissionSheet(moment, std::move(onShown));
}

core::Future<core::Done> ShellNotificationView::pushNamed(const QString &routeName)
{
    const auto popped = _root.push ? _root.push(routeName) : std::nullopt;
    // Nothing pushed looks to the caller like a page that was popped at once.
    return popped ? *popped : core::Future<core::Done>::ready({});
}

void ShellNotificationView::showErrorToast(const QString &message)
{
    if (_handle)
        _handle->showErrorToast(message);
}

namespace {

// A popup of Qt Quick Controls shows its item in the window's overlay, the item's owner being the
// popup itself.
bool modalPopupOpen(QQuickItem *navigator)
{
    if (!navigator || !navigator->window())
        return false;
    const auto overlays = navigator->window()->contentItem()->childItems();
    for (QQuickItem *overlay : overlays) {
        // The overlay's class has no public Qt header, so it is recognised by its exact class
        // name.
        if (qstrcmp(overlay->metaObject()->className(), "QQuickOverlay") != 0)
            continue;
        const auto items = overlay->childItems();
        for (QQuickItem *item : items) {
            // This is the QObject parent; parentItem() would lead back to the overlay. An owner
            // without the two properties yields invalid variants, which read as false.
            const QObject *owner = item->parent();
            if (item->isVisible() && owner && owner->property("modal").toBool() &&
                owner->property("opened").toBool())
                return true;
        }
    }
    return false;
}

} // namespace

ShellNotificationView::Root shellNotificationRoot(const Areas &areas)
{
    ShellNotificationView::Root root;
    // The callbacks copy what they need out of areas, so the Root stays usable after that
    // reference ends.
    root.shellOnTop = [coordinator = areas.notifications.coordinator] {
        const auto route = coordinator->get().routeName();
        return route && *route == core::routes::home;
    };
    root.busyOrCovered = [key = areas.platform.navigatorKey] {
        QQuickItem *navigator = key->navigator();
        // With no navigator yet, the answer is neither busy nor covered.
        return (navigator && navigator->property("busy").toBool()) || modalPopupOpen(navigator);
    };
    root.push = [navigation = areas.platform.navigation](const QString &route) {
        return navigation.to(route);
    };
    return root;
}

} // namespace osvara::app
