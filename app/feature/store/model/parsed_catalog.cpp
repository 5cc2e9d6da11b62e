/*
 * Turns a catalog object into records: packs are read, filtered and then sorted, before the
 * categories and the storefront are added. A pack that fails to read ends the whole read, while an
 * unreadable category is just skipped.
 */
#include "feature/store/model/parsed_catalog.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace osvara::store {

void ParsedCatalog::sortByName(QList<ServicePack> &packs)
{
    // Lowered once up front, since lowering inside the comparison would repeat the work for every
    // compare.
    std::vector<QString> lowered;
    lowered.reserve(packs.size());
    for (const ServicePack &pack : packs)
        lowered.push_back(pack.name().toLower());
    std::vector<qsizetype> order(packs.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices, so names and packs stay aligned. Being stable, it keeps equal names in
    // arrival order: "beta", "Alpha", "alpha" gives 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return lowered[a] < lowered[b]; });
    QList<ServicePack> sorted;
    sorted.reserve(packs.size());
    // Each index occurs once, so no pack is moved from twice.
    for (const qsizetype i : order)
        sorted.append(std::move(packs[i]));
    packs = std::move(sorted);
}

ParseResult<ParsedCatalog> ParsedCatalog::fromJson(const JsonObject &json)
{
    ParsedCatalog c;
    for (const JsonObject &entry : json::objects(json.value(u"catalog"_s))) {
        auto pack = ServicePack::fromCatalogJson(entry);
        if (!pack)
            return core::formatError(pack.error().message);
        // Checked after the read, so a malformed entry fails the catalog even when its id is
        // blank.
        if (!pack.value().id().trimmed().isEmpty())
            c._packs.append(std::move(pack.value()));
    }
    sortByName(c._packs);
    for (const JsonObject &element : json::objects(json.value(u"categories"_s))) {
        if (auto category = ServiceCatalogCategory::fromJson(element))
            c._categories.append(std::move(*category));
    }
    if (const JsonValue storefront = json.value(u"storefront"_s); storefront.isMap())
        c._storefront = StorefrontConfig::fromJson(storefront.toMap());
    return c;
}

ParseResult<ParsedCatalog> ParsedCatalog::fromResponse(const JsonObject &reply)
{
    return fromJson(json::payload(reply));
}

} // namespace osvara::store
