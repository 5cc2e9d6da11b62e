/*
 * Builds the profile area on the session's HTTP client: the repository and service are made at
 * once, while the scope with its controllers goes through a lazy registration. The route hook set
 * here reaches its controller through the captured scope handle, so building the area does not
 * itself ask for a controller.
 */
#include "app/app_builders.h"
#include "app/profile_sheet_wiring.h"
#include "core/http/http_client.h"
#include "core/locator/service_locator.h"
#include "core/logging/qent_logger.h"
#include "core/routes/route_generator.h"
#include "core/service/qentAuth/qent_auth.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/profile/controller/account_route_args.h"
#include "feature/profile/controller/profile_scope.h"
#include "feature/profile/model/profile_network_service.h"

namespace osvara::app {

using namespace osvara::core;

Profile buildProfile(ServiceLocator &l, const Session &session, const ChatClients &chat,
                     const Notifications &notifications, RouteHooks &routes)
{
    Profile built;
    httpConfig(l);
    auto profileRepository = std::make_shared<profile::ProfileNetworkRepository>(session.http);
    l.registerSingleton(profileRepository);
    built.service = std::make_shared<profile::ProfileNetworkService>(
        QentLogger::load(QStringLiteral("ProfileNetworkService")), profileRepository);
    l.registerSingleton(built.service);
    // The last argument is a function and not a user, so each call reads the current user afresh.
    built.scope = registerLazy<profile::ProfileScope>(l, [messages = chat.messages, service = built.service] {
        return std::make_shared<profile::ProfileScope>(messages, service,
                                                       [] { return session::QentAuth::curentUser(); });
    });
    routes.isAccountRouteArgs = &profile::AccountRouteArgs::isAccountRouteArgs;
    routes.profileController = [scope = built.scope]() -> QObject * {
        return scope->get().profileController();
    };
    // Has to follow the assignments above, as it copies built.service and built.scope into its own
    // lambdas.
    registerProfilePages(l, built, notifications, routes);
    return built;
}

} // namespace osvara::app
