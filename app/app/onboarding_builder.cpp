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

void buildOnboarding(ServiceLocator &l, const std::shared_ptr<QentDeviceInfo> &deviceInfo)
{
    // The setup's state for the rest of the process once the setup first asks for it; its progress
    // comes over the application's realtime connection.
    l.registerLazySingleton<onboarding::OnboardingSetupController>([&l, deviceInfo] {
        auto socket = l.getShared<session::ClientSocketService>();
        auto port = std::make_shared<onboarding::ClientSocketProgressSocket>(*socket);
        onboarding::OnboardingSetupController::Services s;
        s.profile = l.getShared<profile::ProfileNetworkService>();
        s.socket = port.get();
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
}

onboarding::OnboardingFinishingController *newFinishingController(QObject *parent)
{
    ServiceLocator &l = locator();
    auto *scheduler = new core::QtScheduler;
    auto confirms = [&l]() -> Future<bool> {
        if (!l.isRegistered<profile::ProfileScope>())
            return Future<bool>::ready(false);
        QPointer<profile::GetProfileController> profile = l.get<profile::ProfileScope>().profileController();
        return profile->refreshUser().then(nullptr, [profile](const Done &) {
            return profile && profile->state().user && profile->state().user->onboardingCompleted;
        });
    };
    auto support = [&l] {
        if (l.isRegistered<QentNavigationService>())
            (void)l.get<QentNavigationService>().to(routes::contactSupport);
    };
    auto services = onboarding::OnboardingFinishingController::overProfile(
        l.isRegistered<profile::ProfileNetworkService>() ? l.getShared<profile::ProfileNetworkService>()
                                                         : nullptr,
        std::move(confirms), std::move(support), scheduler);
    services.reducedMotion = reducedMotion();
    auto *controller = new onboarding::OnboardingFinishingController(std::move(services), parent);
    // The clock goes with the page it serves.
    scheduler->setParent(controller);
    controller->followApplicationLifecycle();
    return controller;
}

} // namespace osvara::app
