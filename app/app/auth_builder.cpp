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

void buildAuth(ServiceLocator &l, RouteHooks &routes)
{
    httpConfig();
    l.registerSingleton(std::make_shared<auth::AuthNetworkRepository>(httpConfig()));
    l.registerSingleton(
        std::make_shared<auth::AuthNetworkService>(l.getShared<auth::AuthNetworkRepository>()));
    // The sign-in controllers live as long as the process; built at their first use.
    l.registerLazySingleton<auth::AuthScope>(
        [&l] { return std::make_shared<auth::AuthScope>(l.getShared<auth::AuthNetworkService>()); });
    // The route table opens the signed-in shell for a signed-in user.
    routes.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
}

void buildLogout(ServiceLocator &l)
{
    session::LogoutParticipants logout;
    logout.clearJourney = [&l] { l.get<journey::JourneyScope>().clear(); };
    logout.invalidateUserScope = [&l] {
        l.get<chat::ChatUserScope>().release();
        l.get<chat::WorkspaceSlots>().reset();
        l.get<profile::ProfileScope>().endUserScope();
        // The lessons are the application's: they stay, back at rest for the next user.
        l.get<journey::ProductEducationController>().invalidateUserScope();
        l.get<store::AgentReviewRegistry>().clear();
        l.get<chat::ModelStrengthController>().invalidateUserScope();
    };
    logout.disconnectSocket = [&l] { return l.get<session::ClientSocketService>().disconnect(); };
    logout.clearAllTo = [&l](const QString &route) {
        l.get<auth::AuthScope>().navigator()->clearAllTo(route);
    };
    logout.disableNotificationRegistration = [&l] {
        return l.get<notifications::NotificationCoordinator>().disableRegistration().then(
            nullptr, [](const std::optional<QString> &) { return Done{}; });
    };
    session::QentAppSession::setParticipants(std::move(logout));
}

} // namespace osvara::app
