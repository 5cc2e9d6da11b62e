#include "feature/store/view/discover_page_controller.h"

#include "core/routes/route_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

QList<StoreItem> firstOf(const QList<StoreItem> &items, int count)
{
    return items.mid(0, count);
}

} // namespace

DiscoverPageController::DiscoverPageController(DiscoverController *discover, QObject *parent)
    : QObject(parent), _discover(discover)
{
    if (_discover) {
        connect(_discover, &DiscoverController::stateChanged, this, &DiscoverPageController::rebuild);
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
        (page.ownedSkillIds.contains(item.id()) ? ownedCards : otherSkills)
            .append(cardOf(item, StoreCard::Style::prompt));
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
        collection.append(cardOf(StoreItem::skill(skill), StoreCard::Style::prompt));
    next.hasCollection = !collection.isEmpty();
    _collection.setCards(collection);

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
            QStringList providerLogos;
            for (const auto &provider : pack.providers())
                providerLogos.append(provider.logoUrl());
            emit useAgentRequested(pack.id(), pack.name(), pack.logoUrl(), providerLogos);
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

void DiscoverPageController::pageClosed(const QString &routeName)
{
    if (_discover &&
        (routeName == core::routes::serviceDetail || routeName == core::routes::creatorPromptDetail))
        _discover->detailClosed();
}

} // namespace osvara::store
