#include "app/app_builders.h"
#include "core/engine/qent_engine.h"
#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/navigation/route_observers.h"
#include "core/platform/dbus_settings_portal.h"
#include "core/platform/desktop_color_scheme.h"
#include "core/platform/desktop_motion_setting.h"
#include "core/platform/motion_policy.h"
#include "core/platform/platform_channels.h"
#include "core/platform/qent_haptics_feedback.h"
#include "core/theme/qent_theme_manager.h"
#include "core/update/app_update_service.h"

#include <QDBusConnection>

namespace osvara::app {

using namespace osvara::core;

namespace {
// The engine is a process-wide singleton; the locator holds it without owning it.
std::shared_ptr<QentEngine> engineHandle()
{
    return std::shared_ptr<QentEngine>(&QentEngine::instance(), [](QentEngine *) {});
}
} // namespace

Platform buildPlatform(ServiceLocator &l, LateNavigation navigation)
{
    // The desktop's wish for no animations, read now and followed from here on.
    auto motion = std::make_shared<MotionPolicy>();
    l.registerSingleton(motion);
    DesktopMotionSetting::Services motionSetting;
    motionSetting.policy = motion.get();
    auto settingsPortal = std::make_shared<DBusSettingsPortal>(QDBusConnection::sessionBus());
    motionSetting.portal = settingsPortal;
    motionSetting.userOverride = DesktopMotionSetting::environmentOverride();
    auto desktopMotion = std::make_shared<DesktopMotionSetting>(std::move(motionSetting));
    desktopMotion->start();
    l.registerSingleton(desktopMotion);
    // The desktop's colour scheme for the "system" theme mode, read now and followed from here on.
    auto desktopScheme = std::make_shared<DesktopColorScheme>(
        DesktopColorScheme::Services{&QentThemeManager::instance(), settingsPortal});
    desktopScheme->start();
    l.registerSingleton(desktopScheme);
    auto navigatorKey = std::make_shared<NavigatorKey>();
    l.registerSingleton(navigatorKey);
    // Who follows the root navigator's pages: the notifications first, then the scheduled runs.
    auto routeObservers = std::make_shared<RouteObservers>();
    l.registerSingleton(routeObservers);
    navigatorKey->setObservers(routeObservers.get());
    l.registerSingleton(engineHandle());
    Platform platform;
    platform.motion = motion;
    platform.navigatorKey = navigatorKey;
    platform.routeObservers = routeObservers;
    platform.haptics =
        registerLazy<QentHapticsFeedback>(l, [] { return std::make_shared<QentHapticsFeedback>(); });
    platform.updates = registerLazy<AppUpdateService>(l, [] { return std::make_shared<AppUpdateService>(); });
    // Start-up registers the host's channels before boot.
    platform.channels = l.isRegistered<PlatformChannels>() ? &l.get<PlatformChannels>() : nullptr;
    platform.navigation = std::move(navigation);
    return platform;
}

bool reducedMotion(const MotionPolicy *motion)
{
    return motion && motion->reducedMotion();
}

} // namespace osvara::app
