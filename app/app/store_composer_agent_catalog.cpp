/*
 * Adapts the store to the composer's catalog interface: state, loading, refreshing and pending
 * marks go to the catalog controller, while enabling a pack goes to the REST service. The two are
 * not linked here, so enablePack neither marks the pack as pending nor refreshes it; those are
 * separate calls.
 */
#include "app/store_composer_agent_catalog.h"

#include "feature/store/controller/mini_app_catalog_controller.h"

namespace osvara::app {

StoreComposerAgentCatalog::StoreComposerAgentCatalog(store::MiniAppCatalogController &catalog,
                                                     store::ServiceNetworkService &service, QObject *parent)
    : ComposerAgentCatalog(parent), _catalog(catalog), _service(service)
{
    connect(&_catalog, &store::MiniAppCatalogController::stateChanged, this, &ComposerAgentCatalog::changed);
}

chat::ComposerCatalogSnapshot StoreComposerAgentCatalog::snapshot() const
{
    const auto &s = _catalog.state();
    // Filled by position, so the order must follow the snapshot's fields; swapping the two flags
    // could still compile.
    return {s.packs, s.isFresh, s.isRefreshing, s.pendingEnablePackIds};
}

core::Future<core::Done> StoreComposerAgentCatalog::ensureLoaded()
{
    return _catalog.ensureLoaded();
}

core::Future<core::Done> StoreComposerAgentCatalog::invalidateAndRefresh()
{
    return _catalog.invalidateAndRefresh();
}

void StoreComposerAgentCatalog::markEnablePending(const QString &packId)
{
    _catalog.markEnablePending(packId);
}

core::Future<bool> StoreComposerAgentCatalog::refreshPack(const QString &packId)
{
    // A failed refresh and a refresh that returned false both become false; the exception is not
    // passed on.
    return _catalog.refreshPack(packId).then(
        nullptr, [](const core::Expected<bool, core::QentAppException> &r) { return r && r.value(); });
}

core::Future<store::StoreResult> StoreComposerAgentCatalog::enablePack(const QString &packId)
{
    return _service.enablePack(packId);
}

} // namespace osvara::app
