#pragma once
// The areas' builders: each registers its area's long-lived services in the locator it is given,
// and an area with routes fills its part of the route table's hooks. Their sources sit beside this.
#include <QVariantMap>
#include <memory>
#include <optional>

class QObject;

namespace osvara::core {
class HttpClient;
class QentDeviceInfo;
class ServiceLocator;
struct RouteHooks;
} // namespace osvara::core
namespace osvara::home {
class MainShellController;
}
namespace osvara::onboarding {
class OnboardingFinishingController;
}

namespace osvara::app {

// The desktop's services for the whole process: the motion policy that follows the desktop's
// setting, the root navigator with its observers, the engine, haptics and the update service.
void buildPlatform(core::ServiceLocator &l);
// Whether the desktop asks for no animations now: the application's one motion policy, which the
// views' controllers read when they are built.
bool reducedMotion();

// The session's services: the keychain behind its secrets, the analytics hooks of sign-in and
// sign-out, the request interceptors, the gateway socket, the shared HTTP client and the device
// information with the forced-update check over it. Answers the device information's holder,
// which start-up fills.
std::shared_ptr<core::QentDeviceInfo> buildSession(core::ServiceLocator &l);
// The shared HTTP client after (re)applying its interceptors (once), base address and time-outs.
core::HttpClient &httpConfig();

// Sign-in and sign-out: the auth REST client, the sign-in controllers and the route table's test
// of a signed-in user.
void buildAuth(core::ServiceLocator &l, core::RouteHooks &routes);
// The other areas' parts in a logout: each is looked up when logout runs, as most are built late.
void buildLogout(core::ServiceLocator &l);

// The chat's REST clients, built before the areas that talk through them: its REST client, link
// previews, the attachment upload and access services.
void buildChatClients(core::ServiceLocator &l);
// The chat runtime of the signed-in user, built when the signed-in page first needs it, with its
// page services, the values the shell, the chat page and the composer hand to each other, the
// composer's agent mentions and the model strength.
void buildChat(core::ServiceLocator &l, const std::shared_ptr<core::QentDeviceInfo> &deviceInfo);

// The profile area: its REST client, the profile and credit controllers for the life of the
// process, the account route's argument test and the profile pages' controllers.
void buildProfile(core::ServiceLocator &l, core::RouteHooks &routes);

// Scheduled tasks: the runs' services, the route table's reader of a task's details argument and
// the details page's controller.
void buildScheduled(core::ServiceLocator &l, core::RouteHooks &routes);

// Onboarding: the conversational setup's state for the rest of the process, and the controllers
// of the finishing pages.
void buildOnboarding(core::ServiceLocator &l, const std::shared_ptr<core::QentDeviceInfo> &deviceInfo);
// The controller of a new finishing page: the profile client's status and retry calls, the profile
// controller's refresh as the confirmation, "/contact-support" for support, its own clock, and the
// application's lifecycle.
onboarding::OnboardingFinishingController *newFinishingController(QObject *parent);

// The agent store: its client and the application's one agent catalog, the one coordinator of
// catalog links, the detail pages' controllers and the route table's readers of their arguments.
void buildStore(core::ServiceLocator &l, core::RouteHooks &routes);

// The journey: the signed-in user's journey (one controller per user id, its summary cached per
// user), the shell's view of it, and the in-app lessons for the whole run.
void buildJourney(core::ServiceLocator &l);

// The signed-in shell: the scope that gives each shell page its controller, and that controller
// over the signed-in user's chat, the journey, Discover, Scheduled, the profile sheet and updates.
void buildShell(core::ServiceLocator &l);
// The controller of a new signed-in shell page, over the signed-in user's chat.
home::MainShellController *
newShellController(int initialIndex, const std::optional<QVariantMap> &initialChatArgs, QObject *parent);

} // namespace osvara::app
