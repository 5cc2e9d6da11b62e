#pragma once
// Registers every long-lived service in the locator, in order, and configures the shared HTTP client.
#include <QVariantMap>
#include <memory>
#include <optional>

class QObject;

namespace osvara::core {
class HttpClient;
}
namespace osvara::home {
class MainShellController;
}
namespace osvara::onboarding {
class OnboardingFinishingController;
}

namespace osvara::app {

void injectDependency();

// The controller of a new signed-in shell page, over the signed-in user's chat.
home::MainShellController *
newShellController(int initialIndex, const std::optional<QVariantMap> &initialChatArgs, QObject *parent);

// The controller of a new finishing page: the profile client's status and retry calls, the profile
// controller's refresh as the confirmation, "/contact-support" for support, its own clock, and the
// application's lifecycle.
onboarding::OnboardingFinishingController *newFinishingController(QObject *parent);

// Whether the desktop asks for no animations now: the application's one motion policy, which the
// views' controllers read when they are built.
bool reducedMotion();

// The shared HTTP client after (re)applying its interceptors (once), base address and time-outs.
core::HttpClient &httpConfig();

} // namespace osvara::app
