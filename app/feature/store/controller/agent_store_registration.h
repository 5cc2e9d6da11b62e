#pragma once
// The agent store's long-lived services in the service locator: the REST client pair over the
// shared HTTP client and the one catalog of the application, built at its first use.
namespace osvara::core {
class ServiceLocator;
}

namespace osvara::store {

// Needs the shared HttpClient and the ClientSocketService registered before it.
void registerAgentStore(core::ServiceLocator &locator);

} // namespace osvara::store
