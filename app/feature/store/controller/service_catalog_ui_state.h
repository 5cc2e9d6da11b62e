#pragma once
// ServiceCatalogUiState: what the store's views read about the catalog: the packs and categories
// mirrored from the app-wide catalog, whether to show loading, an error or a warning, and the
// category and search text the user chose; it answers which packs are visible.
#include "feature/store/model/service_catalog_category.h"
#include "feature/store/model/service_pack.h"
#include "feature/store/model/storefront_config.h"

#include <QList>
#include <optional>

namespace osvara::store {

struct ServiceCatalogUiState {
    static inline const QString allCategories = QStringLiteral("all");

    // The catalog is refreshing and holds no packs.
    bool isLoading = false;
    // The catalog's error text when there are no packs to show.
    std::optional<QString> errorMessage;
    // The catalog's error text when packs are shown anyway.
    std::optional<QString> warningMessage;
    QList<ServicePack> packs;
    QList<ServiceCatalogCategory> availableCategories;
    std::optional<StorefrontConfig> storefront;
    QString selectedCategoryKey = allCategories;
    // As typed.
    QString searchQuery;

    // "all", then the category keys trimmed and lower-cased, each once, sorted code unit by code unit.
    QStringList categories() const;
    QList<ServicePack> visiblePacks() const { return visiblePacksForCategory(selectedCategoryKey); }
    // The packs of the category ("all": every one) whose name, creator, description, tagline,
    // category, providers, capabilities, discovery words or example prompts contain the trimmed,
    // lower-cased search text, in the order of packs.
    QList<ServicePack> visiblePacksForCategory(const QString &categoryKey) const;
    // The same packs as their positions in packs; with `among`, only those positions are tested.
    QList<qsizetype> visiblePackPositions(const QString &categoryKey,
                                          const QList<qsizetype> *among = nullptr) const;
};

} // namespace osvara::store
