// The Discover page over the real Discover controller on a fake transport: the storefront home,
// the filtered catalog with its labels, loading, the error and the warning, the empty home, and
// the catalog's columns at 759 and 760. Any QML warning fails; each state leaves a picture.
#include "feature/store/controller/discover_controller.h"
#include "feature/store/view/discover_page_controller.h"
#include "qml_test.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;
using storetest::Reply;

namespace {

const QString discoverRoute = u"GET /saas-store/discover"_s;

constexpr const char *storefront = R"({"catalog":[
      {"manifest":{"id":"mail","name":"Mail Desk","category":"communication","presentation":{"storefront":{"tagline":"Your inbox, sorted","accentHex":"#274060"}}},
       "installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0"},
      {"manifest":{"id":"cal","name":"Calendar","category":"productivity"},"acquisitionPriceCredits":120,"acquisitionPriceCents":1200,"acquired":false},
      {"manifest":{"id":"soon","name":"Voice Notes","providers":[{"id":"v","status":"comingsoon"},{"id":"w","status":"Coming Soon"}]}},
      {"manifest":{"id":"busy","name":"Drive Sync"},"installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0"}],
    "toolCategories":[{"key":"communication","label":"Communication"},{"key":"productivity","label":"Productivity"}],
    "storefront":{"heroSkillId":"s1","sections":[{"id":"picks","title":"Editors' picks","layout":"landscape","packIds":["cal"],"skillIds":["s2","s3"]}]},
    "skills":[{"id":"s1","title":"Inbox triage","summary":"Sort mail in seconds","creatorName":"Ana","creatorHandle":"mailwizard","category":"email","priceCredits":0},
              {"id":"s2","title":"data pipeline tools","summary":"ETL helpers","creatorName":"Ben","priceCredits":30,"ratingAverage":4,"ratingCount":12},
              {"id":"s3","title":"Poems","owned":true}],
    "trending":[{"kind":"skill","id":"s2"},{"kind":"agent","id":"cal"},{"kind":"ai_tool","id":"cal"}],
    "topFree":[{"kind":"skill","id":"s1"},{"kind":"ai_tool","id":"gone"}],
    "topPaid":[{"kind":"ai_tool","id":"cal"}]})";

class DiscoverView : public test::QmlTest {
protected:
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    std::unique_ptr<MiniAppCatalogController> catalog;
    std::unique_ptr<ServiceCatalogController> serviceCatalog;
    std::unique_ptr<DiscoverController> discover;
    std::unique_ptr<DiscoverPageController> page;

    void SetUp() override
    {
        QmlTest::SetUp();
        MiniAppCatalogController::Services c;
        c.service = &service;
        c.userId = [] { return u"user-1"_s; };
        c.readCache = [](const QString &) -> std::optional<QString> { return std::nullopt; };
        c.writeCache = [](const QString &, const QString &) {};
        catalog = std::make_unique<MiniAppCatalogController>(c);
        serviceCatalog = std::make_unique<ServiceCatalogController>(catalog.get());
        DiscoverController::Services s;
        s.catalog = catalog.get();
        s.serviceCatalog = serviceCatalog.get();
        s.get = [this](const QString &path) { return fake.client->get(path); };
        s.userId = [] { return QString(); };
        discover = std::make_unique<DiscoverController>(s);
        page = std::make_unique<DiscoverPageController>(discover.get());
    }
    void TearDown() override
    {
        QmlTest::TearDown();
        page.reset();
    }
    QQuickItem *loadPage(QSize size = {1180, 1400})
    {
        return load("import QtQuick\nimport Osvara.Store\nDiscoverPage {}",
                    {{u"controller"_s, QVariant::fromValue(page.get())}}, size);
    }
    QQuickItem *named(const QString &name) { return findVisual(window().contentItem(), name); }
    // Visible texts at or below an item, in drawing order.
    static QStringList textsUnder(QQuickItem *from)
    {
        QStringList out;
        if (!from || !from->isVisible())
            return out;
        if (from->inherits("QQuickText"))
            out << from->property("text").toString();
        for (QQuickItem *child : from->childItems())
            out << textsUnder(child);
        return out;
    }
    QStringList texts() { return textsUnder(window().contentItem()); }
    void shoot(const QString &name)
    {
        window().grabWindow();
        EXPECT_TRUE(screenshot(u"discover_"_s + name + u".png"_s));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
    void showStorefront(QSize size = {1180, 1600})
    {
        fake.transport->routes.insert(discoverRoute, Reply::json(storefront));
        ASSERT_TRUE(loadPage(size));
        ASSERT_TRUE(waitFor([&] { return discover->state().storefrontLoaded; }));
        window().grabWindow();
    }
    void type(const QString &text)
    {
        QQuickItem *search = named(u"discoverSearch"_s);
        ASSERT_TRUE(search);
        search->forceActiveFocus();
        for (const QChar ch : text)
            QTest::keyClick(&window(), ch.toLatin1());
        QCoreApplication::processEvents();
    }
    QList<QQuickItem *> cardsUnder(const QString &name)
    {
        return visualDescendants(named(name), u"storeToolCard"_s);
    }
};

TEST_F(DiscoverView, TheHomeShowsFeaturedCollectionListsChartsAndSections)
{
    showStorefront();
    const QStringList shown = texts();
    for (const QString &text :
         {u"Discover"_s, u"Featured"_s, u"FEATURED · SKILL"_s, u"Inbox triage"_s, u"Your collection"_s,
          u"Explore"_s, u"Trending"_s, u"Top charts"_s, u"Top Free"_s, u"Top Paid"_s, u"Editors' picks"_s,
          u"4.0 ★ (12)"_s, u"Get · 30 credits"_s})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    // Ranks of an unknown kind or a dangling id are dropped.
    EXPECT_EQ(page->trending()->count(), 2);
    EXPECT_EQ(page->topChart()->cards().first().rank, 1);
    EXPECT_EQ(page->topChart()->count(), 1);
    // The landscape section draws editorial cards; its agents come first.
    const auto editorial =
        visualDescendants(named(u"discoverSection-Editors' picks"_s), u"storeEditorialCard"_s);
    EXPECT_EQ(editorial.size(), 3);
    EXPECT_FALSE(named(u"discoverLoading"_s)->isVisible());
    // No section offers a browse page that is not there yet.
    EXPECT_FALSE(shown.contains(u"See all"_s));
    shoot(u"home"_s);

    // Choosing the paid chart shows its list.
    page->selectTopChart(true);
    EXPECT_TRUE(page->state().topChartsPaid);
    EXPECT_EQ(page->topChart()->cards().first().key, u"ai_tool:cal"_s);
}

TEST_F(DiscoverView, TypingFiltersAgentsAndSkillsOnEveryKeystroke)
{
    showStorefront();
    type(u"ma"_s);
    EXPECT_TRUE(page->state().filtering);
    type(u"il"_s);
    EXPECT_EQ(serviceCatalog->state().searchQuery, u"mail"_s);
    EXPECT_TRUE(named(u"discoverResults"_s)->isVisible());
    EXPECT_FALSE(named(u"discoverHome"_s)->isVisible());
    // Mail Desk is in the collection; the skill matches by its creator's handle.
    QStringList collection;
    for (const StoreCard &c : page->catalogCollection()->cards())
        collection << c.title + u'/' + c.actionLabel;
    EXPECT_EQ(collection, QStringList{u"Mail Desk/Use in Work"_s});
    QStringList entries;
    for (const StoreCard &c : page->catalog()->cards())
        entries << c.title;
    EXPECT_EQ(entries, QStringList{u"Inbox triage"_s});
    EXPECT_TRUE(texts().contains(u"Use in Work"_s));

    QSignalSpy used(page.get(), &DiscoverPageController::useAgentRequested);
    page->activateCard(u"ai_tool:mail"_s);
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(used.at(0).at(0).toString(), u"mail"_s);
    EXPECT_EQ(used.at(0).at(1).toString(), u"Mail Desk"_s);
    shoot(u"search_mail"_s);

    // Spaces only are no filter.
    QQuickItem *search = named(u"discoverSearch"_s);
    search->setProperty("text", QString());
    page->setSearchQuery(u"   "_s);
    EXPECT_FALSE(page->state().filtering);
}

TEST_F(DiscoverView, TheCatalogLabelsGetComingSoonAndAnInstallingCard)
{
    showStorefront();
    catalog->markEnablePending(u"busy"_s);
    page->setCategory(u"all"_s);
    page->setSearchQuery(u"a"_s);
    QHash<QString, StoreCard> byId;
    for (const StoreCard &c : page->catalog()->cards() + page->catalogCollection()->cards())
        byId.insert(c.id, c);
    EXPECT_EQ(byId.value(u"cal"_s).actionLabel, u"Get"_s);
    EXPECT_TRUE(byId.value(u"cal"_s).showsPrice);
    EXPECT_EQ(byId.value(u"soon"_s).actionLabel, u"Coming soon"_s);
    EXPECT_FALSE(byId.value(u"soon"_s).actionEnabled);
    EXPECT_EQ(byId.value(u"busy"_s).actionLabel, u"Open"_s);
    EXPECT_FALSE(byId.value(u"busy"_s).actionEnabled);
    const QStringList shown = texts();
    for (const QString &text : {u"Get"_s, u"Coming soon"_s, u"Use in Work"_s, u"120 credits"_s})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    shoot(u"catalog"_s);
}

TEST_F(DiscoverView, TheCategoryRailOffersAllAloneUntilTheStorefrontLoads)
{
    fake.transport->hold = true;
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitFor([&] { return !fake.transport->held.empty(); }));
    EXPECT_TRUE(named(u"discoverLoading"_s)->isVisible());
    EXPECT_EQ(page->categories()->count(), 1);
    shoot(u"loading"_s);
    fake.transport->routes.insert(discoverRoute, Reply::json(storefront));
    fake.transport->release();
    ASSERT_TRUE(waitFor([&] { return !named(u"discoverLoading"_s)->isVisible(); }));
    EXPECT_EQ(page->categories()->count(), 4); // all, communication, email, productivity
    window().grabWindow();
    QQuickItem *productivity = named(u"discoverCategory-productivity"_s);
    ASSERT_TRUE(productivity);
    QTest::mouseClick(
        &window(), Qt::LeftButton, {},
        productivity->mapToScene({productivity->width() / 2, productivity->height() / 2}).toPoint());
    ASSERT_TRUE(waitFor([&] { return serviceCatalog->state().selectedCategoryKey == u"productivity"_s; }));
    EXPECT_TRUE(page->state().filtering);
    QStringList entries;
    for (const StoreCard &c : page->catalog()->cards())
        entries << c.id;
    // s3 is owned, so it sits in the collection; s2 has no category and is productivity.
    EXPECT_EQ(entries, (QStringList{u"cal"_s, u"s2"_s}));
}

TEST_F(DiscoverView, NothingToShowIsTheErrorAndContentShowsTheWarning)
{
    fake.transport->routes.insert(discoverRoute, Reply::json(R"({"message":"down"})", 500));
    fake.transport->routes.insert(u"GET /saas-store/catalog"_s, Reply::json(R"({"message":"down"})", 500));
    fake.transport->routes.insert(u"GET /creator-public/catalog"_s,
                                  Reply::json(R"({"message":"down"})", 500));
    ASSERT_TRUE(loadPage({1180, 800}));
    ASSERT_TRUE(waitFor([&] { return discover->state().loadFailed; }));
    window().grabWindow();
    EXPECT_TRUE(named(u"discoverError"_s)->isVisible());
    EXPECT_TRUE(texts().contains(u"Unable to load Discover."_s));
    EXPECT_TRUE(texts().contains(u"Try again"_s));
    EXPECT_FALSE(named(u"discoverWarning"_s)->isVisible());
    shoot(u"error"_s);

    // The legacy skills arrive but the failure stays noted: content with the warning.
    catalog->applyDiscoverCatalog(
        storetest::object(R"({"catalog":[{"manifest":{"id":"cal","name":"Calendar"}}]})"), false);
    window().grabWindow();
    EXPECT_FALSE(named(u"discoverError"_s)->isVisible());
    EXPECT_TRUE(named(u"discoverWarning"_s)->isVisible());
    EXPECT_TRUE(texts().contains(u"Retry"_s));
    shoot(u"warning"_s);
}

TEST_F(DiscoverView, AnEmptyStorefrontIsGettingReady)
{
    fake.transport->routes.insert(discoverRoute, Reply::json(R"({"catalog":[],"skills":[]})"));
    ASSERT_TRUE(loadPage({1180, 800}));
    ASSERT_TRUE(waitFor([&] { return discover->state().storefrontLoaded; }));
    window().grabWindow();
    EXPECT_TRUE(named(u"discoverGettingReady"_s)->isVisible());
    EXPECT_TRUE(texts().contains(u"Discover is getting ready"_s));
    EXPECT_TRUE(texts().contains(u"Skills and AI tools will appear here as they are published."_s));
    shoot(u"getting_ready"_s);
}

TEST_F(DiscoverView, TheCatalogHasOneColumnBelow760AndTwoFrom760)
{
    showStorefront();
    page->setSearchQuery(u"a"_s);
    QQuickItem *root = named(u"discoverPage"_s);
    QQuickItem *grid = named(u"discoverCatalog"_s);
    ASSERT_TRUE(root && grid);
    // The page's side margins are 28 at these widths: 815 leaves 759 for the content, 816 leaves 760.
    for (const auto &[pageWidth, columns] : {std::pair{815, 1}, std::pair{816, 2}}) {
        root->setWidth(pageWidth);
        window().resize(pageWidth, int(root->height()));
        window().grabWindow();
        const qreal width = grid->width();
        EXPECT_DOUBLE_EQ(width, pageWidth - 56);
        EXPECT_EQ(grid->property("columns").toInt(), columns) << width;
        const auto cards = visualDescendants(grid, u"storeToolCard"_s);
        ASSERT_FALSE(cards.isEmpty());
        EXPECT_DOUBLE_EQ(cards.first()->width(), (width - (columns * 12 - 12)) / columns);
        shoot(columns == 1 ? u"one_column"_s : u"two_columns"_s);
    }
}

} // namespace
