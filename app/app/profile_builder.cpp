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

void buildProfile(ServiceLocator &l, RouteHooks &routes)
{
    httpConfig();
    auto profileRepository = std::make_shared<profile::ProfileNetworkRepository>(l.getShared<HttpClient>());
    l.registerSingleton(profileRepository);
    l.registerSingleton(std::make_shared<profile::ProfileNetworkService>(
        QentLogger::load(QStringLiteral("ProfileNetworkService")), profileRepository));
    l.registerLazySingleton<profile::ProfileScope>([&l] {
        return std::make_shared<profile::ProfileScope>(l.getShared<chat::MessageNetworkService>(),
                                                       l.getShared<profile::ProfileNetworkService>(),
                                                       [] { return session::QentAuth::curentUser(); });
    });
    routes.isAccountRouteArgs = &profile::AccountRouteArgs::isAccountRouteArgs;
    routes.profileController = [&l]() -> QObject * {
        return l.get<profile::ProfileScope>().profileController();
    };
    registerProfilePages(routes);
}

} // namespace osvara::app
