#pragma once
// NotificationBannerHandle: an in-app banner on screen, as the coordinator keeps it: it can be
// closed, and the close completes once the banner has gone.
#include "core/async/future.h"

#include <functional>

namespace osvara::notifications {

struct NotificationBannerHandle {
    std::function<core::Future<core::Done>()> close;
};

} // namespace osvara::notifications
