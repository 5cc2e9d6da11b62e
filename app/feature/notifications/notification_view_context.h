#pragma once
// NotificationViewContext: the handle a page hands to the permission flows: whether it is still
// shown, whether its route is on top of the root navigator and settled with nothing modal over it,
// the keyboard inset, and what the flows do on it (the permission sheet, a pushed page, an error
// toast). A flow holds it weakly: a page that is gone is not shown.
#include "core/async/future.h"
#include "feature/notifications/notification_access_state.h"

#include <QObject>
#include <functional>
#include <optional>

namespace osvara::notifications {

// The permission sheet's answer: "Enable notifications" (true) or "Not now" (false).
struct NotificationPermissionDecision {
    bool enable = false;
    bool operator==(const NotificationPermissionDecision &) const = default;
};

class NotificationViewContext : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isShown() const = 0;
    // The page's route is the top route of the root navigator and no modal dialog covers it.
    virtual bool isRouteCurrent() const = 0;
    // The route's entrance transition has ended.
    virtual bool isRouteSettled() const = 0;
    // The on-screen keyboard's height over the page.
    virtual qreal bottomInset() const = 0;

    // Shows the permission sheet for the moment; onShown runs once it is on screen. Answers the
    // decision it closed with, none when closed another way.
    virtual core::Future<std::optional<NotificationPermissionDecision>>
    showPermissionSheet(NotificationPermissionMoment moment, std::function<void()> onShown) = 0;
    // Pushes the named page on the root navigator; completes when it is popped.
    virtual core::Future<core::Done> pushNamed(const QString &routeName) = 0;
    virtual void showErrorToast(const QString &message) = 0;
};

} // namespace osvara::notifications
