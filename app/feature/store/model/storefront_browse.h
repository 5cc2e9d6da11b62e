#pragma once
// StorefrontBrowse: what a browse page shows of its items: the items that pass the kind, the
// category and the search text, the category chips of the whole list, and whether rows carry
// ranks. Pure functions over store items.
#include "feature/store/model/store_item.h"

#include <QStringList>

namespace osvara::store {

struct StorefrontBrowseFilter {
    static inline const QString all = QStringLiteral("All");
    static inline const QString skills = QStringLiteral("Skills");
    static inline const QString tools = QStringLiteral("AI tools");

    // As typed; trimmed only for matching, so that spaces still hide the ranks.
    QString query;
    // "All", "Skills" or "AI tools".
    QString kind = all;
    // "All" or a lower-cased category.
    QString category = all;
};

// The items that pass all three tests, in their order.
QList<StoreItem> browseShown(const QList<StoreItem> &items, const StorefrontBrowseFilter &filter);
// "All", then the distinct non-empty lower-cased categories of every item, in text order.
QStringList browseCategories(const QList<StoreItem> &items);
// "All" for "All"; otherwise the category with its first character upper-cased.
QString browseCategoryLabel(const QString &category);
// A ranked page numbers its rows only with no query text at all and the kind "All".
bool browseShowsRanks(bool ranked, const StorefrontBrowseFilter &filter);
// Entries cut into pages of three, in order: page n holds entries 3n, 3n+1 and 3n+2.
template <typename T> QList<QList<T>> pagesOfThree(const QList<T> &entries)
{
    QList<QList<T>> pages;
    for (qsizetype i = 0; i < entries.size(); i += 3)
        pages.append(entries.mid(i, 3));
    return pages;
}

} // namespace osvara::store
