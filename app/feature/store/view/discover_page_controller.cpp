#include "feature/store/view/discover_page_controller.h"

#include "core/routes/route_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

QList<StoreItem> firstOf(const QList<StoreItem> &items, int count)
{
    return items.mid(0, count);
}

bool isDetailRoute(const QString &routeName)
{
    return routeName == core::routes::serviceDetail || routeName == core::routes::creatorPromptDetail;
}

QList<StoreSectionList::Section> pagesOf(const QList<StoreCard> &cards)
{
    QList<StoreSectionList::Section> pages;
    for (const QList<StoreCard> &page : pagesOfThree(cards))
        pages.append({QString(), false, page});
    return pages;
}

} // namespace

DiscoverPageController::DiscoverPageController(DiscoverController *discover, QObject *parent)
    : QObject(parent), _discover(discover)
{
    if (_discover) {
        connect(_discover, &DiscoverController::stateChanged, this, &DiscoverPageController::rebuild);
        connect(_discover, &DiscoverController::pushRequested, this, [this](const QString &routeName) {
            if (isDetailRoute(routeName))
                ++_detailDepth;
        });
        connect(_discover, &DiscoverController::pushRequested, this, &DiscoverPageController::pushRequested);
        if (auto *catalog = _discover->services().serviceCatalog)
            connect(catalog, &ServiceCatalogController::stateChanged, this, &DiscoverPageController::rebuild);
        if (auto *agents = _discover->services().catalog)
            connect(agents, &MiniAppCatalogController::stateChanged, this, &DiscoverPageController::rebuild);
    }
    rebuild();
}

StoreCard DiscoverPageController::cardOf(const StoreItem &item, StoreCard::Style style, int rank) const
{
    const bool installing =
        !item.isSkill() && _discover && _discover->agentCatalogState().isEnablePending(item.id());
    return StoreCard::of(item, style, installing, rank);
}

void DiscoverPageController::rebuild()
{
    if (!_discover)
        return;
    const DiscoverState &page = _discover->state();
    const ServiceCatalogUiState &catalog = _discover->catalogState();

    _home = DiscoverHome::build({catalog.packs, page.skills, page.ownedSkillIds, page.trending, page.topFree,
                                 page.topPaid, catalog.storefront});

    DiscoverUiState next;
    next.loading = !page.storefrontLoaded;
    next.errorText = page.loadFailed ? DiscoverController::loadFailedText : QString();
    next.searchQuery = page.searchQuery;
    next.filtering = !catalog.searchQuery.trimmed().isEmpty() ||
                     catalog.selectedCategoryKey != ServiceCatalogUiState::allCategories;

    // The filtered side: agents and skills that pass the category and the search text.
    const QList<ServicePack> visiblePacks = catalog.visiblePacks();
    const QList<core::JsonObject> visibleSkills = page.skillsLoaded
                                                      ? _discover->visiblePrompts(catalog.selectedCategoryKey)
                                                      : QList<core::JsonObject>();
    QList<StoreCard> ownedCards;
    QList<StoreCard> otherSkills;
    for (const core::JsonObject &skill : visibleSkills) {
        const StoreItem item = StoreItem::skill(skill);
        if (page.ownedSkillIds.contains(item.id()))
            ownedCards.append(StoreCard::ownedSkill(item));
        else
            otherSkills.append(cardOf(item, StoreCard::Style::prompt));
    }
    QList<StoreCard> collectionCards;
    QList<StoreCard> toolCards;
    for (const ServicePack &pack : visiblePacks) {
        if (isInCollection(pack))
            collectionCards.append(cardOf(StoreItem::tool(pack), StoreCard::Style::collection));
        else
            toolCards.append(cardOf(StoreItem::tool(pack), StoreCard::Style::catalogTool));
    }
    next.showsWarning =
        !next.loading && !next.errorText.isEmpty() && (!catalog.packs.isEmpty() || !otherSkills.isEmpty());
    next.showsError =
        !next.loading && !next.errorText.isEmpty() && catalog.packs.isEmpty() && otherSkills.isEmpty();
    next.hasCatalogCollection = !collectionCards.isEmpty() || !ownedCards.isEmpty();
    _catalogCollection.setCards(collectionCards + ownedCards);
    _catalogCollectionPages.setSections(pagesOf(collectionCards + ownedCards));
    // After every second agent the next skill; the skills left over follow the last agent.
    QList<StoreCard> entries;
    qsizetype skillAt = 0;
    for (qsizetype i = 0; i < toolCards.size(); ++i) {
        entries.append(toolCards.at(i));
        if (i % 2 == 1 && skillAt < otherSkills.size())
            entries.append(otherSkills.at(skillAt++));
    }
    entries.append(otherSkills.mid(skillAt));
    _catalog.setCards(entries);

    // The rail.
    QList<DiscoverCategoryList::Category> rail;
    for (const QString &key : _discover->categories())
        rail.append({key, _discover->categoryLabel(key), key == catalog.selectedCategoryKey});
    _categories.setCategories(rail);

    // The home.
    next.homeEmpty = _home.isEmpty();
    next.hasHero = _home.hero.has_value();
    if (_home.hero) {
        next.hero = cardOf(*_home.hero, StoreCard::Style::store);
        next.heroLabel = u"FEATURED · "_s + _home.hero->kindBadge();
    }
    QList<StoreCard> collection;
    for (const ServicePack &pack : _home.collectionAgents)
        collection.append(cardOf(StoreItem::tool(pack), StoreCard::Style::collection));
    for (const core::JsonObject &skill : _home.ownedSkills)
        collection.append(StoreCard::ownedSkill(StoreItem::skill(skill)));
    next.hasCollection = !collection.isEmpty();
    _collection.setCards(collection);
    _collectionPages.setSections(pagesOf(collection));

    const auto cards = [this](const QList<StoreItem> &items, bool ranked) {
        QList<StoreCard> out;
        for (qsizetype i = 0; i < items.size(); ++i)
            out.append(cardOf(items.at(i), StoreCard::Style::store, ranked ? int(i) + 1 : 0));
        return out;
    };
    _explore.setCards(cards(firstOf(_home.explore, rowsPerSection), false));
    _trending.setCards(cards(firstOf(_home.trending, rowsPerSection), false));

    next.hasTopFree = !_home.topFree.isEmpty();
    next.hasTopPaid = !_home.topPaid.isEmpty();
    next.hasTopCharts = next.hasTopFree || next.hasTopPaid;
    next.topChartsPaid = next.hasTopPaid && (!next.hasTopFree || _paidSelected);
    _topChart.setCards(
        cards(firstOf(next.topChartsPaid ? _home.topPaid : _home.topFree, rowsPerSection), true));

    QList<StoreSectionList::Section> sections;
    for (const DiscoverHomeSection &section : _home.sections) {
        const bool landscape = section.layout == u"landscape"_s;
        sections.append({section.title, landscape,
                         cards(landscape ? section.items : firstOf(section.items, rowsPerSection), false)});
    }
    _sections.setSections(sections);

    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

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
    if (_discover)
        _discover->setSearchQuery(text);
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
    const int depth = _detailDepth;
    _detailDepth = std::max(0, depth - 1);
    const core::Future<core::Done> reloaded = _discover->detailClosed();
    if (!_awaited.isEmpty() && _awaited.last().depth == depth) {
        const core::Promise<bool> closed = _awaited.takeLast().closed;
        reloaded.onFinished(this, [closed](const core::Done &) { closed.resolve(true); });
    }
}

core::Future<bool> DiscoverPageController::openItem(const StoreItem &item)
{
    if (!_discover)
        return core::Future<bool>::ready(false);
    const int before = _detailDepth;
    if (item.isSkill())
        _discover->openPrompt(item.id());
    else
        _discover->openDetail(item.id());
    if (_detailDepth == before)
        return core::Future<bool>::ready(false);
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
    const QPointer<DiscoverPageController> self(this);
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
    if (index < 0 || index >= _home.sections.size())
        return;
    const DiscoverHomeSection &section = _home.sections.at(index);
    openBrowse(section.title, section.items);
}

void DiscoverPageController::openQuickLink(const QString &name)
{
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
