#include "app/profile_sheet_wiring.h"

#include "app/app_builders.h"
#include "app/profile_notification_settings.h"
#include "core/device/qent_device_info.h"
#include "core/locator/service_locator.h"
#include "core/platform/app_lifecycle.h"
#include "core/routes/route_generator.h"
#include "core/routes/shell_intent_controller.h"
#include "core/service/qentFingerPrint/qent_finger_print.h"
#include "core/wrapper/sessionWrapper/osvara_biometric_lock_manager.h"
#include "core/wrapper/sessionWrapper/qent_app_session.h"
#include "feature/journey/journey_controller.h"
#include "feature/journey/journey_scope.h"
#include "feature/notifications/notification_api_service.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/profile/controller/device_sessions_controller.h"
#include "feature/profile/controller/notification_settings_controller.h"
#include "feature/profile/controller/profile_scope.h"
#include "feature/profile/controller/profile_sheet_controller.h"
#include "feature/profile/model/profile_network_service.h"

#include <QPointer>

namespace osvara::app {

using namespace osvara::core;

namespace {

std::optional<profile::ProfileStreak> streakOf(const journey::JourneyState &state)
{
    if (!state.snapshot)
        return std::nullopt;
    return profile::ProfileStreak{state.snapshot->enabled, state.snapshot->current()};
}

} // namespace

QObject *newProfileSheet(QObject *owner)
{
    ServiceLocator &l = locator();
    auto &scope = l.get<profile::ProfileScope>();
    profile::ProfileSheetController::Services s;
    s.profile = scope.profileController();
    s.credits = scope.creditsController();
    s.biometricStatus = [] { return session::QentFingerPrint::instance().getBiometricStatus(); };
    s.setBiometric = [](bool enable) {
        auto &print = session::QentFingerPrint::instance();
        return enable ? print.enableBiometric() : print.disableBiometric(session::BiometricAuthType::general);
    };
    s.refreshLock = [] {
        session::OsvaraBiometricLockManager::instance().refresh();
        return Future<Done>::ready(Done{});
    };
    s.logOut = [] { return session::QentAppSession::logOut(QStringLiteral("/onboarding")); };
    auto &journeys = l.get<journey::JourneyScope>();
    s.loadJourney = [&journeys] { (void)journeys.controller()->load(); };
    s.journeyEvent = [&journeys](const QString &name) { journeys.controller()->event(name); };
    s.openJourney = [] {
        ShellIntentController::instance().dispatch(ShellIntent{ShellDestination::Journey, {}, {}, {}});
    };
    if (l.isRegistered<QentDeviceInfo>())
        s.appVersion = l.get<QentDeviceInfo>().appVersion();
    s.reducedMotion = reducedMotion();
    s.devices = &l.get<profile::DeviceSessionsController>();
    s.notifications = &l.get<profile::NotificationSettingsController>();
    auto *sheet = new profile::ProfileSheetController(std::move(s), owner);

    // The streak follows the journey of whoever is signed in now.
    auto follow = std::make_shared<QMetaObject::Connection>();
    auto attach = [sheet, follow, &journeys] {
        QObject::disconnect(*follow);
        QPointer<journey::JourneyController> journey = journeys.controller();
        *follow = QObject::connect(journey.data(), &journey::JourneyController::stateChanged, sheet,
                                   [sheet, journey] {
                                       if (journey)
                                           sheet->setStreak(streakOf(journey->state()));
                                   });
        sheet->setStreak(streakOf(journey->state()));
    };
    attach();
    QObject::connect(&journeys, &journey::JourneyScope::controllerChanged, sheet, attach);
    return sheet;
}

void registerProfilePages(RouteHooks &routes)
{
    ServiceLocator &l = locator();
    l.registerLazySingleton<profile::DeviceSessionsController>([&l] {
        profile::DeviceSessionsController::Services s;
        s.profile = l.getShared<profile::ProfileNetworkService>();
        s.logOut = [] { return session::QentAppSession::logOut(QStringLiteral("/onboarding")); };
        return std::make_shared<profile::DeviceSessionsController>(std::move(s));
    });
    l.registerLazySingleton<profile::NotificationSettingsController>([&l] {
        auto port = std::make_shared<ProfileNotificationSettings>(
            l.get<notifications::NotificationCoordinator>(), l.get<notifications::NotificationApiService>());
        auto controller = std::make_shared<profile::NotificationSettingsController>(port);
        QObject::connect(&AppLifecycle::instance(), &AppLifecycle::resumed, controller.get(),
                         [c = controller.get()] { c->applicationResumed(); });
        return controller;
    });
    routes.notificationSettingsController = [&l]() -> QObject * {
        return &l.get<profile::NotificationSettingsController>();
    };
    routes.runtimeController = [&l]() -> QObject * {
        return l.get<profile::ProfileScope>().runtimeController();
    };
    routes.deviceSessionsController = [&l]() -> QObject * {
        return &l.get<profile::DeviceSessionsController>();
    };
}

} // namespace osvara::app
