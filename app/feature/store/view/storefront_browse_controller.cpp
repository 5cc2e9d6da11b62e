/*
 * Turns a fixed set of store items and a filter into the rows, chips and texts of a browse page.
 * Each setter changes one part of the filter and calls rebuild, which derives everything afresh
 * and leaves it to the models and a state compare to signal only real differences. Opening an item
 * can replace the item set with a refreshed one, after which the same rebuild runs with the filter
 * kept.
 */
#include "feature/store/view/storefront_browse_controller.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {

StorefrontBrowseController::StorefrontBrowseController(Config config, QObject *parent)
    : QObject(parent), _config(std::move(config))
{
    rebuild();
}

void StorefrontBrowseController::rebuild()
{
    const QList<StoreItem> &items = current();
    const QList<StoreItem> shown = browseShown(items, _filter);
    const bool ranks = browseShowsRanks(_config.ranked, _filter);
    QList<StoreCard> rows;
    rows.reserve(shown.size());
    // Ranks count the shown rows from 1; 0 is passed when the page shows none.
    for (qsizetype i = 0; i < shown.size(); ++i)
        rows.append(StoreCard::of(shown.at(i), StoreCard::Style::store, false, ranks ? int(i) + 1 : 0));
    _rows.setCards(rows);

    QList<DiscoverCategoryList::Category> kinds;
    for (const QString &kind :
         {StorefrontBrowseFilter::all, StorefrontBrowseFilter::skills, StorefrontBrowseFilter::tools})
        kinds.append({kind, kind, kind == _filter.kind});
    _kinds.setCategories(kinds);

    QList<DiscoverCategoryList::Category> chips;
    if (_config.showCategories) {
        // Categories come from all items, not the filtered ones, so choosing one chip does not
        // make the others vanish.
        for (const QString &category : browseCategories(items))
            chips.append({category, browseCategoryLabel(category), category == _filter.category});
    }
    _categories.setCategories(chips);

    StorefrontBrowseUiState next;
    next.title = _config.title;
    next.searchHint = u"Search "_s + _config.title;
    next.query = _filter.query;
    next.showsCategories = _config.showCategories;
    // The models are already up to date here, so this early return skips only the state signal.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void StorefrontBrowseController::setQuery(const QString &text)
{
    _filter.query = text;
    rebuild();
}

// An unknown kind is ignored and the filter stays as it was.
void StorefrontBrowseController::setKind(const QString &kind)
{
    if (kind != StorefrontBrowseFilter::all && kind != StorefrontBrowseFilter::skills &&
        kind != StorefrontBrowseFilter::tools)
        return;
    _filter.kind = kind;
    rebuild();
}

void StorefrontBrowseController::setCategory(const QString &category)
{
    // An empty category means no restriction.
    _filter.category = category.isEmpty() ? StorefrontBrowseFilter::all : category;
    rebuild();
}

void StorefrontBrowseController::open(const QString &key)
{
    openItem(key);
}

core::Future<core::Done> StorefrontBrowseController::openItem(const QString &key)
{
    const QList<StoreItem> &items = current();
    const auto at =
        std::find_if(items.begin(), items.end(), [&](const StoreItem &i) { return i.key() == key; });
    // An unknown key or an absent callback gives a finished future, so a waiting caller is not
    // left hanging.
    if (at == items.end() || !_config.open)
        return core::Future<core::Done>::ready({});
    return _config.open(*at).then(this, [this](bool opened) {
        // A failed open leaves the page as it was.
        if (!opened || !_config.refresh)
            return;
        // Asks with the keys of the original items, not the last refreshed ones, so an item absent
        // from one refresh can return in a later one.
        _refreshed = _config.refresh(keysOf(_config.items));
        rebuild();
    });
}

void StorefrontBrowseController::release()
{
    deleteLater();
}

} // namespace osvara::store
