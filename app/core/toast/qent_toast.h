#pragma once
// QentToast: the one way to show a short, non-blocking message. Stateless and static; every call
// returns at once and the toast waits its turn in the snackbar queue (one on screen at a time).
// UI thread only.
#include "core/toast/simple_snackbar_types.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {

class SnackbarController;

class QentToast {
public:
    // "Error" unless a title is given.
    static void showError(const QString &message, const std::optional<QString> &title = std::nullopt);
    static void showSuccess(const QString &message);
    // "Notice" unless a title is given.
    static void showHint(const QString &message, const std::optional<QString> &title = std::nullopt);
    // A banner for an assistant answer or request, in the palette of the theme in force. The
    // controller lets the caller close it early and learn when it has gone.
    static std::shared_ptr<SnackbarController> showNotification(const QString &title, const QString &message,
                                                                std::function<void()> onTap);
    // A finished scheduled run; a tap anywhere or on "View" runs the view action.
    static void showTaskResult(const QString &message, std::function<void()> onView);

    // The descriptions the operations hand to the queue (also for tests).
    static SimpleSnackBarView minimalView(const QColor &background, const QString &message,
                                          const QString &title);
    static SimpleSnackBarView notificationView(const QString &title, const QString &message,
                                               std::function<void()> onTap, bool dark);
    static SimpleSnackBarView taskResultView(const QString &message, std::function<void()> onView);
    // Drops a first line that repeats the title and joins the rest with spaces.
    static QString withoutRepeatedTitle(const QString &title, const QString &message);
};

} // namespace osvara::core
