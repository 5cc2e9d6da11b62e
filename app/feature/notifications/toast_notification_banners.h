#pragma once
// The coordinator's in-app banners through the application's toast queue (one on screen at a
// time, closed after 5 seconds, a tap opens).
#include "feature/notifications/notification_banner_handle.h"

namespace osvara::notifications {

NotificationBannerPresenter toastNotificationBanners();

} // namespace osvara::notifications
