#pragma once
// Onboarding: the conversational setup's state for the rest of the process, and the controllers
// of the finishing pages.
#include <memory>

class QObject;

namespace osvara::core {
class QentDeviceInfo;
class ServiceLocator;
} // namespace osvara::core
namespace osvara::onboarding {
class OnboardingFinishingController;
}

namespace osvara::app {

void buildOnboarding(core::ServiceLocator &l, const std::shared_ptr<core::QentDeviceInfo> &deviceInfo);

// The controller of a new finishing page: the profile client's status and retry calls, the profile
// controller's refresh as the confirmation, "/contact-support" for support, its own clock, and the
// application's lifecycle.
onboarding::OnboardingFinishingController *newFinishingController(QObject *parent);

} // namespace osvara::app
