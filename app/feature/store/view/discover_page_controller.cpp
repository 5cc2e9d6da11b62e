/*
 * Turns the Discover, catalog and agent states into list models and one state value for QML, and
 * turns the page's actions into navigation. The stateChanged signals it listens to lead to the
 * same rebuild, which remakes cards and home lists only when the catalog inputs differ, then
 * applies category and search. Positions into the home's full item list tie the cards, the
 * ownership flags and the search results together. Opened detail pages are counted, so that
 * closing one can answer the caller who waits for it.
 */
#include "feature/store/view/discover_page_controller.h"

#include "core/routes/route_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

// A list shorter than count comes back whole, so callers need no size check.
QList<StoreItem> firstOf(const QList<StoreItem> &items, int count)
{
    return items.mid(0, count);
}

// Pushes and closings are both tested with this, so a closing browse page leaves the detail depth
// alone.
bool isDetailRoute(const QString &routeName)
{
    return routeName == core::routes::serviceDetail || routeName == core::routes::creatorPromptDetail;
}

// Costs the same for lists of any length. Equal entries in separate buffers count as different,
// which only costs an extra rebuild. The copies kept in _built hold their buffers alive, so a new
// list cannot turn up at an old address and pass for the same one.
template <typename T> bool sameList(const QList<T> &a, const QList<T> &b)
{
    // Lists that share their data hold the same entries: a shared list is copied before a change.
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

// Two missing storefronts are the same; a missing and a present one differ. Only the hero ids and
// the sections are compared, so another storefront field used for the home has to be added here,
// or its change goes unnoticed.
bool sameStorefront(const std::optional<StorefrontConfig> &a, const std::optional<StorefrontConfig> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->heroPackId() == b->heroPackId() && a->heroSkillId() == b->heroSkillId() &&
                  sameList(a->sections(), b->sections()));
}

// Each page becomes a section with an empty title and no landscape layout.
QList<StoreSectionList::Section> pagesOf(const QList<StoreCardRef> &cards)
{
    QList<StoreSectionList::Section> pages;
    for (const QList<StoreCardRef> &page : pagesOfThree(cards))
        pages.append({QString(), false, page});
    return pages;
}

} // namespace

DiscoverPageController::DiscoverPageController(DiscoverController *discover, QObject *parent)
    : QObject(parent), _discover(discover)
{
    _collectionPages.setPages(true);
    _catalogCollectionPages.setPages(true);
    if (_discover) {
        connect(_discover, &DiscoverController::stateChanged, this, &DiscoverPageController::rebuild);
        // Connected before the signal is forwarded: direct slots run in the order of connection,
        // so the depth already counts the new page when the shell hears of it.
        connect(_discover, &DiscoverController::pushRequested, this, [this](const QString &routeName) {
            if (isDetailRoute(routeName))
                ++_detailDepth;
        });
        connect(_discover, &DiscoverController::pushRequested, this, &DiscoverPageController::pushRequested);
        // Either catalog may be null; the page then rebuilds on the remaining signals.
        if (auto *catalog = _discover->services().serviceCatalog)
            connect(catalog, &ServiceCatalogController::stateChanged, this, &DiscoverPageController::rebuild);
        if (auto *agents = _discover->services().catalog)
            connect(agents, &MiniAppCatalogController::stateChanged, this, &DiscoverPageController::rebuild);
    }
    // Fills the models before any signal arrives. Without a Discover controller it returns at once
    // and the state keeps its defaults, loading included.
    rebuild();
}

StoreCard DiscoverPageController::cardOf(const StoreItem &item, StoreCard::Style style, int rank) const
{
    // Only agents can be installing; for a skill the pending list is not asked.
    const bool installing =
        !item.isSkill() && _discover && _discover->agentCatalogState().isEnablePending(item.id());
    return StoreCard::of(item, style, installing, rank);
}

// The id set and the pending ids are compared by value, the lists by shared data. Pending ids
// belong here because a card carries its installing mark from the moment it is made: leave them
// out and the mark goes stale.
bool DiscoverPageController::CatalogInputs::sameAs(const CatalogInputs &other) const
{
    return storefrontLoaded == other.storefrontLoaded && sameList(packs, other.packs) &&
           sameList(categories, other.categories) && sameStorefront(storefront, other.storefront) &&
           sameList(skills, other.skills) && ownedSkillIds == other.ownedSkillIds &&
           sameList(trending, other.trending) && sameList(topFree, other.topFree) &&
           sameList(topPaid, other.topPaid) && pendingEnablePackIds == other.pendingEnablePackIds;
}

// Called only from rebuild(), which has checked _discover. Cards and flags are filled side by side
// in the order of _home.all, and the rest of rebuild() indexes them by that order.
void DiscoverPageController::rebuildCatalog(CatalogInputs inputs)
{
    _home = DiscoverHome::build({inputs.packs, inputs.skills, inputs.ownedSkillIds, inputs.trending,
                                 inputs.topFree, inputs.topPaid, inputs.storefront});

    // The home lists agents first, then skills, each in its list's order.
    _filterCards.clear();
    _filterCards.reserve(_home.all.size());
    _packInCollection.clear();
    _packInCollection.reserve(inputs.packs.size());
    for (qsizetype i = 0; i < inputs.packs.size(); ++i) {
        const bool inCollection = isInCollection(inputs.packs.at(i));
        _packInCollection.append(inCollection);
        _filterCards.append(std::make_shared<const StoreCard>(cardOf(
            _home.all.at(i), inCollection ? StoreCard::Style::collection : StoreCard::Style::catalogTool)));
    }
    _skillOwned.clear();
    _skillOwned.reserve(inputs.skills.size());
    for (qsizetype i = 0; i < inputs.skills.size(); ++i) {
        // Skills start behind the agents: with 3 agents, skill 0 is item 3 of _home.all.
        const StoreItem &item = _home.all.at(inputs.packs.size() + i);
        const bool owned = inputs.ownedSkillIds.contains(item.id());
        _skillOwned.append(owned);
        _filterCards.append(std::make_shared<const StoreCard>(
            owned ? StoreCard::ownedSkill(item) : cardOf(item, StoreCard::Style::prompt)));
    }

    // Entries are stored unselected; rebuild() marks the selected one on a copy, so a category
    // change needs no new rail.
    _rail.clear();
    for (const QString &key : _discover->categories())
        _rail.append({key, _discover->categoryLabel(key), false});

    // Cleared first, so that a catalog without a hero does not keep the previous card.
    _heroCard.reset();
    if (_home.hero)
        _heroCard = cardOf(*_home.hero, StoreCard::Style::store);
    // Must stay last: the move empties inputs, which the loops above still read.
    _built = std::move(inputs);
}

// Runs in two parts: what depends on the catalog alone is remade only when that changed, while
// search, category and chart choice are applied on each run.
void DiscoverPageController::rebuild()
{
    // The pointer turns null when the Discover controller is destroyed; the models then keep their
    // last content.
    if (!_discover || _holdRebuild)
        return;
    const DiscoverState &page = _discover->state();
    const ServiceCatalogUiState &catalog = _discover->catalogState();

    // Filled by position, so the order must follow the fields of CatalogInputs. Skills, trending,
    // top free and top paid share one type: a swap would still compile.
    CatalogInputs inputs{catalog.packs,
                         catalog.availableCategories,
                         catalog.storefront,
                         page.skills,
                         page.ownedSkillIds,
                         page.trending,
                         page.topFree,
                         page.topPaid,
                         _discover->agentCatalogState().pendingEnablePackIds,
                         page.storefrontLoaded};
    const bool catalogChanged = !_built || !_built->sameAs(inputs);
    if (catalogChanged)
        rebuildCatalog(std::move(inputs));

    DiscoverUiState next;
    next.loading = !page.storefrontLoaded;
    next.errorText = page.loadFailed ? DiscoverController::loadFailedText : QString();
    next.searchQuery = page.searchQuery;
    next.filtering = !catalog.searchQuery.trimmed().isEmpty() ||
                     catalog.selectedCategoryKey != ServiceCatalogUiState::allCategories;

    // The filtered side: agents and skills that pass the category and the search text, as
    // positions into the cards made for this catalog.
    LastSearch search{catalog.selectedCategoryKey,
                      catalog.searchQuery.trimmed().toLower(),
                      page.searchQuery.trimmed().toLower(),
                      page.skillsLoaded,
                      {},
                      {}};
    // From "ca" to "cat" the earlier results are enough; from "cat" back to "ca" they are not, and
    // the whole list is searched. An empty earlier text gives no narrowing either.
    const auto narrows = [](const QString &previous, const QString &now) {
        return !previous.isEmpty() && now.contains(previous);
    };
    // Earlier results are positions into the lists of one catalog, so they mean nothing once it
    // changed. rebuildCatalog() does not clear _lastSearch; this test keeps the old positions out.
    const bool sameScope = !catalogChanged && _lastSearch && _lastSearch->category == search.category;
    const bool packsNarrow = sameScope && narrows(_lastSearch->packNeedle, search.packNeedle);
    // A search made before the skills were loaded holds an empty result. Narrowing from it would
    // hide every skill after loading, hence the comparison of skillsLoaded.
    const bool skillsNarrow = sameScope && _lastSearch->skillsLoaded == search.skillsLoaded &&
                              narrows(_lastSearch->skillNeedle, search.skillNeedle);
    // The pointers reach into _lastSearch, so it may be replaced only after both lookups.
    search.packs = catalog.visiblePackPositions(search.category, packsNarrow ? &_lastSearch->packs : nullptr);
    if (search.skillsLoaded)
        search.skills =
            _discover->visiblePromptPositions(search.category, skillsNarrow ? &_lastSearch->skills : nullptr);
    _lastSearch = std::move(search);
    const QList<qsizetype> &packsShown = _lastSearch->packs;
    const QList<qsizetype> &skillsShown = _lastSearch->skills;
    const qsizetype skillBase = _packInCollection.size();
    QList<qsizetype> collectionShown;
    QList<StoreCardRef> toolCards;
    for (const qsizetype at : packsShown) {
        if (_packInCollection.at(at))
            collectionShown.append(at);
        else
            toolCards.append(_filterCards.at(at));
    }
    QList<StoreCardRef> otherSkills;
    // Collection positions count through _home.all, so skills are shifted by the number of agents:
    // with 3 agents, owned skill 1 is noted as 4.
    for (const qsizetype at : skillsShown) {
        if (_skillOwned.at(at))
            collectionShown.append(skillBase + at);
        else
            otherSkills.append(_filterCards.at(skillBase + at));
    }
    // Warning and error differ only in their last condition, and each is the opposite of the
    // other: after a failed load exactly one of them is set.
    next.showsWarning =
        !next.loading && !next.errorText.isEmpty() && (!catalog.packs.isEmpty() || !otherSkills.isEmpty());
    next.showsError =
        !next.loading && !next.errorText.isEmpty() && catalog.packs.isEmpty() && otherSkills.isEmpty();
    next.hasCatalogCollection = !collectionShown.isEmpty();
    // The collection's pages are made again only when its entries changed.
    if (catalogChanged || collectionShown != _shownCatalogCollection) {
        // A changed catalog remakes the cards even when the positions are equal, since the same
        // position may now stand for another item.
        QList<StoreCardRef> collectionCards;
        collectionCards.reserve(collectionShown.size());
        for (const qsizetype at : std::as_const(collectionShown))
            collectionCards.append(_filterCards.at(at));
        _catalogCollection.setCards(collectionCards);
        _catalogCollectionPages.setSections(pagesOf(collectionCards));
        _shownCatalogCollection = collectionShown;
    }
    // After every second agent the next skill; the skills left over follow the last agent.
    QList<StoreCardRef> entries;
    entries.reserve(toolCards.size() + otherSkills.size());
    qsizetype skillAt = 0;
    for (qsizetype i = 0; i < toolCards.size(); ++i) {
        entries.append(toolCards.at(i));
        // Agents A1, A2, A3 with skills S1, S2, S3 give A1, A2, S1, A3, S2, S3. The size check
        // lets agents run on alone once the skills are used up.
        if (i % 2 == 1 && skillAt < otherSkills.size())
            entries.append(otherSkills.at(skillAt++));
    }
    // With no skill left this adds nothing; with no agents it adds all of them.
    entries.append(otherSkills.mid(skillAt));
    _catalog.setCards(entries);

    // The rail.
    QList<DiscoverCategoryList::Category> rail = _rail;
    for (DiscoverCategoryList::Category &category : rail)
        category.selected = category.key == catalog.selectedCategoryKey;
    _categories.setCategories(rail);

    // The home.
    next.homeEmpty = _home.isEmpty();
    next.hasHero = _heroCard.has_value();
    // The card exists only if _home.hero does, as rebuildCatalog() sets both together, so the hero
    // can be read below without a check.
    if (_heroCard) {
        next.hero = *_heroCard;
        next.heroLabel = u"FEATURED · "_s + _home.hero->kindBadge();
    }
    next.hasCollection = !_home.collectionAgents.isEmpty() || !_home.ownedSkills.isEmpty();
    // Ranks count from 1; rank 0 marks a card without one.
    const auto cards = [this](const QList<StoreItem> &items, bool ranked) {
        QList<StoreCardRef> out;
        for (qsizetype i = 0; i < items.size(); ++i)
            out.append(std::make_shared<const StoreCard>(
                cardOf(items.at(i), StoreCard::Style::store, ranked ? int(i) + 1 : 0)));
        return out;
    };
    // These lists do not depend on search or category, so typing leaves them untouched.
    if (catalogChanged) {
        QList<StoreCardRef> collection;
        for (const ServicePack &pack : _home.collectionAgents)
            collection.append(std::make_shared<const StoreCard>(
                cardOf(StoreItem::tool(pack), StoreCard::Style::collection)));
        for (const core::JsonObject &skill : _home.ownedSkills)
            collection.append(
                std::make_shared<const StoreCard>(StoreCard::ownedSkill(StoreItem::skill(skill))));
        _collection.setCards(collection);
        _collectionPages.setSections(pagesOf(collection));
        _explore.setCards(cards(firstOf(_home.explore, rowsPerSection), false));
        _trending.setCards(cards(firstOf(_home.trending, rowsPerSection), false));
    }

    next.hasTopFree = !_home.topFree.isEmpty();
    next.hasTopPaid = !_home.topPaid.isEmpty();
    next.hasTopCharts = next.hasTopFree || next.hasTopPaid;
    // The user's choice decides only when both charts have items. With paid items alone the paid
    // chart shows whatever was chosen, and with free items alone the free one.
    next.topChartsPaid = next.hasTopPaid && (!next.hasTopFree || _paidSelected);
    // Outside the catalog check, because selectTopChart() switches the chart without a catalog
    // change.
    _topChart.setCards(
        cards(firstOf(next.topChartsPaid ? _home.topPaid : _home.topFree, rowsPerSection), true));

    if (catalogChanged) {
        QList<StoreSectionList::Section> sections;
        for (const DiscoverHomeSection &section : _home.sections) {
            const bool landscape = section.layout == u"landscape"_s;
            // Landscape sections keep all items, others are cut to rowsPerSection: of 9 items, 9
            // or 6 are shown.
            sections.append(
                {section.title, landscape,
                 cards(landscape ? section.items : firstOf(section.items, rowsPerSection), false)});
        }
        _sections.setSections(sections);
    }

    // Covers the state value only; the models above have been updated by now, whether or not it
    // changed.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

// Looks in the home as last built, so a key whose item has since left the catalog gives nothing.
std::optional<StoreItem> DiscoverPageController::itemOf(const QString &key) const
{
    const auto items = _home.itemsOf({key});
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

void DiscoverPageController::start()
{
    if (_discover)
        _discover->start();
}

void DiscoverPageController::retry()
{
    if (_discover)
        _discover->retry();
}

void DiscoverPageController::setSearchQuery(const QString &text)
{
    if (!_discover)
        return;
    // The Discover state and the catalog state each change; the page is built once from both.
    _holdRebuild = true;
    _discover->setSearchQuery(text);
    _holdRebuild = false;
    // Needed because the signals during the hold were dropped; without it the page would keep the
    // old search.
    rebuild();
}

void DiscoverPageController::setCategory(const QString &key)
{
    if (_discover)
        _discover->setCategory(key);
}

void DiscoverPageController::openCard(const QString &key)
{
    const auto item = itemOf(key);
    if (!item || !_discover)
        return;
    if (item->isSkill())
        _discover->openPrompt(item->id());
    else
        _discover->openDetail(item->id());
}

void DiscoverPageController::activateCard(const QString &key)
{
    const auto item = itemOf(key);
    if (!item || !_discover)
        return;
    // Only a collection agent that is usable in chat goes to Work; other agents and all skills
    // fall through to openCard().
    if (item->pack()) {
        const ServicePack &pack = *item->pack();
        const bool installing = _discover->agentCatalogState().isEnablePending(pack.id());
        if (isInCollection(pack) && usesAgentInChat(pack, installing)) {
            useAgent(pack);
            return;
        }
    }
    openCard(key);
}

void DiscoverPageController::selectTopChart(bool paid)
{
    // Remembered even while one chart is empty, and applied once both have items.
    _paidSelected = paid;
    rebuild();
}

void DiscoverPageController::useAgent(const ServicePack &pack)
{
    QStringList providerLogos;
    for (const auto &provider : pack.providers())
        providerLogos.append(provider.logoUrl());
    emit useAgentRequested(pack.id(), pack.name(), pack.logoUrl(), providerLogos);
}

void DiscoverPageController::pageClosed(const QString &routeName)
{
    if (!_discover || !isDetailRoute(routeName))
        return;
    // The depth before closing identifies the page. If an awaited page opened at depth 1 and
    // another above it at 2, closing the upper one matches no wait; closing the lower one, at
    // depth 1, does.
    const int depth = _detailDepth;
    _detailDepth = std::max(0, depth - 1);
    const core::Future<core::Done> reloaded = _discover->detailClosed();
    if (!_awaited.isEmpty() && _awaited.last().depth == depth) {
        const core::Promise<bool> closed = _awaited.takeLast().closed;
        // Answered after the reload, so the waiting caller looks up fresh items.
        reloaded.onFinished(this, [closed](const core::Done &) { closed.resolve(true); });
    }
}

core::Future<bool> DiscoverPageController::openItem(const StoreItem &item)
{
    if (!_discover)
        return core::Future<bool>::ready(false);
    // Relies on pushRequested being emitted within the open call, where the constructor's slot
    // raises the depth. An unchanged depth means no detail page was pushed, and the answer is
    // false at once.
    const int before = _detailDepth;
    if (item.isSkill())
        _discover->openPrompt(item.id());
    else
        _discover->openDetail(item.id());
    if (_detailDepth == before)
        return core::Future<bool>::ready(false);
    // The list keeps a copy while the future comes from this one, so copies of a promise must
    // share one result.
    AwaitedOpen awaited{_detailDepth, {}};
    _awaited.append(awaited);
    return awaited.closed.future();
}

StorefrontBrowseController *DiscoverPageController::openBrowse(const QString &title,
                                                               const QList<StoreItem> &items, bool ranked,
                                                               bool showCategories)
{
    StorefrontBrowseController::Config config;
    config.title = title;
    config.items = items;
    config.ranked = ranked;
    config.showCategories = showCategories;
    // The page holds these callbacks and may call them after this controller is gone; the guarded
    // pointer then yields an empty list or false.
    const QPointer<DiscoverPageController> self(this);
    // Reads _home at the time of the call, so the browse page gets the items of the latest rebuild
    // rather than those it was opened with.
    config.refresh = [self](const QStringList &keys) {
        return self ? self->_home.itemsOf(keys) : QList<StoreItem>();
    };
    config.open = [self](const StoreItem &item) {
        return self ? self->openItem(item) : core::Future<bool>::ready(false);
    };
    auto *browse = new StorefrontBrowseController(std::move(config), this);
    emit pagePushRequested(browsePageSource, {{u"controller"_s, QVariant::fromValue(browse)}});
    return browse;
}

YourCollectionController *DiscoverPageController::openCollection()
{
    YourCollectionController::Config config;
    // Agents and skills are handed over as they stand now; later rebuilds do not touch this
    // config.
    config.agents = _home.collectionAgents;
    config.skills = _home.ownedSkills;
    config.catalog = _discover ? _discover->services().serviceCatalog : nullptr;
    const QPointer<DiscoverPageController> self(this);
    config.use = [self](const ServicePack &pack) {
        if (self)
            self->useAgent(pack);
    };
    config.openAgent = [self](const QString &id) {
        if (self && self->_discover)
            self->_discover->openDetail(id);
    };
    config.openSkill = [self](const QString &id) {
        if (self && self->_discover)
            self->_discover->openPrompt(id);
    };
    auto *collection = new YourCollectionController(std::move(config), this);
    emit pagePushRequested(collectionPageSource, {{u"controller"_s, QVariant::fromValue(collection)}});
    return collection;
}

void DiscoverPageController::seeAll(const QString &list)
{
    // Passes the full lists, not the six rows on the page. The charts follow the one now shown,
    // and an unknown name does nothing.
    if (list == u"explore"_s)
        openBrowse(u"Explore"_s, _home.all);
    else if (list == u"trending"_s)
        openBrowse(u"Trending"_s, _home.trending);
    else if (list == u"topCharts"_s && _state.topChartsPaid)
        openBrowse(u"Top Paid"_s, _home.topPaid, true);
    else if (list == u"topCharts"_s)
        openBrowse(u"Top Free"_s, _home.topFree, true);
}

void DiscoverPageController::seeAllSection(int index)
{
    // The index comes from the view and may be older than the latest rebuild, so one outside the
    // current sections is ignored.
    if (index < 0 || index >= _home.sections.size())
        return;
    const DiscoverHomeSection &section = _home.sections.at(index);
    openBrowse(section.title, section.items);
}

void DiscoverPageController::openQuickLink(const QString &name)
{
    // Unlike seeAll(), the chart link ignores the user's choice: it opens the free chart if that
    // has items, else the paid one.
    if (name == u"Trending"_s)
        openBrowse(u"Trending"_s, _home.trending);
    else if (name == u"Top charts"_s && !_home.topFree.isEmpty())
        openBrowse(u"Top Free"_s, _home.topFree, true);
    else if (name == u"Top charts"_s)
        openBrowse(u"Top Paid"_s, _home.topPaid, true);
    else if (name == u"Categories"_s)
        openBrowse(u"Browse by category"_s, _home.all, false, true);
    else if (name == u"All items"_s)
        openBrowse(u"All Skills and AI tools"_s, _home.all);
}

void DiscoverPageController::viewAllCollection()
{
    openCollection();
}

} // namespace osvara::store
