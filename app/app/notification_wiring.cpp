/*
 * Registers the notification services and joins them to navigation, the realtime socket and the
 * desktop. The push service and the scheduler are settled at once; the API client, the socket
 * adapter and the coordinator are lazy and pull each other in when first used. They work on raw
 * pointers or references, so each one's deleter holds the shared pointers behind them. Route
 * events go to the coordinator through an observer, and the first such event builds it if nothing
 * else has.
 */
#include "app/notification_wiring.h"

#include "app/desktop_notification_permission.h"
#include "app/late_navigation.h"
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

// The closures capture the key and the late navigation, not the navigator itself, because neither
// a navigator nor a navigation service need exist when this runs. Until navigation is filled,
// pushNamed does nothing.
NotificationNavigator rootNavigator(const std::shared_ptr<NavigatorKey> &key,
                                    const LateNavigation &navigation)
{
    NotificationNavigator n;
    n.exists = [key] { return key->navigator() != nullptr; };
    n.overlayExists = [key] { return key->overlay() != nullptr; };
    n.pushNamed = [navigation](const QString &name) { (void)navigation.to(name); };
    n.dispatchIntent = [](const ShellIntent &intent) { ShellIntentController::instance().dispatch(intent); };
    n.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    n.raiseWindow = [key] {
        // A navigator that is not in a window yet leaves nothing to raise.
        if (QQuickItem *navigator = key->navigator())
            if (QQuickWindow *window = navigator->window()) {
                // The order matters: a hidden window must be shown before it can come to the
                // front, and raise() only changes the stacking, so the focus is asked for
                // separately.
                window->show();
                window->raise();
                window->requestActivate();
            }
    };
    return n;
}

void observeRoutesForNotifications(RouteObservers &observers,
                                   const Lazy<NotificationCoordinator> &coordinator)
{
    // Capturing the lazy rather than the coordinator lets the observer be added now, ahead of
    // others, without building the coordinator.
    RouteObservers::Observer o;
    o.didPush = [coordinator](const RouteSettings &r) { coordinator->get().didPush(r); };
    o.didPop = [coordinator](const RouteSettings &r) { coordinator->get().didPop(r); };
    o.didReplace = [coordinator](const RouteSettings &r) { coordinator->get().didReplace(r); };
    observers.addObserver(std::move(o));
}

} // namespace

Notifications registerNotifications(ServiceLocator &l, const Platform &platform, const Session &session)
{
    Notifications built;
    // This desktop has no push messaging service.
    std::shared_ptr<PushMessagingService> push = std::make_shared<UnconfiguredPushMessagingService>();
    l.registerSingleton<PushMessagingService>(push);
    // The application's clock and timers, unless whoever was wired first registered them.
    if (!l.isRegistered<Scheduler>())
        l.registerSingleton<Scheduler>(std::make_shared<QtScheduler>());
    // Read back from the locator, so a scheduler registered earlier is the one that everything
    // below uses.
    built.scheduler = l.getShared<Scheduler>();
    built.api = registerLazy<NotificationApiService>(
        l, [deviceInfo = session.deviceInfo, http = session.http, push, scheduler = built.scheduler] {
            NotificationApiService::Services s;
            s.http = http;
            s.push = push.get();
            s.scheduler = scheduler.get();
            // The version is read once, when the client is built. The token and the device id are
            // closures instead, asked again at each use, so a renewed token or device information
            // that arrives later is picked up.
            s.appVersion = deviceInfo->appVersion();
            s.bearer = [] { return session::QentAuth::token(); };
            s.deviceId = [deviceInfo]() -> std::optional<QString> {
                const auto &info = deviceInfo->information;
                if (!info || !info->device.deviceId)
                    return std::nullopt;
                return info->device.deviceId;
            };
            // The client holds bare pointers to push and scheduler. The deleter's captures are
            // released only after the delete has run, so both are still there in the client's
            // destructor.
            return std::shared_ptr<NotificationApiService>(
                new NotificationApiService(std::move(s)),
                [push, scheduler](NotificationApiService *api) { delete api; });
        });
    auto socket = registerLazy<ClientSocketNotificationSocket>(l, [socketLater = session.socket] {
        auto client = socketLater->shared();
        // The adapter refers to the client by reference, hence the client in its deleter.
        return std::shared_ptr<ClientSocketNotificationSocket>(
            new ClientSocketNotificationSocket(*client),
            [client](ClientSocketNotificationSocket *s) { delete s; });
    });
    // The notifications' one owner; the chat runtime clears delivered events through it.
    const std::shared_ptr<SystemNotificationCenter> systemCenter =
        l.isRegistered<SystemNotificationCenter>() ? l.getShared<SystemNotificationCenter>() : nullptr;
    // The system center was looked up above, at registration: one registered after this point does
    // not reach the coordinator, which then gets null.
    built.coordinator = registerLazy<NotificationCoordinator>(
        l, [channels = platform.channels, key = platform.navigatorKey, navigation = platform.navigation,
            systemCenter, push, socket, apiLater = built.api, scheduler = built.scheduler] {
            // Resolving the lazies here makes the API client and the socket adapter exist before
            // the coordinator that points to them.
            auto api = apiLater->shared();
            auto realtime = socket->shared();
            NotificationCoordinator::Dependencies d = NotificationCoordinator::forApplication(channels);
            d.scheduler = scheduler.get();
            d.api = api.get();
            d.push = push.get();
            d.socket = realtime.get();
            d.navigator = rootNavigator(key, navigation);
            d.showBanner = toastNotificationBanners();
            d.systemCenter = systemCenter;
            d.allowedWebHosts = allowedWebHostsFor(Env::webHost());
            d.permission = std::make_shared<DesktopNotificationPermission>();
            // The dependencies hold these four as bare pointers, so the deleter owns a share of
            // each until the coordinator is gone.
            return std::shared_ptr<NotificationCoordinator>(
                new NotificationCoordinator(std::move(d)),
                [scheduler, api, push, realtime](NotificationCoordinator *c) { delete c; });
        });
    // The coordinator is the root navigator's first observer.
    observeRoutesForNotifications(*platform.routeObservers, built.coordinator);
    return built;
}

} // namespace osvara::app
