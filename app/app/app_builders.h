#pragma once
// The areas' builders: each registers its area's long-lived services in the locator it is given and
// answers what it built, which the later builders are handed; an area with routes fills its part of
// the route table's hooks. The lambdas they make hold what they need from the start, a service
// built at its first use through its handle. Their sources sit beside this.
#include "app/late_navigation.h"
#include "core/locator/lazy_singleton.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace osvara::core {
class AppUpdateDriver;
class AppUpdateService;
class ErrorReporter;
class HttpClient;
class MotionPolicy;
class NavigatorKey;
class PlatformChannels;
class QentDeviceInfo;
class QentHapticsFeedback;
class RouteObservers;
class Scheduler;
class ServiceLocator;
struct RouteHooks;
} // namespace osvara::core
namespace osvara::session {
class ClientSocketService;
}
namespace osvara::auth {
class AuthNetworkService;
class AuthScope;
} // namespace osvara::auth
namespace osvara::chat {
class AttachmentAccessResolver;
class ChatUploadService;
class ChatUserScope;
class ComposerMiniAppController;
class MessageNetworkService;
class ModelStrengthController;
class ScheduledReplyContextProvider;
class WorkspaceSlots;
} // namespace osvara::chat
namespace osvara::notifications {
class NotificationApiService;
class NotificationCoordinator;
} // namespace osvara::notifications
namespace osvara::profile {
class DeviceSessionsController;
class NotificationSettingsController;
class ProfileNetworkService;
class ProfileScope;
} // namespace osvara::profile
namespace osvara::journey {
class JourneyScope;
class ProductEducationController;
} // namespace osvara::journey
namespace osvara::store {
class AgentReviewRegistry;
class CatalogLinkCoordinator;
class MiniAppCatalogController;
class ServiceDetailRegistry;
class ServiceNetworkService;
} // namespace osvara::store
namespace osvara::scheduled {
class ScheduledRunNotificationCoordinator;
}
namespace osvara::onboarding {
class OnboardingFinishingController;
class OnboardingSetupController;
} // namespace osvara::onboarding

namespace osvara {
class JourneyShellAdapter;
}

namespace osvara::app {

// The desktop's services for the whole process: the motion policy that follows the desktop's
// setting, the root navigator with its observers, the engine, haptics and the update service.
struct Platform {
    std::shared_ptr<core::MotionPolicy> motion;
    std::shared_ptr<core::NavigatorKey> navigatorKey;
    std::shared_ptr<core::RouteObservers> routeObservers;
    core::Lazy<core::QentHapticsFeedback> haptics;
    core::Lazy<core::AppUpdateService> updates;
    // The host's channels when start-up registered them before boot.
    core::PlatformChannels *channels = nullptr;
    // The root navigation service, once boot has made it.
    LateNavigation navigation;
};
Platform buildPlatform(core::ServiceLocator &l, LateNavigation navigation);
// Whether the desktop asks for no animations now, by the application's one motion policy (none:
// animations run), which the views' controllers read when they are built.
bool reducedMotion(const core::MotionPolicy *motion);

// The session's services: the keychain behind its secrets, the analytics hooks of sign-in and
// sign-out, the request interceptors, the gateway socket, the shared HTTP client and the device
// information (whose holder start-up fills) with the forced-update check over it.
struct Session {
    std::shared_ptr<core::QentDeviceInfo> deviceInfo;
    std::shared_ptr<core::HttpClient> http;
    // Null when start-up registered no reporter.
    std::shared_ptr<core::ErrorReporter> reporter;
    core::Lazy<session::ClientSocketService> socket;
    core::Lazy<core::AppUpdateDriver> updateDriver;
};
Session buildSession(core::ServiceLocator &l, const Platform &platform);
// The shared HTTP client after (re)applying its interceptors (once), base address and time-outs.
core::HttpClient &httpConfig(core::ServiceLocator &l);

// Sign-in and sign-out: the auth REST client, the sign-in controllers and the route table's test
// of a signed-in user.
struct Auth {
    std::shared_ptr<auth::AuthNetworkService> service;
    core::Lazy<auth::AuthScope> scope;
};
Auth buildAuth(core::ServiceLocator &l, core::RouteHooks &routes);

// The chat's REST clients, built before the areas that talk through them: its REST client, link
// previews, the attachment upload and access services; and the values the shell, the chat page, the
// composer and onboarding hand to each other.
struct ChatClients {
    std::shared_ptr<chat::MessageNetworkService> messages;
    core::Lazy<chat::ChatUploadService> uploads;
    core::Lazy<chat::AttachmentAccessResolver> access;
    std::shared_ptr<chat::WorkspaceSlots> workspace;
    std::shared_ptr<chat::ScheduledReplyContextProvider> reply;
};
ChatClients buildChatClients(core::ServiceLocator &l, const Session &session);

// The notifications: REST client and coordinator, the coordinator the root navigator's first observer.
struct Notifications {
    std::shared_ptr<core::Scheduler> scheduler;
    core::Lazy<notifications::NotificationApiService> api;
    core::Lazy<notifications::NotificationCoordinator> coordinator;
};

// The profile area: its REST client, the profile and credit controllers for the life of the
// process, the account route's argument test and the profile pages' controllers.
struct Profile {
    std::shared_ptr<profile::ProfileNetworkService> service;
    core::Lazy<profile::ProfileScope> scope;
    core::Lazy<profile::DeviceSessionsController> devices;
    core::Lazy<profile::NotificationSettingsController> notificationSettings;
};
Profile buildProfile(core::ServiceLocator &l, const Session &session, const ChatClients &chat,
                     const Notifications &notifications, core::RouteHooks &routes);

// The journey: the signed-in user's journey (one controller per user id, its summary cached per
// user), the shell's view of it, and the in-app lessons for the whole run.
struct Journey {
    core::Lazy<journey::JourneyScope> scope;
    core::Lazy<JourneyShellAdapter> shell;
    core::Lazy<journey::ProductEducationController> education;
};
Journey buildJourney(core::ServiceLocator &l, const Session &session, const Profile &profile);

// The agent store: its client and the application's one agent catalog, the one coordinator of
// catalog links and the route table's readers of the detail pages' arguments.
struct Store {
    std::shared_ptr<store::ServiceNetworkService> service;
    std::shared_ptr<store::AgentReviewRegistry> reviews;
    core::Lazy<store::MiniAppCatalogController> catalog;
    core::Lazy<store::ServiceDetailRegistry> details;
    core::Lazy<store::CatalogLinkCoordinator> links;
};
Store buildStore(core::ServiceLocator &l, const Platform &platform, const Session &session,
                 core::RouteHooks &routes);

// Scheduled tasks: the runs' services, the route table's reader of a task's details argument and
// the details page's controller.
struct Scheduled {
    std::shared_ptr<scheduled::ScheduledRunNotificationCoordinator> runs;
};

// Everything the areas built before the chat runtime and the pages over it.
struct Areas {
    Platform platform;
    Session session;
    Auth auth;
    ChatClients chat;
    Notifications notifications;
    Profile profile;
    Journey journey;
    Store store;
    Scheduled scheduled;
};
Scheduled buildScheduled(core::ServiceLocator &l, const Areas &areas, core::RouteHooks &routes);

// The chat runtime of the signed-in user, built when the signed-in page first needs it, with its
// page services; the composer's agent mentions and the model strength.
struct Chat {
    std::shared_ptr<chat::ChatUserScope> scope;
    core::Lazy<chat::ComposerMiniAppController> mentions;
    core::Lazy<chat::ModelStrengthController> strength;
};
Chat buildChat(core::ServiceLocator &l, const Areas &areas);
// The store's detail pages, which open agents and skills in the chat.
void buildStorePages(const Areas &areas, const Chat &chatArea, core::RouteHooks &routes);

// Onboarding: the conversational setup's state for the rest of the process, and the controllers
// of the finishing pages.
struct Onboarding {
    core::Lazy<onboarding::OnboardingSetupController> setup;
    // The controller of a new finishing page: the profile client's status and retry calls, the
    // profile controller's refresh as the confirmation, "/contact-support" for support, its own
    // clock, and the application's lifecycle.
    std::function<onboarding::OnboardingFinishingController *(QObject *parent)> finishing;
};
Onboarding buildOnboarding(core::ServiceLocator &l, const Areas &areas);

// The signed-in shell: the scope that gives each shell page its controller, and that controller
// over the signed-in user's chat, the journey, Discover, Scheduled, the profile sheet and updates.
void buildShell(core::ServiceLocator &l, const Areas &areas, const Chat &chatArea);

// What a logout asks of the other areas.
void buildLogout(const Areas &areas, const Chat &chatArea);

// What boot built, registered last, for start-up to hand the root view what it needs.
struct Built {
    Areas areas;
    Chat chat;
    Onboarding onboarding;
};
// A finishing page's controller from what boot built.
onboarding::OnboardingFinishingController *newFinishingController(QObject *parent);

} // namespace osvara::app
