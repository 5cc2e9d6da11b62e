/*
 * Derives the category keys and the visible packs from the mirrored catalog without changing it;
 * both pack queries share one filter that works on positions.
 */
#include "feature/store/controller/service_catalog_ui_state.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {

QStringList ServiceCatalogUiState::categories() const
{
    QStringList keys;
    QSet<QString> seen;
    for (const ServiceCatalogCategory &category : availableCategories) {
        const QString key = category.key().trimmed().toLower();
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        keys.append(key);
    }
    // Sorting comes before the prepend, so "all" stays first: the keys "zoo" and "art" give "all",
    // "art", "zoo".
    std::sort(keys.begin(), keys.end());
    keys.prepend(allCategories);
    return keys;
}

QList<ServicePack> ServiceCatalogUiState::visiblePacksForCategory(const QString &categoryKey) const
{
    QList<ServicePack> out;
    for (const qsizetype at : visiblePackPositions(categoryKey))
        out.append(packs.at(at));
    return out;
}

QList<qsizetype> ServiceCatalogUiState::visiblePackPositions(const QString &categoryKey,
                                                             const QList<qsizetype> *among) const
{
    const QString needle = searchQuery.trimmed().toLower();
    const QString category = categoryKey.trimmed().toLower();
    QList<qsizetype> out;
    const qsizetype count = among ? among->size() : packs.size();
    for (qsizetype n = 0; n < count; ++n) {
        // With among = [4, 1], i takes 4 and then 1, so the result keeps that order; a position
        // outside packs, such as one from a longer earlier list, is skipped.
        const qsizetype i = among ? among->at(n) : n;
        if (i < 0 || i >= packs.size())
            continue;
        const ServicePack &pack = packs.at(i);
        if (category != allCategories && pack.categoryKey() != category)
            continue;
        // Blank search text trims to an empty needle, which lets the whole category through.
        if (!needle.isEmpty() && !pack.searchTextsContain(needle))
            continue;
        out.append(i);
    }
    return out;
}

} // namespace osvara::store
