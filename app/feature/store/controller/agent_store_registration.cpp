#include "feature/store/controller/agent_store_registration.h"

#include "core/http/http_client.h"
#include "core/locator/service_locator.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/socketio/client_socket_service.h"
#include "feature/store/controller/agent_review_registry.h"
#include "feature/store/controller/mini_app_catalog_controller.h"

namespace osvara::store {

void registerAgentStore(core::ServiceLocator &l)
{
    auto repository = std::make_shared<ServiceNetworkRepository>(l.getShared<core::HttpClient>());
    l.registerSingleton(repository);
    auto service = std::make_shared<ServiceNetworkService>(repository);
    l.registerSingleton(service);
    // The signed-in user's ratings; logout empties it.
    l.registerSingleton(std::shared_ptr<AgentReviewRegistry>(
        new AgentReviewRegistry(*service), [service](AgentReviewRegistry *r) { delete r; }));
    l.registerLazySingleton<MiniAppCatalogController>([service] {
        auto socket = core::locator().getShared<session::ClientSocketService>();
        MiniAppCatalogController::Services services;
        services.service = service.get();
        services.socket = socket.get();
        services.userId = [] {
            const auto user = session::QentAuth::curentUser();
            return user && user->id ? user->id->trimmed() : QString();
        };
        // The locator owns both for the life of the process.
        return std::shared_ptr<MiniAppCatalogController>(
            new MiniAppCatalogController(services),
            [service, socket](MiniAppCatalogController *c) { delete c; });
    });
}

} // namespace osvara::store
