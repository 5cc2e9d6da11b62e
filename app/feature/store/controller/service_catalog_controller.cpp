/*
 * Mirrors the shared catalog into the store's own view state: each catalog change runs
 * syncCatalog, which copies the lists over and announces the result. The chosen category and
 * search text live here alone, so a sync leaves them as they are. Loading is handed to the
 * catalog, whose state changes bring the packs back by the same path.
 */
#include "feature/store/controller/service_catalog_controller.h"

namespace osvara::store {

ServiceCatalogController::ServiceCatalogController(MiniAppCatalogController *catalog, QObject *parent)
    : QObject(parent), _catalog(catalog)
{
    if (_catalog) {
        _subscription = connect(_catalog, &MiniAppCatalogController::stateChanged, this,
                                &ServiceCatalogController::syncCatalog);
        syncCatalog();
    }
}

ServiceCatalogController::~ServiceCatalogController()
{
    dispose();
}

void ServiceCatalogController::dispose()
{
    if (_subscription)
        disconnect(_subscription);
    _subscription = {};
}

void ServiceCatalogController::syncCatalog()
{
    if (!_catalog)
        return;
    const MiniAppCatalogState &catalog = _catalog->state();
    const bool empty = catalog.packs.isEmpty();
    _state.isLoading = catalog.isRefreshing && empty;
    // The catalog has one error text and it lands in one field: with 0 packs it is the error, with
    // 1 or more it is the warning beside them.
    _state.errorMessage = empty ? catalog.errorMessage : std::nullopt;
    _state.warningMessage = empty ? std::nullopt : catalog.errorMessage;
    _state.packs = catalog.packs;
    _state.availableCategories = catalog.categories;
    _state.storefront = catalog.storefront;
    emit stateChanged();
}

core::Future<core::Done> ServiceCatalogController::loadCatalog()
{
    if (!_catalog)
        return core::Future<core::Done>::ready(core::Done{});
    if (_state.packs.isEmpty()) {
        _state.isLoading = true;
        _state.errorMessage.reset();
        emit stateChanged();
    }
    return _catalog->refresh();
}

void ServiceCatalogController::setCategory(const QString &key)
{
    _state.selectedCategoryKey = key;
    emit stateChanged();
}

void ServiceCatalogController::setSearchQuery(const QString &text)
{
    _state.searchQuery = text;
    emit stateChanged();
}

} // namespace osvara::store
