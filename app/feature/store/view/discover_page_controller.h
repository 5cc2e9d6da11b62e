#pragma once
// DiscoverPageController: what the Discover page shows, decided in C++ over the Discover state,
// the catalog view state and the agent catalog: the frame's state value (loading, error, warning,
// filtering, hero, top charts) and the lists as models updated by key. It forwards the page's
// actions to the Discover controller and asks the shell to open routes and to use an agent.
#include "feature/store/controller/discover_controller.h"
#include "feature/store/model/discover_home.h"
#include "feature/store/view/store_card_list.h"
#include "feature/store/view/storefront_browse_controller.h"
#include "feature/store/view/your_collection_controller.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

struct DiscoverUiState {
    Q_GADGET
    QML_VALUE_TYPE(discoverUiState)
    Q_PROPERTY(bool loading MEMBER loading FINAL)
    Q_PROPERTY(QString errorText MEMBER errorText FINAL)
    Q_PROPERTY(bool showsError MEMBER showsError FINAL)
    Q_PROPERTY(bool showsWarning MEMBER showsWarning FINAL)
    Q_PROPERTY(bool filtering MEMBER filtering FINAL)
    Q_PROPERTY(bool homeEmpty MEMBER homeEmpty FINAL)
    Q_PROPERTY(bool hasHero MEMBER hasHero FINAL)
    Q_PROPERTY(osvara::store::StoreCard hero MEMBER hero FINAL)
    Q_PROPERTY(QString heroLabel MEMBER heroLabel FINAL)
    Q_PROPERTY(bool hasCollection MEMBER hasCollection FINAL)
    Q_PROPERTY(bool hasTopCharts MEMBER hasTopCharts FINAL)
    Q_PROPERTY(bool topChartsPaid MEMBER topChartsPaid FINAL)
    Q_PROPERTY(bool hasTopFree MEMBER hasTopFree FINAL)
    Q_PROPERTY(bool hasTopPaid MEMBER hasTopPaid FINAL)
    Q_PROPERTY(bool hasCatalogCollection MEMBER hasCatalogCollection FINAL)
    Q_PROPERTY(QString searchQuery MEMBER searchQuery FINAL)
public:
    bool loading = true;
    QString errorText;
    // The error view in place of the content: nothing at all to show.
    bool showsError = false;
    // The warning above content that is shown anyway.
    bool showsWarning = false;
    // A non-blank search or a category other than "all": the filtered catalog instead of the home.
    bool filtering = false;
    bool homeEmpty = true;
    bool hasHero = false;
    StoreCard hero;
    // "FEATURED · AI TOOL" or "FEATURED · SKILL".
    QString heroLabel;
    bool hasCollection = false;
    bool hasTopCharts = false;
    bool topChartsPaid = false;
    bool hasTopFree = false;
    bool hasTopPaid = false;
    bool hasCatalogCollection = false;
    QString searchQuery;

    bool operator==(const DiscoverUiState &) const = default;
};

class DiscoverPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell")
    Q_PROPERTY(osvara::store::DiscoverUiState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::store::DiscoverCategoryList *categories READ categories CONSTANT FINAL)
    Q_PROPERTY(osvara::store::StoreCardList *collection READ collection CONSTANT FINAL)
    Q_PROPERTY(osvara::store::StoreSectionList *collectionPages READ collectionPages CONSTANT FINAL)
    Q_PROPERTY(
        osvara::store::StoreSectionList *catalogCollectionPages READ catalogCollectionPages CONSTANT FINAL)
    Q_PROPERTY(osvara::store::StoreCardList *explore READ explore CONSTANT FINAL)
    Q_PROPERTY(osvara::store::StoreCardList *trending READ trending CONSTANT FINAL)
    Q_PROPERTY(osvara::store::StoreCardList *topChart READ topChart CONSTANT FINAL)
    Q_PROPERTY(osvara::store::StoreSectionList *sections READ sections CONSTANT FINAL)
    Q_PROPERTY(osvara::store::StoreCardList *catalogCollection READ catalogCollection CONSTANT FINAL)
    Q_PROPERTY(osvara::store::StoreCardList *catalog READ catalog CONSTANT FINAL)
public:
    static constexpr int rowsPerSection = 6;

    explicit DiscoverPageController(DiscoverController *discover, QObject *parent = nullptr);

    const DiscoverUiState &state() const { return _state; }
    DiscoverCategoryList *categories() { return &_categories; }
    StoreCardList *collection() { return &_collection; }
    // The collection in pages of three (the home's, and the filtered catalog's).
    StoreSectionList *collectionPages() { return &_collectionPages; }
    StoreSectionList *catalogCollectionPages() { return &_catalogCollectionPages; }
    StoreCardList *explore() { return &_explore; }
    StoreCardList *trending() { return &_trending; }
    StoreCardList *topChart() { return &_topChart; }
    StoreSectionList *sections() { return &_sections; }
    StoreCardList *catalogCollection() { return &_catalogCollection; }
    StoreCardList *catalog() { return &_catalog; }
    const DiscoverHome &home() const { return _home; }

    // The page's first frame has been drawn.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void setSearchQuery(const QString &text);
    Q_INVOKABLE void setCategory(const QString &key);
    // Opens the item of that key (an agent's or a skill's detail page).
    Q_INVOKABLE void openCard(const QString &key);
    // A card's button: puts the agent into Work when its card says so, else opens it.
    Q_INVOKABLE void activateCard(const QString &key);
    Q_INVOKABLE void selectTopChart(bool paid);
    // A page pushed onto the Discover stack has closed.
    Q_INVOKABLE void pageClosed(const QString &routeName);

    // "See all" of "explore", "trending" or "topCharts": the browse page of that list.
    Q_INVOKABLE void seeAll(const QString &list);
    // "See all" of the storefront's section at that position, its items looked up again now.
    Q_INVOKABLE void seeAllSection(int index);
    // The home's quick links: "Trending", "Top charts", "Categories" and "All items".
    Q_INVOKABLE void openQuickLink(const QString &name);
    // "View all": the collection page with every collection agent and every owned skill.
    Q_INVOKABLE void viewAllCollection();

    // Pushes a browse page; it is owned by its page, which releases it.
    StorefrontBrowseController *openBrowse(const QString &title, const QList<StoreItem> &items,
                                           bool ranked = false, bool showCategories = false);
    YourCollectionController *openCollection();
    // Opens an item's page; true once that page has closed and the storefront has reloaded, false
    // when nothing opened.
    core::Future<bool> openItem(const StoreItem &item);

    static inline const QUrl browsePageSource{
        QStringLiteral("qrc:/qt/qml/Osvara/Store/StorefrontBrowsePage.qml")};
    static inline const QUrl collectionPageSource{
        QStringLiteral("qrc:/qt/qml/Osvara/Store/YourCollectionPage.qml")};

signals:
    void stateChanged();
    void pushRequested(const QString &routeName, const QVariant &argument);
    // A page of Discover's own for its stack (a browse or collection page) with its properties.
    void pagePushRequested(const QUrl &source, const QVariantMap &properties);
    // "Use in Work": the shell opens the agent in the composer.
    void useAgentRequested(const QString &packId, const QString &name, const QString &logoUrl,
                           const QStringList &providerLogoUrls);

private:
    // What the catalog side was last built from: lists shared with the controllers' states, so
    // that an unchanged catalog is told apart by its lists' data alone.
    struct CatalogInputs {
        QList<ServicePack> packs;
        QList<ServiceCatalogCategory> categories;
        std::optional<StorefrontConfig> storefront;
        QList<core::JsonObject> skills;
        QSet<QString> ownedSkillIds;
        QList<core::JsonObject> trending;
        QList<core::JsonObject> topFree;
        QList<core::JsonObject> topPaid;
        QStringList pendingEnablePackIds;
        bool storefrontLoaded = false;

        bool sameAs(const CatalogInputs &other) const;
    };

    void rebuild();
    // Once per catalog change: the home, every item's card for the filtered catalog, the rail's
    // entries and the home's lists.
    void rebuildCatalog(CatalogInputs inputs);
    std::optional<StoreItem> itemOf(const QString &key) const;
    StoreCard cardOf(const StoreItem &item, StoreCard::Style style, int rank = 0) const;
    void useAgent(const ServicePack &pack);

    struct AwaitedOpen {
        int depth = 0;
        core::Promise<bool> closed;
    };

    QPointer<DiscoverController> _discover;
    std::optional<CatalogInputs> _built;
    DiscoverHome _home;
    // Per item of _home.all (agents, then skills): its card in the filtered catalog.
    QList<StoreCardRef> _filterCards;
    // Per agent: in the collection. Per skill: owned.
    QList<bool> _packInCollection;
    QList<bool> _skillOwned;
    QList<DiscoverCategoryList::Category> _rail;
    std::optional<StoreCard> _heroCard;
    bool _hasHomeCollection = false;
    // The filtered collection's items last shown in pages, by position in _home.all.
    QList<qsizetype> _shownCatalogCollection;
    // The last search of this catalog: a search whose text holds its text finds only among its
    // results (what holds the longer text holds the shorter one).
    struct LastSearch {
        QString category;
        QString packNeedle;
        QString skillNeedle;
        bool skillsLoaded = false;
        QList<qsizetype> packs;
        QList<qsizetype> skills;
    };
    std::optional<LastSearch> _lastSearch;
    // The page's own search text is being handed on: the controllers' changes make one rebuild.
    bool _holdRebuild = false;
    DiscoverUiState _state;
    bool _paidSelected = false;
    DiscoverCategoryList _categories;
    StoreCardList _collection;
    StoreSectionList _collectionPages;
    StoreSectionList _catalogCollectionPages;
    // Detail pages open above Discover, and the opens that wait for theirs to close.
    int _detailDepth = 0;
    QList<AwaitedOpen> _awaited;
    StoreCardList _explore;
    StoreCardList _trending;
    StoreCardList _topChart;
    StoreSectionList _sections;
    StoreCardList _catalogCollection;
    StoreCardList _catalog;
};

} // namespace osvara::store
