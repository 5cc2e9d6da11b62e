#pragma once
// ProfileToasts: how the profile screens' controllers show an error or a success toast; the
// application's toast queue unless a caller hands in its own.
#include "core/toast/qent_toast.h"

#include <QString>
#include <functional>

namespace osvara::profile {

struct ProfileToasts {
    std::function<void(const QString &message)> error = [](const QString &m) {
        core::QentToast::showError(m);
    };
    std::function<void(const QString &message)> success = [](const QString &m) {
        core::QentToast::showSuccess(m);
    };
};

} // namespace osvara::profile
