/*
 * Wires the setup controller, built once at its first use, and a factory that makes a new
 * finishing controller at each call. The setup controller hears its progress through a port over
 * the shared socket, and the port lives exactly as long as it is needed there. A finishing
 * controller belongs to the parent it is given and owns its scheduler, while profile and
 * navigation are reached through the areas' shared objects.
 */
#include "app/app_builders.h"
#include "core/async/qt_scheduler.h"
#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/locator/service_locator.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_keys.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/socketio/client_socket_service.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/onboarding_progress_socket.h"
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "feature/profile/controller/profile_scope.h"
#include "feature/profile/model/profile_network_service.h"

#include <QPointer>

namespace osvara::app {

using namespace osvara::core;

namespace {

// The controller of a new finishing page over what the areas built.
onboarding::OnboardingFinishingController *newFinishingPage(const Areas &areas, QObject *parent)
{
    // The services need the scheduler before the controller exists, so it starts without a parent
    // and is handed over below.
    auto *scheduler = new core::QtScheduler;
    // Confirms by refreshing the profile and then reading the completed flag from the profile
    // controller's state; the refresh's own result says nothing about it.
    auto confirms = [profileScope = areas.profile.scope]() -> Future<bool> {
        // The profile controller may be destroyed while the refresh runs; the guarded pointer is
        // then null and the answer is false, as it is when no user is loaded.
        QPointer<profile::GetProfileController> profile = profileScope->get().profileController();
        return profile->refreshUser().then(nullptr, [profile](const Done &) {
            return profile && profile->state().user && profile->state().user->onboardingCompleted;
        });
    };
    auto support = [navigation = areas.platform.navigation] { (void)navigation.to(routes::contactSupport); };
    auto services = onboarding::OnboardingFinishingController::overProfile(
        areas.profile.service, std::move(confirms), std::move(support), scheduler);
    services.reducedMotion = reducedMotion(areas.platform.motion.get());
    auto *controller = new onboarding::OnboardingFinishingController(std::move(services), parent);
    // The clock goes with the page it serves.
    scheduler->setParent(controller);
    controller->followApplicationLifecycle();
    return controller;
}

} // namespace

Onboarding buildOnboarding(ServiceLocator &l, const Areas &areas)
{
    Onboarding built;
    // The setup's state for the rest of the process once the setup first asks for it; its progress
    // comes over the application's realtime connection.
    built.setup = registerLazy<onboarding::OnboardingSetupController>(
        l, [socketLater = areas.session.socket, profile = areas.profile.service,
            deviceInfo = areas.session.deviceInfo] {
            // Asked for only when the setup is first used, so registering the setup does not build
            // the socket service.
            auto socket = socketLater->shared();
            auto port = std::make_shared<onboarding::ClientSocketProgressSocket>(*socket);
            onboarding::OnboardingSetupController::Services s;
            s.profile = profile;
            s.socket = port.get();
            // Token, refresh and device id are asked for at each use and so follow later changes;
            // the address below is fixed when the controller is built.
            s.token = [] { return session::QentAuth::token(); };
            s.refreshToken = [] { return session::QentAuth::refreshAccessToken(Constant::host()); };
            s.deviceId = [deviceInfo]() -> std::optional<QString> {
                const auto &info = deviceInfo->information;
                if (!info || !info->device.deviceId)
                    return std::nullopt;
                return info->device.deviceId->trimmed();
            };
            s.address = Constant::host();
            // The port and the socket outlive the controller.
            return std::shared_ptr<onboarding::OnboardingSetupController>(
                new onboarding::OnboardingSetupController(std::move(s)),
                [port, socket](onboarding::OnboardingSetupController *c) { delete c; });
        });
    // The factory keeps its own copy of the areas, so it works after the caller's has gone, but it
    // does not see fields filled in later.
    built.finishing = [areas](QObject *parent) { return newFinishingPage(areas, parent); };
    return built;
}

} // namespace osvara::app
