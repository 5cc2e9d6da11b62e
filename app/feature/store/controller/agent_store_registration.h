#pragma once
// The agent store's long-lived services in the service locator: the REST client pair over the
// shared HTTP client and the one catalog of the application, built at its first use.
#include "core/locator/lazy_singleton.h"

#include <memory>

namespace osvara::core {
class HttpClient;
}
namespace osvara::session {
class ClientSocketService;
}

namespace osvara::store {

class AgentReviewRegistry;
class MiniAppCatalogController;
class ServiceDetailRegistry;
class ServiceNetworkService;

// What the registration built: the catalog and the detail controllers through their handles.
struct AgentStore {
    std::shared_ptr<ServiceNetworkService> service;
    std::shared_ptr<AgentReviewRegistry> reviews;
    core::Lazy<MiniAppCatalogController> catalog;
    core::Lazy<ServiceDetailRegistry> details;
};

// Over the shared client and the application's realtime connection.
AgentStore registerAgentStore(core::ServiceLocator &locator, std::shared_ptr<core::HttpClient> client,
                              core::Lazy<session::ClientSocketService> socket);

} // namespace osvara::store
