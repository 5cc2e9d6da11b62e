/*
 * Builds the sign-in services and, at the other end of boot, tells the session what a logout asks
 * of each area. buildAuth() registers its repository and service in the locator and answers them
 * for Areas; buildLogout() needs the finished Areas and Chat, so it has to run after the builders
 * that fill them.
 */
#include "app/app_builders.h"
#include "auth/auth_network_repository.h"
#include "auth/auth_network_service.h"
#include "auth/auth_scope.h"
#include "core/locator/service_locator.h"
#include "core/routes/route_generator.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/socketio/client_socket_service.h"
#include "core/wrapper/sessionWrapper/qent_app_session.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/model_strength/model_strength_controller.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/journey/journey_scope.h"
#include "feature/journey/product_education_controller.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/profile/controller/profile_scope.h"
#include "feature/store/controller/agent_review_registry.h"

namespace osvara::app {

using namespace osvara::core;

Auth buildAuth(ServiceLocator &l, RouteHooks &routes)
{
    Auth built;
    // httpConfig() applies the interceptors, the base address and the time-outs before the
    // repository takes the client.
    auto repository = std::make_shared<auth::AuthNetworkRepository>(httpConfig(l));
    l.registerSingleton(repository);
    built.service = std::make_shared<auth::AuthNetworkService>(repository);
    l.registerSingleton(built.service);
    // The sign-in controllers live as long as the process; built at their first use.
    built.scope = registerLazy<auth::AuthScope>(
        l, [service = built.service] { return std::make_shared<auth::AuthScope>(service); });
    // The route table opens the signed-in shell for a signed-in user.
    routes.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
    return built;
}

void buildLogout(const Areas &areas, const Chat &chatArea)
{
    // The lambdas capture shared pointers and handles by value, so they stay usable after both
    // arguments are gone. A service behind a handle is fetched only when the logout runs.
    session::LogoutParticipants logout;
    logout.clearJourney = [journeys = areas.journey.scope] { journeys->get().clear(); };
    logout.invalidateUserScope = [runtime = chatArea.scope, workspace = areas.chat.workspace,
                                  profile = areas.profile.scope, education = areas.journey.education,
                                  reviews = areas.store.reviews, strength = chatArea.strength] {
        runtime->release();
        workspace->reset();
        profile->get().endUserScope();
        // The lessons are the application's: they stay, back at rest for the next user.
        education->get().invalidateUserScope();
        reviews->clear();
        strength->get().invalidateUserScope();
    };
    logout.disconnectSocket = [socket = areas.session.socket] { return socket->get().disconnect(); };
    logout.clearAllTo = [scope = areas.auth.scope](const QString &route) {
        scope->get().navigator()->clearAllTo(route);
    };
    // The optional text the coordinator answers is dropped: with or without it, the logout
    // receives Done.
    logout.disableNotificationRegistration = [coordinator = areas.notifications.coordinator] {
        return coordinator->get().disableRegistration().then(
            nullptr, [](const std::optional<QString> &) { return Done{}; });
    };
    session::QentAppSession::setParticipants(std::move(logout));
}

} // namespace osvara::app
