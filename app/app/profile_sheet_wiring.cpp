/*
 * Connects the profile pages to the rest of the application by filling service structs with
 * callbacks and controllers. newProfileSheet makes a new sheet controller on each call and keeps
 * its streak in step with the journey controller, even when the scope replaces that controller.
 * registerProfilePages stores lazy handles in Profile and lets the route hooks read through them;
 * newProfileSheet uses the same handles, so registration has to come first.
 */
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

// No snapshot gives no value at all, which differs from a snapshot with enabled false: that one
// still yields a ProfileStreak.
std::optional<profile::ProfileStreak> streakOf(const journey::JourneyState &state)
{
    if (!state.snapshot)
        return std::nullopt;
    return profile::ProfileStreak{state.snapshot->enabled, state.snapshot->current()};
}

} // namespace

QObject *newProfileSheet(const Areas &areas, QObject *owner)
{
    auto &scope = areas.profile.scope->get();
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
    auto &journeys = areas.journey.scope->get();
    // The scope is captured and asked for its controller on each call, so a replaced controller is
    // picked up; the scope itself has to outlive the sheet.
    s.loadJourney = [&journeys] { (void)journeys.controller()->load(); };
    s.journeyEvent = [&journeys](const QString &name) { journeys.controller()->event(name); };
    s.openJourney = [] {
        ShellIntentController::instance().dispatch(ShellIntent{ShellDestination::Journey, {}, {}, {}});
    };
    s.appVersion = areas.session.deviceInfo->appVersion();
    s.reducedMotion = reducedMotion(areas.platform.motion.get());
    s.devices = &areas.profile.devices->get();
    s.notifications = &areas.profile.notificationSettings->get();
    auto *sheet = new profile::ProfileSheetController(std::move(s), owner);

    // The streak follows the journey of whoever is signed in now.
    auto follow = std::make_shared<QMetaObject::Connection>();
    // The connection handle is shared because the connect further down stores a copy of this
    // lambda: the direct call and later signals must disconnect the same, latest connection. On
    // the first run the handle is empty and disconnect does nothing.
    auto attach = [sheet, follow, &journeys] {
        QObject::disconnect(*follow);
        QPointer<journey::JourneyController> journey = journeys.controller();
        *follow = QObject::connect(journey.data(), &journey::JourneyController::stateChanged, sheet,
                                   [sheet, journey] {
                                       // The QPointer turns null when the journey controller is
                                       // destroyed, and the update is then skipped.
                                       if (journey)
                                           sheet->setStreak(streakOf(journey->state()));
                                   });
        // The signal reports only later changes, so the current state is copied over at once.
        sheet->setStreak(streakOf(journey->state()));
    };
    attach();
    // With the sheet as context object this connection ends when the sheet is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(&journeys, &journey::JourneyScope::controllerChanged, sheet, attach);
    return sheet;
}

void registerProfilePages(ServiceLocator &l, Profile &profile, const Notifications &notifications,
                          RouteHooks &routes)
{
    profile.devices = registerLazy<profile::DeviceSessionsController>(l, [service = profile.service] {
        profile::DeviceSessionsController::Services s;
        s.profile = service;
        s.logOut = [] { return session::QentAppSession::logOut(QStringLiteral("/onboarding")); };
        return std::make_shared<profile::DeviceSessionsController>(std::move(s));
    });
    profile.notificationSettings = registerLazy<profile::NotificationSettingsController>(
        l, [coordinatorLater = notifications.coordinator, apiLater = notifications.api] {
            auto coordinator = coordinatorLater->shared();
            auto api = apiLater->shared();
            // The port keeps plain references, so its deleter holds both shared pointers:
            // coordinator and api live at least until delete p has run, whoever releases the port
            // last.
            auto port = std::shared_ptr<ProfileNotificationSettings>(
                new ProfileNotificationSettings(*coordinator, *api),
                [coordinator, api](ProfileNotificationSettings *p) { delete p; });
            auto controller = std::make_shared<profile::NotificationSettingsController>(port);
            // A shared pointer in the lambda would keep the controller alive as long as the
            // connection. The raw one is enough, as the controller is the context and its
            // destruction ends the connection.
            QObject::connect(&AppLifecycle::instance(), &AppLifecycle::resumed, controller.get(),
                             [c = controller.get()] { c->applicationResumed(); });
            return controller;
        });
    routes.notificationSettingsController = [settings = profile.notificationSettings]() -> QObject * {
        return &settings->get();
    };
    routes.runtimeController = [scope = profile.scope]() -> QObject * {
        return scope->get().runtimeController();
    };
    routes.deviceSessionsController = [devices = profile.devices]() -> QObject * { return &devices->get(); };
}

} // namespace osvara::app
