// The Discover page over the real Discover controller on a fake transport: the storefront home,
// the filtered catalog with its labels, loading, the error and the warning, the empty home, the
// catalog's columns at 759 and 760, the browse pages, the collection's pager and its page, and the
// storefront in the light and the dark theme. Any QML warning fails; each state leaves a picture.
#include "core/routes/route_keys.h"
#include "core/theme/app_theme.h"
#include "feature/store/controller/discover_controller.h"
#include "feature/store/model/storefront_browse.h"
#include "feature/store/view/discover_page_controller.h"
#include "qml_test.h"
#include "shared/app_network_access_factory.h"
#include "shared/rounded_picture.h"
#include "store_fake_transport.h"
#include "themed_view_test.h"
#include "wait.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;
using storetest::Reply;

namespace {

// Feeds storefront JSON through the real catalog and Discover controllers and checks both the page
// controller's card lists and the QML items drawn from them. The fixture wires one fake transport
// under all controllers; most tests load the page, wait until the storefront has arrived, then
// type, click or call the controller and grab the window so that bindings and layout are up to
// date. Search and category live in the shared catalog state, not in one page controller. The
// plain tests after the page tests exercise the card lists alone, and the last ones repeat the
// storefront in each theme.
const QString discoverRoute = u"GET /saas-store/discover"_s;

// Holds one entry for each situation: "mail" and "busy" are installed and on, "cal" is for sale,
// "soon" has unreleased providers, "s3" is owned. "trending" contains an unknown kind and
// "topFree" an id without an entry. Some tests alter it by replacing exact pieces of text such as
// "name":"Calendar", so a change in spacing here would make those replacements do nothing.
constexpr const char *storefront = R"({"catalog":[
      {"manifest":{"id":"mail","name":"Mail Desk","category":"communication","presentation":{"storefront":{"tagline":"Your inbox, sorted","accentHex":"#274060"}}},
       "installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0"},
      {"manifest":{"id":"cal","name":"Calendar","category":"productivity"},"acquisitionPriceCredits":120,"acquisitionPriceCents":1200,"acquired":false},
      {"manifest":{"id":"soon","name":"Voice Notes","providers":[{"id":"v","status":"comingsoon"},{"id":"w","status":"Coming Soon"}]}},
      {"manifest":{"id":"busy","name":"Drive Sync"},"installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0"}],
    "toolCategories":[{"key":"communication","label":"Communication"},{"key":"productivity","label":"Productivity"}],
    "storefront":{"heroSkillId":"s1","sections":[{"id":"picks","title":"Editors' picks","layout":"landscape","packIds":["cal"],"skillIds":["s2","s3"]}]},
    "skills":[{"id":"s1","title":"Inbox triage","summary":"Sort mail in seconds","coverUrl":"https://cdn.osvara.test/covers/s1.jpg","creatorName":"Ana","creatorHandle":"mailwizard","category":"email","priceCredits":0},
              {"id":"s2","title":"data pipeline tools","summary":"ETL helpers","creatorName":"Ben","priceCredits":30,"ratingAverage":4,"ratingCount":12},
              {"id":"s3","title":"Poems","owned":true}],
    "trending":[{"kind":"skill","id":"s2"},{"kind":"agent","id":"cal"},{"kind":"ai_tool","id":"cal"}],
    "topFree":[{"kind":"skill","id":"s1"},{"kind":"ai_tool","id":"gone"}],
    "topPaid":[{"kind":"ai_tool","id":"cal"}]})";

class DiscoverView : public test::QmlTest {
protected:
    // https covers come from the fixture pictures, never from the network.
    shared::AppNetworkAccessFactory pictures{QStringLiteral(OSVARA_FIXTURE_PICTURES)};
    // Members below depend on those above: the service is built from `fake.client`, and the
    // controllers point to one another in the order they are declared.
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    std::unique_ptr<MiniAppCatalogController> catalog;
    std::unique_ptr<ServiceCatalogController> serviceCatalog;
    std::unique_ptr<DiscoverController> discover;
    std::unique_ptr<DiscoverPageController> page;

    void SetUp() override
    {
        QmlTest::SetUp();
        // The factory has to be in place before the page loads, as the engine takes its network
        // access from it when the pictures are fetched. The engine keeps a plain pointer, so
        // `pictures` must outlive its use.
        engine().setNetworkAccessManagerFactory(&pictures);
        MiniAppCatalogController::Services c;
        c.service = &service;
        c.userId = [] { return u"user-1"_s; };
        // An empty cache and a write that does nothing keep a test from starting with a catalog
        // that another one left behind.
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
        // The base goes first, because the loaded QML still uses `page` as its controller. The
        // other controllers then go with the members, in reverse order of declaration.
        QmlTest::TearDown();
        page.reset();
    }
    // Loading the page is what starts the storefront request, so a test must put in its reply, or
    // hold the transport, before calling this.
    QQuickItem *loadPage(QSize size = {1180, 1400})
    {
        // The page lies on the window's ground, as in the app.
        onWindowMade([](QQuickWindow &w) { w.setColor(core::AppTheme::firstFrameBackground()); });
        return load("import QtQuick\nimport Osvara.Store\nDiscoverPage {}",
                    {{u"controller"_s, QVariant::fromValue(page.get())}}, size);
    }
    // Gives null when no item has the name, so callers check the result before using it where the
    // item may be absent.
    QQuickItem *named(const QString &name) { return findVisual(window().contentItem(), name); }
    // Visible texts at or below an item, in drawing order.
    static QStringList textsUnder(QQuickItem *from)
    {
        QStringList out;
        // A hidden item ends the walk for its whole subtree, so text inside a hidden results view
        // or error box doesn't count as shown.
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
        // Forces a frame before the picture is saved and the warnings are read, so that warnings
        // raised while drawing are included.
        window().grabWindow();
        EXPECT_TRUE(screenshot(u"discover_"_s + name + u".png"_s));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
    // Returns with the storefront loaded and one frame drawn. An ASSERT in here leaves only this
    // helper, not the test that called it.
    void showStorefront(QSize size = {1180, 1600})
    {
        fake.transport->routes.insert(discoverRoute, Reply::json(storefront));
        ASSERT_TRUE(loadPage(size));
        ASSERT_TRUE(waitFor([&] { return discover->state().storefrontLoaded; }));
        window().grabWindow();
    }
    // Adds to what the field already holds: "ma" followed by "il" searches for "mail". Each
    // character is sent as a key press through toLatin1(), so the text must stay within Latin-1.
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
    // One agent from `packIds` and two skills from `skillIds` make three cards.
    EXPECT_EQ(editorial.size(), 3);
    EXPECT_FALSE(named(u"discoverLoading"_s)->isVisible());
    // The hero's https cover is drawn from the fixture pictures.
    auto *cover = qobject_cast<shared::RoundedPicture *>(findVisual(named(u"storeHero"_s), u"storeCover"_s));
    ASSERT_TRUE(cover);
    // The picture is loaded asynchronously, so its status is awaited before the screenshot;
    // otherwise the saved home could lack its cover.
    ASSERT_TRUE(waitFor([&] { return cover->status() == shared::RoundedPicture::Ready; }));
    // Every list section and the top charts offer their browse page; the collection its page.
    EXPECT_EQ(shown.count(u"See all"_s), 4);
    // The four "See all" links counted above belong to Explore, Trending, Top charts and the one
    // section of the storefront. The collection has "View all" instead.
    EXPECT_TRUE(shown.contains(u"View all"_s));
    for (const QString &link : {u"Trending"_s, u"Top charts"_s, u"Categories"_s, u"All items"_s})
        EXPECT_TRUE(named(u"discoverQuickLink-"_s + link)->isVisible()) << link.toStdString();
    shoot(u"home"_s);

    // Choosing the paid chart shows its list.
    page->selectTopChart(true);
    EXPECT_TRUE(page->state().topChartsPaid);
    EXPECT_EQ(page->topChart()->cards().first().key, u"ai_tool:cal"_s);
}

TEST_F(DiscoverView, TheResultsAreDrawnOnceClippedToAPixelWhileTheHomeShows)
{
    fake.transport->routes.insert(discoverRoute, Reply::json(storefront));
    // Held before the page loads, so that the frames without a storefront can be told apart from
    // those after its arrival.
    fake.transport->hold = true;
    QQuickItem *root = loadPage();
    ASSERT_TRUE(root);
    ASSERT_TRUE(waitFor([&] { return !fake.transport->held.empty(); }));
    QQuickItem *results = named(u"discoverResults"_s);
    QQuickItem *box = named(u"discoverResultsBox"_s);
    ASSERT_TRUE(results && box);
    // Every frame that draws the results while the home is up has them clipped to one pixel.
    int framesOverTheHome = 0;
    // Disconnected before the test's locals go: the window syncs again while the fixture tears down.
    const QMetaObject::Connection counting = QObject::connect(
        &window(), &QQuickWindow::beforeSynchronizing, root,
        [&] {
            // The slot runs directly within the window's synchronising step and so sees the very
            // state that this frame draws. Frames with the results hidden, or shown because of a
            // filter, are of no interest here.
            if (!results->isVisible() || page->state().filtering)
                return;
            ++framesOverTheHome;
            EXPECT_TRUE(box->clip());
            EXPECT_EQ(box->size(), QSizeF(1, 1));
        },
        Qt::DirectConnection);
    const auto stopCounting = qScopeGuard([counting] { QObject::disconnect(counting); });
    EXPECT_FALSE(root->property("resultsPrimed").toBool());
    // Holding is switched off before the release, so requests that follow from the released
    // replies are answered as well.
    fake.transport->hold = false;
    fake.transport->release();
    ASSERT_TRUE(waitFor([&] { return root->property("resultsPrimed").toBool(); }));
    // Without this check the expectations in the slot would pass even if no frame had ever drawn
    // the results early.
    EXPECT_GE(framesOverTheHome, 1);
    EXPECT_FALSE(results->isVisible());
    EXPECT_TRUE(named(u"discoverHome"_s)->isVisible());
    shoot(u"home_primed"_s);

    // The first letter shows the results unclipped at their full size.
    type(u"c"_s);
    EXPECT_TRUE(results->isVisible());
    EXPECT_FALSE(box->clip());
    // The box takes its height from the results' implicit height, so the single pixel used for
    // priming must not linger once a filter is on.
    EXPECT_EQ(box->size(), QSizeF(results->width(), results->implicitHeight()));
    EXPECT_FALSE(cardsUnder(u"discoverCatalog"_s).isEmpty());
    // Priming is done once: back on the home the results stay hidden.
    const int primedFrames = framesOverTheHome;
    // The query is cleared through the controller. The frame drawn after it must not prime again,
    // so the counter has to stay where it was.
    page->setSearchQuery(QString());
    window().grabWindow();
    EXPECT_FALSE(results->isVisible());
    EXPECT_EQ(framesOverTheHome, primedFrames);
}

TEST_F(DiscoverView, TypingFiltersAgentsAndSkillsOnEveryKeystroke)
{
    showStorefront();
    type(u"ma"_s);
    EXPECT_TRUE(page->state().filtering);
    type(u"il"_s);
    // The query ends up in the service catalog's state, which other page controllers over the same
    // Discover controller also read.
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
    // "Use in Work" on a card leads to a signal with the agent's id and name; the page itself
    // doesn't switch to Work.
    page->activateCard(u"ai_tool:mail"_s);
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(used.at(0).at(0).toString(), u"mail"_s);
    EXPECT_EQ(used.at(0).at(1).toString(), u"Mail Desk"_s);
    shoot(u"search_mail"_s);

    // Spaces only are no filter.
    QQuickItem *search = named(u"discoverSearch"_s);
    // The field is emptied first so that it no longer holds "mail" when the spaces are set through
    // the controller.
    search->setProperty("text", QString());
    page->setSearchQuery(u"   "_s);
    EXPECT_FALSE(page->state().filtering);
}

// A new controller serves as the reference: it has no earlier result to narrow down, so a wrong
// shortcut between two queries shows up as a difference in the keys or their order.
TEST_F(DiscoverView, EachLetterFindsWhatAFreshSearchFinds)
{
    showStorefront();
    const auto keysOf = [](StoreCardList *list) {
        QStringList keys;
        for (const StoreCard &card : list->cards())
            keys << card.key;
        return keys;
    };
    struct Step {
        QString category;
        QString query;
    };
    // Letters typed and erased, a text pasted around the last one, and a category changed under it.
    const std::vector<Step> steps{
        {u"all"_s, u"a"_s},           {u"all"_s, u"at"_s},         {u"all"_s, u"ata"_s},
        {u"all"_s, u"data p"_s},      {u"all"_s, u"ata"_s},        {u"all"_s, u" data "_s},
        {u"all"_s, u"DATA"_s},        {u"all"_s, u"o"_s},          {u"all"_s, u"on"_s},
        {u"productivity"_s, u"on"_s}, {u"productivity"_s, u"a"_s}, {u"productivity"_s, u"al"_s},
        {u"all"_s, u"al"_s},          {u"all"_s, u"mail"_s},       {u"all"_s, u""_s},
    };
    // The steps mix a longer query ("a" to "at"), one that doesn't start with the former ("data p"
    // to "ata"), outer spaces, capitals and an empty text. Only some of them could reuse the
    // previous result, and the category also changes while the query "on" stays.
    for (const Step &step : steps) {
        page->setCategory(step.category);
        page->setSearchQuery(step.query);
        // Given no filter of its own: it picks up the category and the query just set on `page`
        // from the state they share.
        DiscoverPageController fresh(discover.get());
        EXPECT_EQ(keysOf(page->catalog()), keysOf(fresh.catalog())) << step.query.toStdString();
        EXPECT_EQ(keysOf(page->catalogCollection()), keysOf(fresh.catalogCollection()))
            << step.query.toStdString();
    }
}

// "d" finds "Drive Sync" and "Mail Desk", "de" only the latter. The first row must then show the
// second entry, instead of being destroyed while the other moves up.
TEST_F(DiscoverView, ACollectionRowTakesTheEntryThatShiftsIntoItsPlace)
{
    showStorefront();
    const auto rows = [&] {
        return visualDescendants(named(u"discoverResultsCollection"_s), u"storeCompactRow"_s);
    };
    const auto titleOf = [](QQuickItem *row) {
        const QList<QQuickItem *> titles = visualDescendants(row, u"storeCompactRowTitle"_s);
        return titles.isEmpty() ? QString() : titles.first()->property("text").toString();
    };
    page->setSearchQuery(u"d"_s);
    window().grabWindow();
    const QList<QQuickItem *> before = rows();
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(titleOf(before.at(0)), u"Drive Sync"_s);
    EXPECT_EQ(titleOf(before.at(1)), u"Mail Desk"_s);
    // A letter drops the first entry: the row in its place shows the next one, the last row goes.
    page->setSearchQuery(u"de"_s);
    window().grabWindow();
    const QList<QQuickItem *> after = rows();
    ASSERT_EQ(after.size(), 1);
    // Compares the items themselves, not their content: the row on screen has to be the same
    // object with a new title.
    EXPECT_EQ(after.first(), before.first());
    EXPECT_EQ(titleOf(after.first()), u"Mail Desk"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// A clipping item makes Qt Quick draw its content in a batch of its own, so one clip inside a card
// would multiply the draw calls by the number of cards in view.
TEST_F(DiscoverView, NoPartOfACardClipsSoThatTheCardsInViewDrawTogether)
{
    showStorefront();
    type(u"a"_s);
    window().grabWindow();
    QList<QQuickItem *> cards = cardsUnder(u"discoverCatalog"_s);
    cards << visualDescendants(named(u"discoverResultsCollection"_s), u"storeCompactRow"_s);
    // Guards against an empty walk: with no cards found, the check below would pass without
    // looking at anything.
    ASSERT_GE(cards.size(), 3);
    // Held in a std::function because the lambda calls itself for each child; `auto` can't be used
    // inside its own initialiser.
    const std::function<void(QQuickItem *)> noClip = [&](QQuickItem *item) {
        EXPECT_FALSE(item->clip()) << item->objectName().toStdString() << " in "
                                   << item->parentItem()->objectName().toStdString();
        for (QQuickItem *child : item->childItems())
            noClip(child);
    };
    for (QQuickItem *card : std::as_const(cards))
        noClip(card);
}

TEST_F(DiscoverView, TheCatalogLabelsGetComingSoonAndAnInstallingCard)
{
    showStorefront();
    // The storefront says that "busy" is installed and on, but a pending enable takes precedence:
    // its card turns to a disabled "Open".
    catalog->markEnablePending(u"busy"_s);
    page->setCategory(u"all"_s);
    page->setSearchQuery(u"a"_s);
    // Gathers both lists under the bare id, because the agents in use are in the collection and
    // the others in the catalog.
    QHash<QString, StoreCard> byId;
    for (const StoreCard &c : page->catalog()->cards() + page->catalogCollection()->cards())
        byId.insert(c.id, c);
    EXPECT_EQ(byId.value(u"cal"_s).actionLabel, u"Get"_s);
    EXPECT_TRUE(byId.value(u"cal"_s).showsPrice);
    // Both providers are unreleased, one spelled "comingsoon" and the other "Coming Soon", and
    // both spellings must be understood for the card to be disabled.
    EXPECT_EQ(byId.value(u"soon"_s).actionLabel, u"Coming soon"_s);
    EXPECT_FALSE(byId.value(u"soon"_s).actionEnabled);
    EXPECT_EQ(byId.value(u"busy"_s).actionLabel, u"Open"_s);
    EXPECT_FALSE(byId.value(u"busy"_s).actionEnabled);
    const QStringList shown = texts();
    for (const QString &text : {u"Get"_s, u"Coming soon"_s, u"Use in Work"_s, u"120 credits"_s})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    shoot(u"catalog"_s);
}

TEST_F(DiscoverView, TheFilteredCatalogPutsASkillAfterEverySecondAgentAndTheRestAtTheEnd)
{
    struct Case {
        int agents;
        int skills;
        QStringList order;
    };
    // One skill follows each full pair of agents, and what remains of either kind goes to the end.
    // With 5 agents and 2 skills: A1 A2, S1, A3 A4, S2, A5. With 3 agents and 5 skills the third
    // agent has no partner, so S2 to S5 simply follow it.
    const std::vector<Case> cases{
        {3, 5, {u"A1"_s, u"A2"_s, u"S1"_s, u"A3"_s, u"S2"_s, u"S3"_s, u"S4"_s, u"S5"_s}},
        {4, 1, {u"A1"_s, u"A2"_s, u"S1"_s, u"A3"_s, u"A4"_s}},
        {5, 2, {u"A1"_s, u"A2"_s, u"S1"_s, u"A3"_s, u"A4"_s, u"S2"_s, u"A5"_s}},
        {2, 0, {u"A1"_s, u"A2"_s}},
        {0, 2, {u"S1"_s, u"S2"_s}},
    };
    for (const Case &c : cases) {
        QStringList agents;
        // The common word "zed" lets one query match every entry, and "acquired":false keeps the
        // agents out of the collection, whose count is checked to be 0 below. Both "%1" are filled
        // by the one arg().
        for (int i = 1; i <= c.agents; ++i)
            agents << uR"({"manifest":{"id":"a%1","name":"A%1 zed"},"acquired":false})"_s.arg(i);
        QStringList skills;
        for (int i = 1; i <= c.skills; ++i)
            skills << uR"({"id":"s%1","title":"S%1 zed"})"_s.arg(i);
        const QString payload =
            u"{\"catalog\":["_s + agents.join(u',') + u"],\"skills\":["_s + skills.join(u',') + u"]}"_s;
        ASSERT_FALSE(discover->applyStorefront(storetest::object(payload.toUtf8().constData()), false));
        page->setSearchQuery(u"zed"_s);
        QStringList order;
        for (const StoreCard &card : page->catalog()->cards())
            order << card.title.section(u' ', 0, 0);
        // Titles such as "A1 zed" are cut at the first space, so the order compares as "A1", "S1"
        // and so on.
        EXPECT_EQ(order, c.order) << c.agents << " agents, " << c.skills << " skills";
        EXPECT_EQ(page->catalogCollection()->count(), 0);
        // Cleared so that the next payload arrives without a filter and the query is applied anew
        // on it.
        page->setSearchQuery({});
    }
}

TEST_F(DiscoverView, TheFilteredCatalogFollowsEveryCatalogChangeUnderTheSameQuery)
{
    showStorefront();
    page->setSearchQuery(u"a"_s);
    // An entry may move from the catalog to the collection when it becomes owned, so both lists
    // are searched.
    const auto cardOf = [&](const QString &id) -> std::optional<StoreCard> {
        for (const StoreCard &c : page->catalog()->cards() + page->catalogCollection()->cards()) {
            if (c.id == id)
                return c;
        }
        return std::nullopt;
    };
    const auto inCollection = [&](const QString &key) {
        for (const StoreCard &c : page->catalogCollection()->cards()) {
            if (c.key == key)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(cardOf(u"cal"_s));
    ASSERT_EQ(cardOf(u"cal"_s)->title, u"Calendar"_s);
    ASSERT_TRUE(cardOf(u"mail"_s) && cardOf(u"mail"_s)->actionEnabled);
    ASSERT_TRUE(cardOf(u"s2"_s) && !inCollection(u"skill:s2"_s));

    // The cases run one after the other on the same page, and each has to show up without the
    // query being set again.
    struct Case {
        const char *change;
        std::function<void()> apply;
        std::function<bool()> shown;
    };
    // Starts from the unchanged fixture each time, so a replacement made for one case isn't
    // carried into the next payload.
    const auto storefrontWith = [](const QString &from, const QString &to) {
        QString text = QString::fromUtf8(storefront);
        text.replace(from, to);
        return storetest::object(text.toUtf8().constData());
    };
    const std::vector<Case> cases{
        {"an agent renamed in a new catalog",
         [&] {
             catalog->applyDiscoverCatalog(
                 storefrontWith(u"\"name\":\"Calendar\""_s, u"\"name\":\"Calendar Pro\""_s), false);
         },
         [&] { return cardOf(u"cal"_s) && cardOf(u"cal"_s)->title == u"Calendar Pro"_s; }},
        {"an agent's enable started", [&] { catalog->markEnablePending(u"mail"_s); },
         [&] { return cardOf(u"mail"_s) && !cardOf(u"mail"_s)->actionEnabled; }},
        {"a skill owned in a new storefront",
         [&] {
             discover->applyStorefront(
                 storefrontWith(u"\"priceCredits\":30,"_s, u"\"priceCredits\":30,\"owned\":true,"_s), false);
         },
         [&] { return inCollection(u"skill:s2"_s) && cardOf(u"s2"_s)->actionLabel == u"Open"_s; }},
        {"the storefront's agents gone",
         [&] { catalog->applyDiscoverCatalog(storetest::object(R"({"catalog":[],"skills":[]})"), false); },
         [&] { return !cardOf(u"cal"_s) && !cardOf(u"mail"_s) && cardOf(u"s2"_s); }},
    };
    // The last case removes the agents through the catalog alone. Skill "s2" must stay, although
    // that payload has an empty skill list, because the skills on the page come from the Discover
    // controller.
    for (const Case &c : cases) {
        c.apply();
        EXPECT_TRUE(c.shown()) << c.change;
        EXPECT_EQ(page->state().searchQuery, u"a"_s) << c.change;
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(DiscoverView, APushedPageBarDrawsItsBackChevronInTheThemeForeground)
{
    QQuickItem *bar = load("import QtQuick\nimport Osvara.Shared\nimport Osvara.Store\n"
                           "StorePageBar { title: \"Top Free\"\n"
                           "property color themeForeground: QentTheme.colors.foreground }",
                           {}, {480, 52});
    ASSERT_TRUE(bar);
    QQuickItem *back = named(u"storePageBack"_s);
    QQuickItem *chevron = named(u"storePageBackIcon"_s);
    ASSERT_TRUE(back && chevron);
    // The bar is loaded with an additional property bound to the theme's foreground, so the
    // expected colour comes from the theme in use and not from a fixed value.
    const QColor foreground = bar->property("themeForeground").value<QColor>();
    EXPECT_EQ(chevron->property("color").value<QColor>(), foreground);
    EXPECT_EQ(chevron->property("color").value<QColor>(),
              named(u"storePageTitle"_s)->property("color").value<QColor>());
    EXPECT_EQ(chevron->property("text").toString(), u"‹"_s);
    // The signal is declared in QML and has no C++ member to point to, so the spy is given its
    // name as text.
    QSignalSpy backs(bar, SIGNAL(back()));
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      back->mapToScene({back->width() / 2, back->height() / 2}).toPoint());
    EXPECT_EQ(backs.size(), 1);
    shoot(u"page_bar"_s);
}

TEST_F(DiscoverView, TheCategoryRailOffersAllAloneUntilTheStorefrontLoads)
{
    // Holds the storefront request so that the loading state stays on screen for as long as the
    // checks need it.
    fake.transport->hold = true;
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitFor([&] { return !fake.transport->held.empty(); }));
    EXPECT_TRUE(named(u"discoverLoading"_s)->isVisible());
    EXPECT_EQ(page->categories()->count(), 1);
    shoot(u"loading"_s);
    // Put in while the request is already waiting: the held request has to be answered from the
    // table as it stands at release.
    fake.transport->routes.insert(discoverRoute, Reply::json(storefront));
    fake.transport->release();
    ASSERT_TRUE(waitFor([&] { return !named(u"discoverLoading"_s)->isVisible(); }));
    // "communication" and "productivity" come from the tool categories, while "email" is known
    // only from the category of skill "s1".
    EXPECT_EQ(page->categories()->count(), 4); // all, communication, email, productivity
    window().grabWindow();
    QQuickItem *productivity = named(u"discoverCategory-productivity"_s);
    ASSERT_TRUE(productivity);
    QTest::mouseClick(
        &window(), Qt::LeftButton, {},
        productivity->mapToScene({productivity->width() / 2, productivity->height() / 2}).toPoint());
    ASSERT_TRUE(waitFor([&] { return serviceCatalog->state().selectedCategoryKey == u"productivity"_s; }));
    // A category other than "all" counts as a filter by itself, without a search text.
    EXPECT_TRUE(page->state().filtering);
    QStringList entries;
    for (const StoreCard &c : page->catalog()->cards())
        entries << c.id;
    // s3 is owned, so it sits in the collection; s2 has no category and is productivity.
    EXPECT_EQ(entries, (QStringList{u"cal"_s, u"s2"_s}));
}

TEST_F(DiscoverView, NothingToShowIsTheErrorAndContentShowsTheWarning)
{
    // The storefront and the two separate catalogs all fail, so no fallback can supply entries and
    // the page has only its error to show.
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
    // The failure is still noted in the state, but there is now an agent to display. The error
    // view gives way to the content, with the warning above it.
    window().grabWindow();
    EXPECT_FALSE(named(u"discoverError"_s)->isVisible());
    EXPECT_TRUE(named(u"discoverWarning"_s)->isVisible());
    EXPECT_TRUE(texts().contains(u"Retry"_s));
    // "Retry" is drawn as the page's other text buttons are, never in the style's dark text.
    QQuickItem *retry = named(u"discoverWarningRetryLabel"_s);
    QQuickItem *seeAll = findVisual(named(u"discoverExplore"_s), u"storeSeeAll"_s);
    ASSERT_TRUE(retry && seeAll && seeAll->isVisible());
    // Compared with the colour of "See all" on the same page, so the expectation holds in
    // whichever theme the test runs.
    EXPECT_EQ(retry->property("color").value<QColor>(), seeAll->property("color").value<QColor>());
    shoot(u"warning"_s);
}

// A reply without entries is a successful load, so the page must tell it apart from a failure and
// offer no retry.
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
    // The catalog grid belongs to the results, so a filter has to be on for it to be laid out.
    page->setSearchQuery(u"a"_s);
    QQuickItem *root = named(u"discoverPage"_s);
    QQuickItem *grid = named(u"discoverCatalog"_s);
    ASSERT_TRUE(root && grid);
    // The page's side margins are 28 at these widths: 815 leaves 759 for the content, 816 leaves 760.
    for (const auto &[pageWidth, columns] : {std::pair{815, 1}, std::pair{816, 2}}) {
        // The page's width is set directly as well as the window's, so that the grid gets exactly
        // the width under test.
        root->setWidth(pageWidth);
        window().resize(pageWidth, int(root->height()));
        window().grabWindow();
        const qreal width = grid->width();
        EXPECT_DOUBLE_EQ(width, pageWidth - 56);
        EXPECT_EQ(grid->property("columns").toInt(), columns) << width;
        const auto cards = visualDescendants(grid, u"storeToolCard"_s);
        ASSERT_FALSE(cards.isEmpty());
        // Columns are 12 apart. Two columns in 760 give (760 - 12) / 2 = 374 each; for a single
        // column the gap term is 0 and the card takes the full 759.
        EXPECT_DOUBLE_EQ(cards.first()->width(), (width - (columns * 12 - 12)) / columns);
        shoot(columns == 1 ? u"one_column"_s : u"two_columns"_s);
    }
}

QStringList keysOf(StoreCardList *list)
{
    QStringList out;
    for (const StoreCard &c : list->cards())
        out << c.key;
    return out;
}

// A rank of 0 means that the card shows no number; ranked lists count from 1.
QList<int> ranksOf(StoreCardList *list)
{
    QList<int> out;
    for (const StoreCard &c : list->cards())
        out << c.rank;
    return out;
}

// One way into a browse page and what the page has to start with. `ranked` expects rank 1 on the
// first row, otherwise 0.
struct BrowseCase {
    std::function<void(DiscoverPageController &)> open;
    QString title;
    QStringList keys;
    bool ranked;
    bool categories;
};

// The catalog lists its agents by name.
const QStringList allKeys{u"ai_tool:cal"_s, u"ai_tool:busy"_s, u"ai_tool:mail"_s, u"ai_tool:soon"_s,
                          u"skill:s1"_s,    u"skill:s2"_s,     u"skill:s3"_s};

TEST_F(DiscoverView, EverySeeAllAndQuickLinkOpensItsBrowsePage)
{
    showStorefront();
    // The cases share one page, so the paid chart chosen for "Top Paid" is still chosen
    // afterwards. "See all" follows that choice, but the "Top charts" quick link further down must
    // open the free chart regardless.
    const std::vector<BrowseCase> cases{
        {[](auto &p) { p.seeAll(u"explore"_s); }, u"Explore"_s, allKeys, false, false},
        {[](auto &p) { p.seeAll(u"trending"_s); },
         u"Trending"_s,
         {u"skill:s2"_s, u"ai_tool:cal"_s},
         false,
         false},
        {[](auto &p) { p.seeAll(u"topCharts"_s); }, u"Top Free"_s, {u"skill:s1"_s}, true, false},
        {[](auto &p) {
             p.selectTopChart(true);
             p.seeAll(u"topCharts"_s);
         },
         u"Top Paid"_s,
         {u"ai_tool:cal"_s},
         true,
         false},
        {[](auto &p) { p.seeAllSection(0); },
         u"Editors' picks"_s,
         {u"ai_tool:cal"_s, u"skill:s2"_s, u"skill:s3"_s},
         false,
         false},
        {[](auto &p) { p.openQuickLink(u"Trending"_s); },
         u"Trending"_s,
         {u"skill:s2"_s, u"ai_tool:cal"_s},
         false,
         false},
        {[](auto &p) { p.openQuickLink(u"Top charts"_s); }, u"Top Free"_s, {u"skill:s1"_s}, true, false},
        {[](auto &p) { p.openQuickLink(u"Categories"_s); }, u"Browse by category"_s, allKeys, false, true},
        {[](auto &p) { p.openQuickLink(u"All items"_s); }, u"All Skills and AI tools"_s, allKeys, false,
         false},
    };
    for (const BrowseCase &c : cases) {
        // Made anew for every case, so that exactly one push is counted for each way in.
        QSignalSpy pushed(page.get(), &DiscoverPageController::pagePushRequested);
        c.open(*page);
        ASSERT_EQ(pushed.size(), 1) << c.title.toStdString();
        EXPECT_EQ(pushed.at(0).at(0).toUrl(), DiscoverPageController::browsePageSource);
        auto *browse =
            pushed.at(0).at(1).toMap().value(u"controller"_s).value<StorefrontBrowseController *>();
        ASSERT_TRUE(browse);
        EXPECT_EQ(browse->state().title, c.title);
        EXPECT_EQ(browse->state().searchHint, u"Search "_s + c.title);
        EXPECT_EQ(keysOf(browse->rows()), c.keys) << c.title.toStdString();
        EXPECT_EQ(browse->rows()->cards().first().rank, c.ranked ? 1 : 0) << c.title.toStdString();
        EXPECT_EQ(browse->state().showsCategories, c.categories);
        // The chips are built only for the page that shows categories; elsewhere the list has to
        // be empty, not just hidden.
        EXPECT_EQ(browse->categories()->count() > 0, c.categories);
        // Gives the browse controller back before the next case opens its own, as the shell would
        // after closing the page.
        browse->release();
    }
}

// A storefront of eight skills: seven of them in every ranked list and in two sections, one of
// them landscape, and top charts made of the given free and paid ids.
QByteArray rankedStorefront(const QStringList &topFree, const QStringList &topPaid)
{
    QStringList skills;
    QStringList seven;
    for (int i = 1; i <= 8; ++i) {
        // Skill 3 becomes "s3", "Skill 3" at 30 credits: the first arg() fills both "%1", the
        // second fills "%2".
        skills << u"{\"id\":\"s%1\",\"title\":\"Skill %1\",\"priceCredits\":%2}"_s.arg(i).arg(i * 10);
        // The eighth skill is left out of the rankings and sections, so the whole catalog (eight)
        // can be told apart from a section (seven).
        if (i <= 7)
            seven << u"\"s%1\""_s.arg(i);
    }
    // Turns bare ids into ranking entries of kind "skill". An empty list gives "[]", which stands
    // for a chart without entries.
    const auto ranks = [](const QStringList &ids) -> QString {
        QStringList out;
        for (const QString &id : ids)
            out << u"{\"kind\":\"skill\",\"id\":\"%1\"}"_s.arg(id);
        return u"["_s + out.join(u',') + u"]"_s;
    };
    QStringList sevenIds;
    for (int i = 1; i <= 7; ++i)
        sevenIds << u"s%1"_s.arg(i);
    const QString ids = seven.join(u',');
    const QString text = u"{\"catalog\":[],\"skills\":["_s + skills.join(u',') +
                         u"],\"storefront\":{\"sections\":["_s +
                         u"{\"id\":\"picks\",\"title\":\"Picks\",\"skillIds\":["_s + ids + u"]},"_s +
                         u"{\"id\":\"wide\",\"title\":\"Wide\",\"layout\":\"landscape\",\"skillIds\":["_s +
                         ids + u"]}]},\"trending\":"_s + ranks(sevenIds) + u",\"topFree\":"_s +
                         ranks(topFree) + u",\"topPaid\":"_s + ranks(topPaid) + u"}"_s;
    return text.toUtf8();
}

// Both ends are included: 1 and 7 give seven keys.
QStringList skillKeys(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << u"skill:s%1"_s.arg(i);
    return out;
}

TEST_F(DiscoverView, ListSectionsShowSixRowsButSeeAllAndLandscapeSectionsTakeEveryCard)
{
    QStringList free7 = skillKeys(1, 7);
    QStringList ids7;
    // Iterates over copies, since remove() changes the string: "skill:s1" becomes "s1".
    for (QString key : std::as_const(free7))
        ids7 << key.remove(u"skill:"_s);
    fake.transport->routes.insert(discoverRoute, Reply::json(rankedStorefront(ids7, ids7)));
    ASSERT_TRUE(loadPage({1180, 3600}));
    ASSERT_TRUE(waitFor([&] { return discover->state().storefrontLoaded; }));
    window().grabWindow();
    // `shown` is what the home may hold and `browsed` what "See all" opens with. The home cuts a
    // list at six rows, while the browse page must get the uncut list.
    struct Case {
        QString view;
        std::function<void(DiscoverPageController &)> before;
        std::function<void(DiscoverPageController &)> seeAll;
        // Rows or cards the home holds, and the ids the browse page opens with.
        int shown;
        bool landscape;
        QStringList browsed;
        bool ranked;
    };
    const auto none = [](DiscoverPageController &) {};
    const std::vector<Case> cases{
        {u"discoverExplore"_s, none, [](auto &p) { p.seeAll(u"explore"_s); }, 6, false, skillKeys(1, 8),
         false},
        {u"discoverTrending"_s, none, [](auto &p) { p.seeAll(u"trending"_s); }, 6, false, skillKeys(1, 7),
         false},
        {u"discoverTopCharts"_s, none, [](auto &p) { p.seeAll(u"topCharts"_s); }, 6, false, skillKeys(1, 7),
         true},
        {u"discoverTopCharts"_s, [](auto &p) { p.selectTopChart(true); },
         [](auto &p) { p.seeAll(u"topCharts"_s); }, 6, false, skillKeys(1, 7), true},
        {u"discoverSection-Picks"_s, none, [](auto &p) { p.seeAllSection(0); }, 6, false, skillKeys(1, 7),
         false},
        {u"discoverSection-Wide"_s, none, [](auto &p) { p.seeAllSection(1); }, 7, true, skillKeys(1, 7),
         false},
    };
    for (const Case &c : cases) {
        // Chooses the paid chart where a case needs it. The choice stays for the cases that
        // follow, none of which reads the top charts.
        c.before(*page);
        QCoreApplication::processEvents();
        QQuickItem *view = named(c.view);
        ASSERT_TRUE(view && view->isVisible()) << c.view.toStdString();
        if (c.landscape) {
            // The row of editorial cards holds every card; it builds those in view.
            std::function<QQuickItem *(QQuickItem *)> listUnder = [&](QQuickItem *from) -> QQuickItem * {
                // A depth-first search by class for the first list view below the section.
                if (from->inherits("QQuickListView"))
                    return from;
                for (QQuickItem *child : from->childItems())
                    if (QQuickItem *found = listUnder(child))
                        return found;
                return nullptr;
            };
            QQuickItem *row = listUnder(view);
            ASSERT_TRUE(row);
            // The view's `count` is the number of entries in its model, so it is 7 even while
            // fewer cards have been built.
            EXPECT_EQ(row->property("count").toInt(), c.shown);
            EXPECT_FALSE(visualDescendants(view, u"storeEditorialCard"_s).isEmpty());
            EXPECT_TRUE(visualDescendants(view, u"storeRow"_s).isEmpty());
        } else {
            const auto rows = visualDescendants(view, u"storeRow"_s);
            EXPECT_EQ(rows.size(), c.shown) << c.view.toStdString();
            QStringList ranks;
            for (QQuickItem *row : rows) {
                QQuickItem *rank = findVisual(row, u"storeRank"_s);
                // The rank may be present but hidden in a row, so only visible ones are collected;
                // an unranked section must yield none.
                if (rank && rank->isVisible())
                    ranks << rank->property("text").toString();
            }
            const QStringList firstSix{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
            EXPECT_EQ(ranks, c.ranked ? firstSix : QStringList()) << c.view.toStdString();
        }
        QSignalSpy pushed(page.get(), &DiscoverPageController::pagePushRequested);
        c.seeAll(*page);
        ASSERT_EQ(pushed.size(), 1) << c.view.toStdString();
        auto *browse =
            pushed.at(0).at(1).toMap().value(u"controller"_s).value<StorefrontBrowseController *>();
        ASSERT_TRUE(browse);
        EXPECT_EQ(keysOf(browse->rows()), c.browsed) << c.view.toStdString();
        // Rank 7 on the last row shows that numbering goes on past the six rows of the home.
        EXPECT_EQ(browse->rows()->cards().last().rank, c.ranked ? 7 : 0) << c.view.toStdString();
        browse->release();
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(DiscoverView, TopChartChipsShowEachNonEmptyChartAndSelectTheShownOne)
{
    // A chip appears only for a chart that has entries. The last three flags tell which chips are
    // visible and whether the paid one is selected; an empty title marks the case in which there
    // is no chart to open.
    struct Case {
        QString what;
        QStringList topFree, topPaid;
        // A tap on the paid chip before reading.
        bool tapPaid;
        bool freeChip, paidChip, paidSelected;
        QStringList shown;
        QString seeAllTitle;
    };
    // Run in order on one page: the user's choice of the paid chart outlives a storefront update.
    const std::vector<Case> cases{
        {u"both charts, free first"_s,
         {u"s1"_s, u"s2"_s},
         {u"s3"_s},
         false,
         true,
         true,
         false,
         skillKeys(1, 2),
         u"Top Free"_s},
        {u"the paid chip tapped"_s,
         {u"s1"_s, u"s2"_s},
         {u"s3"_s},
         true,
         true,
         true,
         true,
         {u"skill:s3"_s},
         u"Top Paid"_s},
        {u"the paid chart emptied after it was chosen"_s,
         {u"s1"_s, u"s2"_s},
         {},
         false,
         true,
         false,
         false,
         skillKeys(1, 2),
         u"Top Free"_s},
        {u"the paid chart back, still chosen"_s,
         {u"s1"_s},
         {u"s4"_s},
         false,
         true,
         true,
         true,
         {u"skill:s4"_s},
         u"Top Paid"_s},
        {u"only paid"_s,
         {},
         {u"s3"_s, u"s5"_s},
         false,
         false,
         true,
         true,
         {u"skill:s3"_s, u"skill:s5"_s},
         u"Top Paid"_s},
        {u"only free"_s, {u"s6"_s}, {}, false, true, false, false, {u"skill:s6"_s}, u"Top Free"_s},
        {u"neither"_s, {}, {}, false, false, false, false, {}, {}},
    };
    fake.transport->routes.insert(discoverRoute, Reply::json(rankedStorefront({}, {})));
    ASSERT_TRUE(loadPage({1180, 3600}));
    ASSERT_TRUE(waitFor([&] { return discover->state().storefrontLoaded; }));
    for (const Case &c : cases) {
        // The reply is replaced before retry() asks for it, so the next load brings this case's
        // charts into the page that is already open.
        fake.transport->routes.insert(discoverRoute, Reply::json(rankedStorefront(c.topFree, c.topPaid)));
        discover->retry();
        // Waits on the sizes alone, so neighbouring cases need different sizes or the same ids.
        // The first two are alike in both, and the wait may end at once there without harm.
        ASSERT_TRUE(waitFor([&] {
            return discover->state().topFree.size() == c.topFree.size() &&
                   discover->state().topPaid.size() == c.topPaid.size();
        })) << c.what.toStdString();
        window().grabWindow();
        QQuickItem *charts = named(u"discoverTopCharts"_s);
        QQuickItem *freeChip = findVisual(window().contentItem(), u"discoverTopFreeChip"_s);
        QQuickItem *paidChip = findVisual(window().contentItem(), u"discoverTopPaidChip"_s);
        ASSERT_TRUE(charts && freeChip && paidChip);
        if (c.tapPaid) {
            QTest::mouseClick(
                &window(), Qt::LeftButton, {},
                paidChip->mapToScene({paidChip->width() / 2, paidChip->height() / 2}).toPoint());
            window().grabWindow();
        }
        // With both charts empty the whole section goes, not just its chips.
        EXPECT_EQ(charts->isVisible(), c.freeChip || c.paidChip) << c.what.toStdString();
        EXPECT_EQ(freeChip->isVisible(), c.freeChip) << c.what.toStdString();
        EXPECT_EQ(paidChip->isVisible(), c.paidChip) << c.what.toStdString();
        // The selection of hidden chips has no meaning, so it is checked only while the section is
        // on show.
        if (c.freeChip || c.paidChip) {
            EXPECT_EQ(freeChip->property("selected").toBool(), !c.paidSelected) << c.what.toStdString();
            EXPECT_EQ(paidChip->property("selected").toBool(), c.paidSelected) << c.what.toStdString();
        }
        // The chart falls back to the free list when the paid one is emptied, yet returns to the
        // paid one as soon as it has entries again: the user's choice is kept, and only its
        // display gives way.
        EXPECT_EQ(keysOf(page->topChart()), c.shown) << c.what.toStdString();
        QStringList ranks;
        for (const int rank : ranksOf(page->topChart()))
            ranks << QString::number(rank);
        QStringList expectedRanks;
        // Numbers run from 1 without gaps in whichever chart is shown; an empty chart expects an
        // empty list.
        for (int i = 1; i <= c.shown.size(); ++i)
            expectedRanks << QString::number(i);
        EXPECT_EQ(ranks, expectedRanks) << c.what.toStdString();
        if (c.seeAllTitle.isEmpty())
            continue;
        QSignalSpy pushed(page.get(), &DiscoverPageController::pagePushRequested);
        page->seeAll(u"topCharts"_s);
        ASSERT_EQ(pushed.size(), 1) << c.what.toStdString();
        auto *browse =
            pushed.at(0).at(1).toMap().value(u"controller"_s).value<StorefrontBrowseController *>();
        ASSERT_TRUE(browse);
        EXPECT_EQ(browse->state().title, c.seeAllTitle) << c.what.toStdString();
        EXPECT_EQ(keysOf(browse->rows()), c.shown) << c.what.toStdString();
        browse->release();
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(DiscoverView, TheBrowsePageFiltersByKindCategoryAndTextAndRanksOnlyUnfiltered)
{
    showStorefront();
    // Opened straight from the full list with ranks and category chips both on, a combination that
    // makes every filter available on one page.
    StorefrontBrowseController *browse = page->openBrowse(u"Top Free"_s, page->home().all, true, true);
    ASSERT_TRUE(load("import QtQuick\nimport Osvara.Store\nStorefrontBrowsePage {}",
                     {{u"controller"_s, QVariant::fromValue(browse)}}, {1180, 900}));
    window().grabWindow();
    QStringList shown = texts();
    for (const QString &text : {u"Top Free"_s, u"All"_s, u"Skills"_s, u"AI tools"_s, u"Communication"_s,
                                u"Email"_s, u"General"_s, u"Productivity"_s, u"1"_s, u"2"_s, u"3"_s})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    EXPECT_EQ(named(u"browseSearch"_s)->property("placeholderText").toString(), u"Search Top Free"_s);
    EXPECT_EQ(ranksOf(browse->rows()), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    shoot(u"browse_top_free"_s);

    // Choosing "AI tools" hides the numbers; "All" brings them back.
    QQuickItem *tools = named(u"browseKind-AI tools"_s);
    ASSERT_TRUE(tools);
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      tools->mapToScene({tools->width() / 2, tools->height() / 2}).toPoint());
    ASSERT_TRUE(waitFor([&] { return browse->filter().kind == u"AI tools"_s; }));
    EXPECT_EQ(keysOf(browse->rows()),
              (QStringList{u"ai_tool:cal"_s, u"ai_tool:busy"_s, u"ai_tool:mail"_s, u"ai_tool:soon"_s}));
    // A kind filter leaves a partial list, and a position in it would no longer be a place in the
    // chart, so all ranks drop to 0.
    EXPECT_EQ(ranksOf(browse->rows()), (QList<int>{0, 0, 0, 0}));
    browse->setKind(u"All"_s);
    EXPECT_EQ(ranksOf(browse->rows()).first(), 1);

    // A query of spaces keeps every item and hides the ranks.
    QQuickItem *search = named(u"browseSearch"_s);
    search->forceActiveFocus();
    QTest::keyClick(&window(), Qt::Key_Space);
    QTest::keyClick(&window(), Qt::Key_Space);
    // The query is stored as typed, with both spaces. It matches every item, yet the ranks go as
    // soon as the text isn't empty, so the two rules look at the query in different ways.
    ASSERT_TRUE(waitFor([&] { return browse->state().query == u"  "_s; }));
    EXPECT_EQ(browse->rows()->count(), 7);
    EXPECT_EQ(ranksOf(browse->rows()).first(), 0);

    // A chip filters by category; the chips stay those of the whole list.
    browse->setQuery({});
    QQuickItem *email = named(u"browseCategory-email"_s);
    ASSERT_TRUE(email);
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      email->mapToScene({email->width() / 2, email->height() / 2}).toPoint());
    ASSERT_TRUE(waitFor([&] { return browse->filter().category == u"email"_s; }));
    EXPECT_EQ(keysOf(browse->rows()), QStringList{u"skill:s1"_s});
    // A category keeps the numbers on, unlike a kind or a text, but counts them afresh: "s1" was
    // fifth in the full list and is first here.
    EXPECT_EQ(ranksOf(browse->rows()), QList<int>{1});
    // "All" and four categories remain: communication, email, general and productivity. Chips
    // built from the filtered rows would leave no way to switch to another category.
    EXPECT_EQ(browse->categories()->count(), 5);
    window().grabWindow();
    shoot(u"browse_category"_s);
}

TEST_F(DiscoverView, OpeningFromABrowsePageRefreshesItsItemsOnceThePageClosedAndTheStorefrontReloaded)
{
    showStorefront();
    StorefrontBrowseController *browse = page->openBrowse(u"Trending"_s, page->home().trending);
    browse->setQuery(u"a"_s);
    QSignalSpy pushed(page.get(), &DiscoverPageController::pushRequested);
    bool done = false;
    // The returned operation ends only after the pushed page has closed and the storefront has
    // been loaded again, so the callback is attached before either happens.
    browse->openItem(u"ai_tool:cal"_s).onFinished(nullptr, [&](const core::Done &) { done = true; });
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.at(0).at(0).toString(), core::routes::serviceDetail);
    // Gives an early finish the chance to show itself: opening the route alone must not complete
    // the operation.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_EQ(browse->rows()->cards().at(1).actionLabel, u"Get"_s);

    // Meanwhile the calendar was acquired and the skill was withdrawn.
    QString next = QString::fromUtf8(storefront);
    next.replace(u"\"acquisitionPriceCents\":1200,\"acquired\":false"_s,
                 u"\"acquisitionPriceCents\":1200,\"acquired\":true"_s);
    // Renaming the id makes the key "skill:s2" unknown, which is how a withdrawn skill looks to
    // the open browse page.
    next.replace(u"{\"id\":\"s2\""_s, u"{\"id\":\"s2-gone\""_s);
    fake.transport->routes.insert(discoverRoute, Reply::json(next.toUtf8()));
    page->pageClosed(core::routes::serviceDetail);
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The filter stays; the owned calendar reads "Open"; the dropped key is gone.
    EXPECT_EQ(browse->state().query, u"a"_s);
    // The open page keeps its own keys and looks each up again in the new storefront. "Calendar"
    // is found with its new state, and the skill's key finds nothing and is dropped.
    EXPECT_EQ(keysOf(browse->rows()), QStringList{u"ai_tool:cal"_s});
    EXPECT_EQ(browse->rows()->cards().first().actionLabel, u"Open"_s);

    // An item that opens nothing leaves the page as it was.
    bool second = false;
    browse->openItem(u"ai_tool:none"_s).onFinished(nullptr, [&](const core::Done &) { second = true; });
    // Read without running the event loop: when there is no page to open, the operation has to be
    // finished already, as no closing would ever end it.
    EXPECT_TRUE(second);
    EXPECT_EQ(keysOf(browse->rows()), QStringList{u"ai_tool:cal"_s});
}

// Six entries belong to the user: two agents that are on, one installed but off, one bought but
// not installed, and two owned skills. "Elsewhere" and "Other" are neither installed nor owned and
// must stay out.
constexpr const char *bigCollection = R"({"catalog":[
      {"manifest":{"id":"a1","name":"Atlas"},"installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0"},
      {"manifest":{"id":"a2","name":"Beacon"},"installed":true,"enabled":false,"installedVersion":"1.0"},
      {"manifest":{"id":"a3","name":"Compass"},"installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0"},
      {"manifest":{"id":"a4","name":"Dial"},"acquisitionPriceCents":100,"acquired":true},
      {"manifest":{"id":"x","name":"Elsewhere"}}],
    "skills":[{"id":"s1","title":"Poems","owned":true},{"id":"s2","title":"Recipes","owned":true},{"id":"s3","title":"Other"}]})";

TEST_F(DiscoverView, TheCollectionShowsThreeRowsInPlaceAndMoreInAPagerOfThrees)
{
    // Mail Desk, Drive Sync and the owned skill: one page in place.
    showStorefront();
    EXPECT_EQ(page->collectionPages()->count(), 1);
    QQuickItem *home = named(u"discoverCollection"_s);
    ASSERT_TRUE(home && home->isVisible());
    // Searches only inside the home's collection section, so that rows of the same name in the
    // results aren't picked up.
    const auto inHome = [&](const QString &name) { return findVisual(home, name); };
    EXPECT_FALSE(inHome(u"storeCollectionPager"_s)->isVisible());
    QQuickItem *inPlace = inHome(u"storeCollectionInPlace"_s);
    ASSERT_TRUE(inPlace && inPlace->isVisible());
    const auto rows = visualDescendants(inPlace, u"storeCompactRow"_s);
    // The mail agent, the drive agent and the owned skill fill one page exactly, which is the
    // largest collection drawn without a pager.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows.first()->height(), 94);

    // Four agents and two skills: agent, agent, agent | agent, skill, skill.
    fake.transport->routes.insert(discoverRoute, Reply::json(bigCollection));
    discover->retry();
    // A second page of entries is the sign that the new storefront has arrived: six entries in
    // threes make two pages.
    ASSERT_TRUE(waitFor([&] { return page->collectionPages()->count() == 2; }));
    EXPECT_EQ(keysOf(page->collectionPages()->cardsAt(0)),
              (QStringList{u"ai_tool:a1"_s, u"ai_tool:a2"_s, u"ai_tool:a3"_s}));
    EXPECT_EQ(keysOf(page->collectionPages()->cardsAt(1)),
              (QStringList{u"ai_tool:a4"_s, u"skill:s1"_s, u"skill:s2"_s}));
    window().grabWindow();
    QQuickItem *pager = inHome(u"storeCollectionPager"_s);
    ASSERT_TRUE(pager->isVisible());
    EXPECT_FALSE(inHome(u"storeCollectionInPlace"_s)->isVisible());
    EXPECT_DOUBLE_EQ(pager->height(), 284);
    const auto pages = visualDescendants(pager, u"storeCollectionPage"_s);
    ASSERT_FALSE(pages.isEmpty());
    // A page is narrower than the pager, and the remaining 8 percent lets the next page show at
    // the edge.
    EXPECT_DOUBLE_EQ(pages.first()->width(), pager->width() * 0.92);
    // The next page shows at the edge, apart from the first page's buttons: its logos never sit
    // against them as if a row had two.
    ASSERT_EQ(pages.size(), 2);
    auto byPlace = pages;
    // The list of found items needn't follow their position on screen, so they are sorted by their
    // left edge within the pager.
    std::sort(byPlace.begin(), byPlace.end(), [&](QQuickItem *a, QQuickItem *b) {
        return a->mapToItem(pager, QPointF()).x() < b->mapToItem(pager, QPointF()).x();
    });
    // Finds the right edge of the furthest button on the first page, measured in the pager's
    // coordinates so it can be compared with the start of the next page.
    qreal buttonsEnd = 0;
    for (QQuickItem *button : visualDescendants(byPlace.at(0), u"storeActionButton"_s))
        buttonsEnd = std::max(buttonsEnd, button->mapToItem(pager, QPointF(button->width(), 0)).x());
    const qreal nextStart = byPlace.at(1)->mapToItem(pager, QPointF()).x();
    // If no button were found, the end would remain 0 and the distance check below would pass for
    // the wrong reason.
    EXPECT_GT(buttonsEnd, 0);
    EXPECT_GE(nextStart - buttonsEnd, 24);
    // The second page has to begin inside the pager, or the hint that there is more to see would
    // be lost.
    EXPECT_LT(nextStart, pager->width());
    shoot(u"collection_pager"_s);
}

TEST_F(DiscoverView, TheCollectionPageListsAgentsThenSkillsAndClosesBeforeUsingAnAgent)
{
    fake.transport->routes.insert(discoverRoute, Reply::json(bigCollection));
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitFor([&] { return discover->state().storefrontLoaded; }));
    QSignalSpy pushed(page.get(), &DiscoverPageController::pagePushRequested);
    window().grabWindow();
    QQuickItem *viewAll = findVisual(named(u"discoverCollection"_s), u"storeViewAll"_s);
    ASSERT_TRUE(viewAll && viewAll->isVisible());
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      viewAll->mapToScene({viewAll->width() / 2, viewAll->height() / 2}).toPoint());
    ASSERT_TRUE(waitFor([&] { return pushed.size() == 1; }));
    EXPECT_EQ(pushed.at(0).at(0).toUrl(), DiscoverPageController::collectionPageSource);
    auto *collection = pushed.at(0).at(1).toMap().value(u"controller"_s).value<YourCollectionController *>();
    ASSERT_TRUE(collection);
    // The page isn't opened by a shell here, so the test loads it itself with the controller that
    // the push signal carried.
    ASSERT_TRUE(load("import QtQuick\nimport Osvara.Store\nYourCollectionPage {}",
                     {{u"controller"_s, QVariant::fromValue(collection)}}, {1000, 800}));
    window().grabWindow();
    EXPECT_EQ(keysOf(collection->entries()), (QStringList{u"ai_tool:a1"_s, u"ai_tool:a2"_s, u"ai_tool:a3"_s,
                                                          u"ai_tool:a4"_s, u"skill:s1"_s, u"skill:s2"_s}));
    QStringList labels;
    for (const StoreCard &c : collection->entries()->cards())
        labels << c.actionLabel;
    // "Use in Work" needs an agent that is installed and on (Atlas and Compass). Beacon is off and
    // Dial only bought, so both read "Open", as skills do.
    EXPECT_EQ(labels,
              (QStringList{u"Use in Work"_s, u"Open"_s, u"Use in Work"_s, u"Open"_s, u"Open"_s, u"Open"_s}));
    EXPECT_TRUE(texts().contains(u"Your collection"_s));
    shoot(u"collection_page"_s);

    // The rows follow the catalog: Atlas turned off reads "Open".
    QString next = QString::fromUtf8(bigCollection);
    next.replace(u"\"name\":\"Atlas\"},\"installed\":true,\"enabled\":true"_s,
                 u"\"name\":\"Atlas\"},\"installed\":true,\"enabled\":false"_s);
    // Applied to the catalog while the collection page is open; its controller has to follow
    // without being opened again.
    catalog->applyDiscoverCatalog(storetest::object(next.toUtf8().constData()), false);
    ASSERT_TRUE(waitFor([&] { return collection->entries()->cards().first().actionLabel == u"Open"_s; }));

    // "Use in Work" closes the page first, then the shell switches to Work.
    QStringList order;
    QObject::connect(collection, &YourCollectionController::closeRequested, [&] { order << u"close"_s; });
    QObject::connect(page.get(), &DiscoverPageController::useAgentRequested,
                     [&](const QString &id) { order << u"use:"_s + id; });
    QQuickItem *root = named(u"yourCollectionPage"_s);
    // The page's own signal is declared in QML and is found by its text signature, with a `var`
    // parameter seen as QVariant.
    QSignalSpy closed(root, SIGNAL(closeRequested(QVariant)));
    collection->activate(u"ai_tool:a3"_s);
    EXPECT_EQ(order, (QStringList{u"close"_s, u"use:a3"_s}));
    EXPECT_EQ(closed.size(), 1);
    // Any other entry opens its page.
    QSignalSpy routes(page.get(), &DiscoverPageController::pushRequested);
    collection->activate(u"skill:s2"_s);
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes.at(0).at(0).toString(), core::routes::creatorPromptDetail);
}

// The upper end is left out: 0 and 10 give "k0" to "k9". The title equals the key, so a row's
// content can be told from its title as well.
QList<StoreCard> cardsOfKeys(int from, int to)
{
    QList<StoreCard> out;
    for (int i = from; i < to; ++i) {
        StoreCard c;
        c.key = u"k"_s + QString::number(i);
        c.title = c.key;
        out << c;
    }
    return out;
}

// Row signals are counted to tell the two ways of updating apart: matching by key, with moves,
// inserts and removes, or overwriting rows from the top and adjusting the length at the end.
TEST(StoreCards, FewChangesUpdateByKeyAndManyRewriteTheRowsInPlace)
{
    // The spies come after the first ten cards are set, so that filling the list isn't counted.
    // Each case then starts from the rows that the previous case left.
    StoreCardList list;
    list.setCards(cardsOfKeys(0, 10));
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&list, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserts(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
    // `tail` is positive for rows added at the end and negative for rows dropped there. The two
    // counts are read only when `inPlace` is true.
    struct Case {
        QList<StoreCard> next;
        bool inPlace;
        // Rows the in-place rewrite reports changed, and rows it adds or drops at the end.
        int changed = 0;
        int tail = 0;
    };
    QList<StoreCard> swapped = cardsOfKeys(0, 10);
    swapped.swapItemsAt(0, 9);
    // Makes "k700", "k701", "k702", "k503". The case before leaves "k500" to "k503", so only the
    // last row matches and three are rewritten.
    QList<StoreCard> mostlyNew = cardsOfKeys(700, 703);
    mostlyNew.append(cardsOfKeys(503, 504));
    QList<StoreCard> oneMore = mostlyNew;
    oneMore.append(cardsOfKeys(9, 10));
    // The cases sit around the limit. With 64 new keys on top of undoing the swap the list is
    // rewritten, while one more key after that is a plain insert. Going from 75 rows to 3 drops 72
    // = 8 + 64 at the end, and going from those 3 to 100 rewrites 3 and adds 97.
    const std::vector<Case> cases{
        {swapped, false},
        // Ten kept, 64 more at the end: the two swapped rows and what lies between them change in
        // place, and the tail comes in one insert.
        {cardsOfKeys(0, 10 + StoreCardList::rewriteAbove), true, 10, StoreCardList::rewriteAbove},
        {cardsOfKeys(0, 11 + StoreCardList::rewriteAbove), false},
        {cardsOfKeys(0, 3), true, 0, -(8 + StoreCardList::rewriteAbove)},
        {cardsOfKeys(500, 600), true, 3, 97},
        {cardsOfKeys(500, 504), true, 0, -96},
        // Three new keys and one kept: rewritten rather than three inserts and three removes.
        {mostlyNew, true, 3, 0},
        {oneMore, false},
    };
    for (const Case &c : cases) {
        resets.clear();
        moves.clear();
        inserts.clear();
        removes.clear();
        changes.clear();
        list.setCards(c.next);
        QStringList keys;
        for (const StoreCard &card : list.cards())
            keys << card.key;
        QStringList expected;
        for (const StoreCard &card : c.next)
            expected << card.key;
        EXPECT_EQ(keys, expected);
        EXPECT_TRUE(resets.isEmpty()) << c.next.size();
        if (!c.inPlace) {
            // An update by key must show at least one structural signal; which of them it uses is
            // left open.
            EXPECT_FALSE(moves.isEmpty() && inserts.isEmpty() && removes.isEmpty()) << c.next.size();
            continue;
        }
        // Moves belong only to the update by key. A single one here would mean that rows were
        // matched instead of overwritten.
        EXPECT_TRUE(moves.isEmpty()) << c.next.size();
        // Both ends of a changed range are included, so rows 0 to 9 count as 9 - 0 + 1 = 10.
        int changed = 0;
        for (const QList<QVariant> &change : std::as_const(changes))
            changed += change.at(1).toModelIndex().row() - change.at(0).toModelIndex().row() + 1;
        EXPECT_EQ(changed, c.changed) << c.next.size();
        EXPECT_LE(changes.size(), 1);
        // Inserted rows count up and removed ones down, again with both ends included, so one
        // number describes the change in length.
        int tail = 0;
        for (const QList<QVariant> &insert : std::as_const(inserts))
            tail += insert.at(2).toInt() - insert.at(1).toInt() + 1;
        for (const QList<QVariant> &remove : std::as_const(removes))
            tail -= remove.at(2).toInt() - remove.at(1).toInt() + 1;
        EXPECT_EQ(tail, c.tail) << c.next.size();
        // At most one signal may change the length, as many small steps would cost the view a
        // layout each.
        EXPECT_LE(inserts.size() + removes.size(), 1);
    }
}

TEST(StoreCards, RowsDroppedOrAddedAmongKeptOnesComeAndGoInRunsWithoutMovingTheOthers)
{
    const auto keysOf = [](const QList<StoreCard> &cards) {
        QStringList keys;
        for (const StoreCard &card : cards)
            keys << card.key;
        return keys;
    };
    const auto without = [](QList<StoreCard> cards, const QList<int> &rows) {
        // Removes from the highest index down, so the lower indexes remain right. The rows must
        // therefore be given in ascending order.
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            cards.removeAt(rows.at(i));
        return cards;
    };
    const QList<StoreCard> all = cardsOfKeys(0, 40);
    struct Case {
        const char *name;
        QList<StoreCard> before, after;
        int removeRuns, removed, insertRuns, inserted;
    };
    QList<StoreCard> grown = without(all, {3, 4, 20});
    // Puts "k100" and "k101" at rows 10 and 11: the number is read from the key after its first
    // letter, so 10 + 101 - 100 = 11. With "k200" at the end this makes two inserted runs of three
    // rows, against two removed runs, rows 3 to 4 and row 20.
    for (const StoreCard &card : cardsOfKeys(100, 102))
        grown.insert(10 + card.key.mid(1).toInt() - 100, card);
    grown.append(cardsOfKeys(200, 201));
    const std::vector<Case> cases{
        // A letter typed: rows drop out of the results, the rest stay where they were.
        {"one dropped near the top", all, without(all, {1}), 1, 1, 0, 0},
        {"runs dropped", all, without(all, {2, 3, 4, 30, 31}), 2, 5, 0, 0},
        // A letter erased: rows come back between the kept ones.
        {"runs back", without(all, {2, 3, 4, 30, 31}), all, 0, 0, 2, 5},
        {"dropped and new together", all, grown, 2, 3, 2, 3},
    };
    // Every case gets a list of its own, so the result depends only on its `before` and `after`.
    for (const Case &c : cases) {
        StoreCardList list;
        list.setCards(c.before);
        QSignalSpy moves(&list, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserts(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        list.setCards(c.after);
        EXPECT_EQ(keysOf(list.cards()), keysOf(c.after)) << c.name;
        EXPECT_TRUE(moves.isEmpty()) << c.name;
        EXPECT_TRUE(resets.isEmpty()) << c.name;
        // The number of signals gives the runs and the sum of their ranges the rows. Checking both
        // ensures that neighbouring rows are joined in one signal.
        int removed = 0;
        for (const QList<QVariant> &remove : std::as_const(removes))
            removed += remove.at(2).toInt() - remove.at(1).toInt() + 1;
        int inserted = 0;
        for (const QList<QVariant> &insert : std::as_const(inserts))
            inserted += insert.at(2).toInt() - insert.at(1).toInt() + 1;
        EXPECT_EQ(removes.size(), c.removeRuns) << c.name;
        EXPECT_EQ(removed, c.removed) << c.name;
        EXPECT_EQ(inserts.size(), c.insertRuns) << c.name;
        EXPECT_EQ(inserted, c.inserted) << c.name;
    }
}

TEST(StoreCards, SharedCardsChangeOnlyWhereTheirValueDoes)
{
    // The list takes shared cards here, so an unchanged row can be recognised by its pointer, and
    // a remade card by its value.
    QList<StoreCardRef> made;
    for (const StoreCard &card : cardsOfKeys(0, 10))
        made << std::make_shared<const StoreCard>(card);
    StoreCardList list;
    list.setCards(made);
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
    // Copies one card and gives it the title; the other nine entries still point to the same
    // objects as in `made`.
    const auto withTitle = [&](int at, const QString &title) {
        StoreCard card = *made.at(at);
        card.title = title;
        QList<StoreCardRef> next = made;
        next[at] = std::make_shared<const StoreCard>(card);
        return next;
    };
    struct Case {
        QList<StoreCardRef> next;
        QList<int> changedRows;
    };
    // Each case is compared with the one before it. That is why `made` reports nothing the first
    // time but row 3 the last time, when "Renamed" turns back into "k3".
    const std::vector<Case> cases{
        {made, {}},
        // A card made again with the same value is no change.
        {withTitle(5, u"k5"_s), {}},
        {withTitle(3, u"Renamed"_s), {3}},
        {made, {3}},
    };
    for (const Case &c : cases) {
        changes.clear();
        list.setCards(c.next);
        QList<int> rows;
        for (const QList<QVariant> &change : std::as_const(changes)) {
            // One signal may span several rows, so each range is unfolded into single row numbers
            // before comparing.
            for (int row = change.at(0).toModelIndex().row(); row <= change.at(1).toModelIndex().row(); ++row)
                rows << row;
        }
        EXPECT_EQ(rows, c.changedRows);
        QStringList titles;
        // Reads through the model's role, the way a view does, so a value that was stored but not
        // handed out would be noticed.
        for (int row = 0; row < list.rowCount(); ++row)
            titles << list.data(list.index(row), StoreCardList::CardRole).value<StoreCard>().title;
        QStringList expected;
        for (const StoreCardRef &card : c.next)
            expected << card->title;
        EXPECT_EQ(titles, expected);
    }
}

TEST(StoreCards, PagesPutTheirEntriesIntoTheRowsTheyHave)
{
    struct Case {
        bool pages;
        // The rows of the first page inserted or moved while its three entries shift by one.
        bool rowsMade;
    };
    // The same shift is done in both modes: pages overwrite the rows they have, while ordinary
    // sections match their cards by key.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        StoreSectionList list;
        list.setPages(c.pages);
        // Cuts the keys into threes, with a shorter last one: 1 to 7 gives k1-k3 and k4-k6, and 0
        // to 7 gives k0-k2, k3-k5 and k6 alone.
        const auto pagesOf = [](int from, int to) {
            QList<StoreSectionList::Section> out;
            for (int i = from; i < to; i += 3) {
                StoreSectionList::Section page;
                for (const StoreCard &card : cardsOfKeys(i, std::min(i + 3, to)))
                    page.cards << std::make_shared<const StoreCard>(card);
                out << page;
            }
            return out;
        };
        list.setSections(pagesOf(1, 7));
        // Kept across the next setSections(): the first section has to go on using the same list
        // object, or the spies would hear nothing of the change.
        StoreCardList *first = list.cardsAt(0);
        ASSERT_TRUE(first);
        QSignalSpy inserts(first, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(first, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(first, &QAbstractItemModel::dataChanged);
        // An entry comes in before the first: every entry moves one row on.
        list.setSections(pagesOf(0, 7));
        QStringList keys;
        for (const StoreCard &card : first->cards())
            keys << card.key;
        EXPECT_EQ(keys, (QStringList{u"k0"_s, u"k1"_s, u"k2"_s}));
        EXPECT_EQ(list.count(), 3);
        // In page mode the three rows are overwritten and reported as one change. Otherwise "k0"
        // is inserted and "k3" goes, and no row that stays has a changed value.
        EXPECT_EQ(!inserts.isEmpty() || !moves.isEmpty(), c.rowsMade) << c.pages;
        EXPECT_EQ(changes.size(), c.pages ? 1 : 0) << c.pages;
    }
}

TEST(StoreCards, ThePriceUnderTheButtonIsFreeOrCreditsGroupedInEnglish)
{
    // Zero has a word of its own, the unit is "credits" even for 1, and the largest int shows that
    // the digits are grouped in threes without overflowing.
    const std::vector<std::pair<int, QString>> cases{
        {0, u"Free"_s},
        {1, u"1 credits"_s},
        {999, u"999 credits"_s},
        {1200, u"1,200 credits"_s},
        {std::numeric_limits<int>::max(), u"2,147,483,647 credits"_s},
    };
    for (const auto &[credits, text] : cases)
        EXPECT_EQ(StoreCard::priceTextOf(credits), text) << credits;
}

// Takes over the whole Discover fixture and runs it once for each theme case; the tests below must
// use loadThemedStorefront() in place of showStorefront().
class DiscoverThemes : public test::ThemedViewTest<DiscoverView> {
protected:
    // The page in the theme of the case, its storefront loaded.
    void loadThemedStorefront()
    {
        fake.transport->routes.insert(discoverRoute, Reply::json(storefront));
        QQuickItem *root =
            load(test::themedPage("import Osvara.Store", "DiscoverPageController",
                                  "DiscoverPage { anchors.fill: parent; controller: root.controller }"),
                 {{u"controller"_s, QVariant::fromValue(page.get())}}, {1180, 1200});
        // Confirms that the loaded root really has the theme of the case before any colour is
        // compared.
        ASSERT_TRUE(themed(root));
        ASSERT_TRUE(waitFor([&] { return discover->state().storefrontLoaded; }));
    }
};

TEST_P(DiscoverThemes, TheStorefrontWearsTheThemesPalette)
{
    // A failed ASSERT inside the helper leaves only the helper, so the wrapper is needed to end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(loadThemedStorefront());
    // Texts on the page's own grounds; those on cover art keep the art's colours.
    expectThemedTexts({u"Discover"_s, u"Your collection"_s, u"Explore"_s, u"Mail Desk"_s});
    saveThemed(u"discover"_s);
}

// The visible square-cornered rectangles of an opaque colour at or below `item`, in the scene.
struct OpaqueRectangle {
    // In scene coordinates, so that rectangles from different parents can be compared with the
    // page's area.
    QRectF area;
    QColor color;
};
void collectOpaqueRectangles(QQuickItem *item, QList<OpaqueRectangle> &out)
{
    // Leaves out the whole subtree: children of a translucent item are blended too and can't hide
    // what lies behind them.
    if (!item->isVisible() || item->opacity() < 1.0)
        return;
    const QColor color = item->property("color").value<QColor>();
    // Rounded or translucent rectangles don't cover their full area, so only square ones with
    // alpha 255 count as ground.
    if (item->inherits("QQuickRectangle") && item->property("radius").toReal() == 0 && color.alpha() == 255)
        out << OpaqueRectangle{item->mapRectToScene(item->boundingRect()), color};
    for (QQuickItem *child : item->childItems())
        collectOpaqueRectangles(child, out);
}

// Painting the same colour over the whole page twice changes nothing on screen but costs fill
// work, so no picture would reveal it. The rectangles are counted instead.
TEST_P(DiscoverThemes, ThePageShadesItsAreaOnceOnItsHostsGround)
{
    ASSERT_NO_FATAL_FAILURE(loadThemedStorefront());
    QQuickItem *discoverPage = named(u"discoverPage"_s);
    ASSERT_TRUE(discoverPage);
    const QRectF area = discoverPage->mapRectToScene(discoverPage->boundingRect());
    const QColor ground = core::AppColors::getThemeColor(dark()).background;
    // The host's ground alone covers the page, and no band across the page shades the ground's colour
    // again over it, on the home and on the results.
    const auto expectOneGround = [&](const char *shown) {
        QList<OpaqueRectangle> rectangles;
        collectOpaqueRectangles(window().contentItem(), rectangles);
        qsizetype covering = 0;
        qsizetype groundBands = 0;
        for (const OpaqueRectangle &r : std::as_const(rectangles)) {
            covering += r.area.contains(area) ? 1 : 0;
            // A band spans the page's full width at any height. The host's ground is one itself,
            // so the expected number is 1 and not 0.
            const bool band = r.area.left() <= area.left() && r.area.right() >= area.right();
            groundBands += band && r.color == ground ? 1 : 0;
        }
        EXPECT_EQ(covering, 1) << shown;
        EXPECT_EQ(groundBands, 1) << shown;
    };
    expectOneGround("home");
    // Switches to the results, whose items are different from the home's and could bring a ground
    // of their own.
    type(u"a"_s);
    window().grabWindow();
    ASSERT_FALSE(cardsUnder(u"discoverCatalog"_s).isEmpty());
    expectOneGround("results");
}

// Tests written with TEST_P run only through this line, once for every value that themeCases()
// supplies.
INSTANTIATE_TEST_SUITE_P(Themes, DiscoverThemes, test::themeCases(), test::themeCaseName);

} // namespace
