#pragma once
// ShellNotificationView: the view a page of the signed-in shell hands to the permission flows. It
// takes the page's own facts and sheet from the page's handle and adds what only the root knows:
// the shell is the root navigator's top route, the navigator is not moving, and no modal popup
// covers the window. Pages the flows push ("/notification-settings") go on the root navigator;
// their pop is told to the handle too, for the flows the handle runs directly.
#include "app/app_builders.h"
#include "feature/notifications/notification_view_context.h"
#include "feature/notifications/view/notification_view_handle.h"

#include <QPointer>
#include <functional>

namespace osvara::app {

class ShellNotificationView final : public notifications::NotificationViewContext {
    Q_OBJECT
public:
    struct Root {
        // The root navigator's top route is the shell.
        std::function<bool()> shellOnTop;
        // The root navigator is between routes, or a modal popup covers the window.
        std::function<bool()> busyOrCovered;
        // Pushes a named route; completes when it is popped (none: nothing was pushed).
        std::function<std::optional<core::Future<core::Done>>(const QString &)> push;
    };

    ShellNotificationView(notifications::NotificationViewHandle *handle, Root root,
                          QObject *parent = nullptr);

    notifications::NotificationViewHandle *handle() const { return _handle; }

    bool isShown() const override;
    bool isRouteCurrent() const override;
    bool isRouteSettled() const override;
    qreal bottomInset() const override;
    core::Future<std::optional<notifications::NotificationPermissionDecision>>
    showPermissionSheet(notifications::NotificationPermissionMoment moment,
                        std::function<void()> onShown) override;
    core::Future<core::Done> pushNamed(const QString &routeName) override;
    void showErrorToast(const QString &message) override;

private:
    QPointer<notifications::NotificationViewHandle> _handle;
    Root _root;
};

// The application's root for shell pages: the notification coordinator's top route, the root
// navigator's motion and popups, and its push.
ShellNotificationView::Root shellNotificationRoot(const Areas &areas);

} // namespace osvara::app
