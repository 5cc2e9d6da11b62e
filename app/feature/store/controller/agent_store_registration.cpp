/*
 * Wires the store feature together: the HTTP client feeds the repository, the repository the
 * service, and the service everything else. Repository, service and review registry are built at
 * once, while the catalog and the detail registry are given as factories that fetch the socket
 * only when they run. The built objects work with raw pointers or references, so their deleters
 * capture the shared owners. The returned struct hands the caller the service, the reviews and
 * both lazy handles.
 */
#include "feature/store/controller/agent_store_registration.h"

#include "core/async/qt_scheduler.h"
#include "core/http/http_client.h"
#include "core/locator/service_locator.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/socialAuth/third_party_sign_in_service.h"
#include "core/socketio/client_socket_service.h"
#include "feature/store/controller/agent_review_registry.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/controller/service_detail_registry.h"

namespace osvara::store {

AgentStore registerAgentStore(core::ServiceLocator &l, std::shared_ptr<core::HttpClient> client,
                              core::Lazy<session::ClientSocketService> socketLater)
{
    AgentStore built;
    auto repository = std::make_shared<ServiceNetworkRepository>(std::move(client));
    l.registerSingleton(repository);
    auto service = std::make_shared<ServiceNetworkService>(repository);
    l.registerSingleton(service);
    built.service = service;
    // The signed-in user's ratings; logout empties it.
    built.reviews = std::shared_ptr<AgentReviewRegistry>(new AgentReviewRegistry(*service),
                                                         [service](AgentReviewRegistry *r) { delete r; });
    // The review registry keeps only a reference to the service; the copy captured by its deleter
    // holds the service alive for as long as the registry exists.
    l.registerSingleton(built.reviews);
    built.catalog = core::registerLazy<MiniAppCatalogController>(l, [service, socketLater] {
        auto socket = socketLater->shared();
        MiniAppCatalogController::Services services;
        services.service = service.get();
        services.socket = socket.get();
        // Looks the user up at each call instead of storing the id, so a later sign-in is seen. No
        // user or no id gives an empty string.
        services.userId = [] {
            const auto user = session::QentAuth::curentUser();
            return user && user->id ? user->id->trimmed() : QString();
        };
        // The locator owns both for the life of the process.
        return std::shared_ptr<MiniAppCatalogController>(
            new MiniAppCatalogController(services),
            [service, socket](MiniAppCatalogController *c) { delete c; });
    });
    // The agent detail controllers: one per pack while a view holds it.
    built.details = core::registerLazy<ServiceDetailRegistry>(l, [service, socketLater,
                                                                  catalogLater = built.catalog] {
        auto socket = socketLater->shared();
        // Takes the catalog from the same lazy handle that is returned to the caller, so both work
        // with one instance.
        auto catalog = catalogLater->shared();
        auto scheduler = std::make_shared<core::QtScheduler>();
        // Holds the socket by raw pointer, so the deleter below must capture the socket as well as
        // this object.
        auto events = std::make_shared<SocketOperationEvents>(socket.get());
        ServiceDetailController::Services services;
        services.service = service.get();
        services.scheduler = scheduler.get();
        services.catalog = catalog.get();
        services.events = events.get();
        services.authorizeGoogleWorkspace = [](const QStringList &scopes) {
            // A failed or cancelled sign-in gives no credential.
            return session::ThirdPartySignInService::instance().authorizeGoogleWorkspace(scopes).then(
                nullptr,
                [](const session::CredentialResult &result) -> std::optional<session::SocialAuthCredential> {
                    // The reason for the failure is dropped here; the caller sees only an empty
                    // credential.
                    if (!result)
                        return std::nullopt;
                    return result.value();
                });
        };
        // The registry is deleted first and the captures are released afterwards, so the pointers
        // in its services stay valid during its destructor. A new raw pointer there needs its
        // owner in this capture list.
        return std::shared_ptr<ServiceDetailRegistry>(
            new ServiceDetailRegistry(services),
            [service, socket, catalog, scheduler, events](ServiceDetailRegistry *r) { delete r; });
    });
    return built;
}

} // namespace osvara::store
