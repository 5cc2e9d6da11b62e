/*
 * Builds a presenter that shows each banner through the toast queue and returns a handle for
 * closing it. A refused banner gives a null handle and a reason in failure, which must point to a
 * string.
 */
#include "feature/notifications/toast_notification_banners.h"

#include "core/toast/qent_toast.h"
#include "core/toast/snackbar_controller.h"

namespace osvara::notifications {

using core::Done;
using core::Future;

NotificationBannerPresenter toastNotificationBanners()
{
    return [](const QString &title, const QString &body, std::function<void()> onTap,
              std::function<void()> onClosed, QString *failure) -> std::shared_ptr<NotificationBannerHandle> {
        const std::shared_ptr<core::SnackbarController> toast =
            core::QentToast::showNotification(title, body, std::move(onTap));
        if (!toast) {
            *failure = QStringLiteral("The toast queue refused the banner");
            return nullptr;
        }
        auto handle = std::make_shared<NotificationBannerHandle>();
        // The handle does not keep the toast alive; the finish callback below does. Closing after
        // the toast has gone therefore gives a future that is already complete.
        std::weak_ptr<core::SnackbarController> weak = toast;
        handle->close = [weak] {
            if (const auto t = weak.lock())
                return t->close();
            return Future<Done>::ready(Done{});
        };
        // The toast lives until it has gone.
        toast->transition().onFinished(nullptr, [toast, onClosed = std::move(onClosed)](const Done &) {
            (void)toast;
            if (onClosed)
                onClosed();
        });
        return handle;
    };
}

} // namespace osvara::notifications
