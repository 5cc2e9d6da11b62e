#include "feature/store/model/storefront_browse.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {

QList<StoreItem> browseShown(const QList<StoreItem> &items, const StorefrontBrowseFilter &filter)
{
    const QString query = filter.query.trimmed().toLower();
    QList<StoreItem> shown;
    for (const StoreItem &item : items) {
        if (filter.kind == StorefrontBrowseFilter::skills && !item.isSkill())
            continue;
        if (filter.kind == StorefrontBrowseFilter::tools && item.isSkill())
            continue;
        if (filter.category != StorefrontBrowseFilter::all && item.category().toLower() != filter.category)
            continue;
        if (!query.isEmpty()) {
            const QString text =
                item.title() + u' ' + item.summary() + u' ' + item.creator() + u' ' + item.category();
            if (!text.toLower().contains(query))
                continue;
        }
        shown.append(item);
    }
    return shown;
}

QStringList browseCategories(const QList<StoreItem> &items)
{
    QStringList categories;
    for (const StoreItem &item : items) {
        const QString category = item.category().toLower();
        if (!category.isEmpty() && !categories.contains(category))
            categories.append(category);
    }
    std::sort(categories.begin(), categories.end());
    categories.prepend(StorefrontBrowseFilter::all);
    return categories;
}

QString browseCategoryLabel(const QString &category)
{
    if (category == StorefrontBrowseFilter::all || category.isEmpty())
        return category;
    return category.left(1).toUpper() + category.mid(1);
}

bool browseShowsRanks(bool ranked, const StorefrontBrowseFilter &filter)
{
    return ranked && filter.query.isEmpty() && filter.kind == StorefrontBrowseFilter::all;
}

} // namespace osvara::store
