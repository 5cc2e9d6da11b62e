#include "app/notification_wiring.h"

#include "app/desktop_notification_permission.h"
#include "core/async/qt_scheduler.h"
#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/http/http_client.h"
#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/navigation/route_observers.h"
#include "core/platform/platform_channels.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/shell_intent_controller.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/socketio/client_socket_service.h"
#include "feature/notifications/notification_api_service.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/notification_rules.h"
#include "feature/notifications/notification_socket.h"
#include "feature/notifications/push_messaging_service.h"
#include "feature/notifications/system_notification_center.h"
#include "feature/notifications/toast_notification_banners.h"

#include <QDesktopServices>
#include <QQuickWindow>

namespace osvara::app {

using namespace osvara::core;
using namespace osvara::notifications;

namespace {

NotificationNavigator rootNavigator()
{
    NotificationNavigator n;
    n.exists = [] { return locator().get<NavigatorKey>().navigator() != nullptr; };
    n.overlayExists = [] { return locator().get<NavigatorKey>().overlay() != nullptr; };
    n.pushNamed = [](const QString &name) { (void)locator().get<QentNavigationService>().to(name); };
    n.dispatchIntent = [](const ShellIntent &intent) { ShellIntentController::instance().dispatch(intent); };
    n.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    n.raiseWindow = [] {
        if (QQuickItem *navigator = locator().get<NavigatorKey>().navigator())
            if (QQuickWindow *window = navigator->window()) {
                window->show();
                window->raise();
                window->requestActivate();
            }
    };
    return n;
}

} // namespace

void registerNotifications(ServiceLocator &l, std::shared_ptr<QentDeviceInfo> deviceInfo)
{
    // This desktop has no push messaging service.
    l.registerSingleton<PushMessagingService>(std::make_shared<UnconfiguredPushMessagingService>());
    // The application's clock and timers, unless whoever was wired first registered them.
    if (!l.isRegistered<Scheduler>())
        l.registerSingleton<Scheduler>(std::make_shared<QtScheduler>());
    l.registerLazySingleton<NotificationApiService>([deviceInfo] {
        NotificationApiService::Services s;
        s.http = locator().getShared<HttpClient>();
        s.push = &locator().get<PushMessagingService>();
        s.scheduler = &locator().get<Scheduler>();
        s.appVersion = deviceInfo->appVersion();
        s.bearer = [] { return session::QentAuth::token(); };
        s.deviceId = [deviceInfo]() -> std::optional<QString> {
            const auto &info = deviceInfo->information;
            if (!info || !info->device.deviceId)
                return std::nullopt;
            return info->device.deviceId;
        };
        return std::make_shared<NotificationApiService>(std::move(s));
    });
    l.registerLazySingleton<ClientSocketNotificationSocket>([] {
        return std::make_shared<ClientSocketNotificationSocket>(
            locator().get<session::ClientSocketService>());
    });
    // The notifications' one owner; the chat runtime clears delivered events through it.
    l.registerLazySingleton<NotificationCoordinator>([] {
        auto *channels =
            locator().isRegistered<PlatformChannels>() ? &locator().get<PlatformChannels>() : nullptr;
        NotificationCoordinator::Dependencies d = NotificationCoordinator::forApplication(channels);
        d.scheduler = &locator().get<Scheduler>();
        d.api = &locator().get<NotificationApiService>();
        d.push = &locator().get<PushMessagingService>();
        d.socket = &locator().get<ClientSocketNotificationSocket>();
        d.navigator = rootNavigator();
        d.showBanner = toastNotificationBanners();
        if (locator().isRegistered<SystemNotificationCenter>())
            d.systemCenter = locator().getShared<SystemNotificationCenter>();
        d.allowedWebHosts = allowedWebHostsFor(Env::webHost());
        d.permission = std::make_shared<DesktopNotificationPermission>();
        return std::make_shared<NotificationCoordinator>(std::move(d));
    });
}

void observeRoutesForNotifications(RouteObservers &observers)
{
    RouteObservers::Observer o;
    o.didPush = [](const RouteSettings &r) { locator().get<NotificationCoordinator>().didPush(r); };
    o.didPop = [](const RouteSettings &r) { locator().get<NotificationCoordinator>().didPop(r); };
    o.didReplace = [](const RouteSettings &r) { locator().get<NotificationCoordinator>().didReplace(r); };
    observers.addObserver(std::move(o));
}

} // namespace osvara::app
