#pragma once
// NotificationBannerHandle: an in-app banner on screen, as the coordinator keeps it: it can be
// closed, and the close completes once the banner has gone.
#include "core/async/future.h"

#include <QString>
#include <functional>
#include <memory>

namespace osvara::notifications {

struct NotificationBannerHandle {
    std::function<core::Future<core::Done>()> close;
};

// Shows an in-app banner; onTap runs on a tap, onClosed once it has gone. No handle: it could not
// be shown, and failure says why.
using NotificationBannerPresenter = std::function<std::shared_ptr<NotificationBannerHandle>(
    const QString &title, const QString &body, std::function<void()> onTap, std::function<void()> onClosed,
    QString *failure)>;

} // namespace osvara::notifications
