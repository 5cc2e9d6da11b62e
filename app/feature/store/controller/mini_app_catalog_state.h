#pragma once
// MiniAppCatalogState: the signed-in user's agent catalog as every reader sees it; an immutable
// value that the catalog controller replaces on every change.
#include "feature/store/model/service_catalog_category.h"
#include "feature/store/model/service_pack.h"
#include "feature/store/model/storefront_config.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

namespace osvara::store {

struct MiniAppCatalogState {
    // Sorted by name ignoring case.
    QList<ServicePack> packs;
    // In the server's order.
    QList<ServiceCatalogCategory> categories;
    std::optional<StorefrontConfig> storefront;
    bool isRefreshing = false;
    // packs comes from a successful refresh (or a fresh Discover payload) since the last invalidation.
    bool isFresh = false;
    // packs was filled from the local cache (or a cached Discover payload).
    bool hydratedFromCache = false;
    // Ids of packs whose enable operation still runs, in the order they were added, each once.
    QStringList pendingEnablePackIds;
    std::optional<QDateTime> lastSuccessfulRefresh;
    std::optional<QString> errorMessage;

    bool isEnablePending(const QString &packId) const { return pendingEnablePackIds.contains(packId); }
};

} // namespace osvara::store
