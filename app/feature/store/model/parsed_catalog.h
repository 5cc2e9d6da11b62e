#pragma once
// A catalog object read into records: the packs sorted by name, the categories and the storefront.
// The catalog reply, the cache and a Discover payload all hold this shape.
#include "feature/store/model/service_catalog_category.h"
#include "feature/store/model/service_pack.h"
#include "feature/store/model/storefront_config.h"

#include <QList>

namespace osvara::store {

class ParsedCatalog {
public:
    // "catalog": the entries read as packs, those whose trimmed id is empty dropped, sorted by name
    // lower-cased code unit by code unit; "categories": those with a key; "storefront" when an
    // object. An entry that fails to read (a price that is not a number) fails the whole catalog.
    static ParseResult<ParsedCatalog> fromJson(const JsonObject &json);

    // The same, over the "data" object of a reply (or the reply itself when "data" is not an object).
    static ParseResult<ParsedCatalog> fromResponse(const JsonObject &reply);

    // Sorts packs by lower-cased name, code unit by code unit.
    static void sortByName(QList<ServicePack> &packs);

    const QList<ServicePack> &packs() const { return _packs; }
    const QList<ServiceCatalogCategory> &categories() const { return _categories; }
    const std::optional<StorefrontConfig> &storefront() const { return _storefront; }

private:
    ParsedCatalog() = default;
    QList<ServicePack> _packs;
    QList<ServiceCatalogCategory> _categories;
    std::optional<StorefrontConfig> _storefront;
};

} // namespace osvara::store
