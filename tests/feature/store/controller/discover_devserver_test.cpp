// The Discover storefront against the stand-in backend: the storefront with its skills, ranks and
// sections, "mail" finding agents and skills, a restart with the backend gone showing the cached
// storefront, and the backend's switches sending the page to the fallback or to its error.
#include "core/storage/qent_storage.h"
#include "dev_server.h"
#include "feature/store/controller/discover_controller.h"
#include "feature/store/model/discover_home.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

// Drives the same three controllers over real HTTP against a local backend process, with a real
// database file as storage. SetUp opens the database, starts and resets the server, obtains a
// session and only then builds the controllers, since the base address and token exist only after
// those steps. Tests change the backend's behaviour through its control routes, load the
// storefront and compare the resulting state with the backend's fixed data. home() turns that
// state into the page's sections, so the ranks and layout are checked as well.
class DiscoverDevServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        ASSERT_TRUE(server.start());
        server.post(u"/__control/store/reset"_s);
        server.post(u"/__control/discover/reset"_s);
        const QJsonObject session =
            server.post(u"/__control/auth/session"_s, {{u"email"_s, u"discover@example.com"_s}});
        token = session.value(u"accessToken"_s).toString();
        userId = session.value(u"user"_s).toObject().value(u"id"_s).toString();
        // The server's address is known only after it has started, and the interceptor adds the
        // session's token to requests sent through this client.
        client->setBaseUrl(server.url().toString());
        client->addInterceptor(std::make_shared<test::FixedBearerInterceptor>(token));
        build();
    }
    void TearDown() override
    {
        // The controllers go first, from the top of the chain down, because their storage
        // callbacks use the database that is closed last.
        discover.reset();
        serviceCatalog.reset();
        catalog.reset();
        core::QentStorage::instance().close();
    }
    // Like a restart of the app: new controllers over the same client, user and database. The
    // upper two are released before the catalog they point at is replaced.
    void build()
    {
        discover.reset();
        serviceCatalog.reset();
        MiniAppCatalogController::Services c;
        c.service = &service;
        c.userId = [this] { return userId; };
        catalog = std::make_unique<MiniAppCatalogController>(c);
        serviceCatalog = std::make_unique<ServiceCatalogController>(catalog.get());
        DiscoverController::Services s;
        s.catalog = catalog.get();
        s.serviceCatalog = serviceCatalog.get();
        s.get = [this](const QString &path) { return client->get(path); };
        s.userId = [this] { return userId; };
        s.read = [](const QString &key) { return core::QentStorage::instance().readIfOpen(key); };
        s.write = [](const QString &key, const QString &value) {
            core::QentStorage::instance().storeIfOpen(key, value);
        };
        discover = std::make_unique<DiscoverController>(s);
    }
    // Packs and the storefront layout come from the service catalog, skills and rankings from the
    // Discover state, so both must come from the same load for ids to resolve.
    DiscoverHome home() const
    {
        const auto &page = discover->state();
        return DiscoverHome::build({serviceCatalog->state().packs, page.skills, page.ownedSkillIds,
                                    page.trending, page.topFree, page.topPaid,
                                    serviceCatalog->state().storefront});
    }

    // A new directory for each test keeps cache entries from leaking between tests. Declared
    // first, it is removed last, after the members below it are gone.
    QTemporaryDir _dir;
    test::DevServer server;
    QString token;
    QString userId;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(client)};
    std::unique_ptr<MiniAppCatalogController> catalog;
    std::unique_ptr<ServiceCatalogController> serviceCatalog;
    std::unique_ptr<DiscoverController> discover;
};

TEST_F(DiscoverDevServer, TheStorefrontSearchesAndARestartWithoutTheBackendShowsTheCache)
{
    await(discover->loadStorefront());
    ASSERT_TRUE(discover->state().storefrontLoaded);
    EXPECT_FALSE(discover->state().loadFailed);
    // Twenty skills; the members that are no objects are skipped; "owned" must be true itself.
    EXPECT_EQ(discover->state().skills.size(), 20);
    EXPECT_EQ(discover->state().ownedSkillIds, QSet<QString>{u"meeting-notes"_s});
    EXPECT_EQ(serviceCatalog->state().packs.size(), 12);
    const DiscoverHome h = home();
    ASSERT_TRUE(h.hero.has_value());
    // Keys are built as kind, colon, id, so an agent and a skill with the same id stay distinct.
    EXPECT_EQ(h.hero->key(), u"skill:mail-summary"_s);
    // Entries of an unknown kind or a dangling id are dropped.
    EXPECT_EQ(keysOf(h.trending),
              (QStringList{u"skill:cold-email"_s, u"ai_tool:ready-calendar"_s, u"skill:daily-plan"_s}));
    EXPECT_EQ(h.topFree.size(), 3);
    EXPECT_EQ(h.topPaid.size(), 2);
    ASSERT_EQ(h.sections.size(), 2);
    EXPECT_EQ(h.sections.at(0).layout, u"landscape"_s);
    EXPECT_EQ(h.sections.at(0).items.size(), 4);
    // A skill without a category is listed under "productivity".
    EXPECT_TRUE(discover->categories().contains(u"productivity"_s));

    discover->setSearchQuery(u"mail"_s);
    QStringList agents;
    for (const ServicePack &p : serviceCatalog->state().visiblePacks())
        agents << p.id();
    EXPECT_TRUE(agents.contains(u"workspace-mail"_s));
    QStringList skills;
    for (const auto &s : discover->visiblePrompts(u"all"_s))
        skills << json::text(s.value(u"id"_s));
    EXPECT_TRUE(skills.contains(u"mail-summary"_s));
    EXPECT_TRUE(skills.contains(u"cold-email"_s));

    // The order matters: the load above has already written the entry, and stopping the server
    // before the rebuild leaves storage as the one source.
    server.stop();
    build();
    discover->start();
    // Checked straight after start() with no wait, so the cached storefront has to be applied
    // before start() returns.
    EXPECT_TRUE(discover->state().storefrontLoaded);
    EXPECT_EQ(discover->state().skills.size(), 20);
    EXPECT_EQ(serviceCatalog->state().packs.size(), 12);
}

TEST_F(DiscoverDevServer, WithoutSkillsTheFallbackShowsTheOlderCatalogs)
{
    // The reply then lacks "skills", which makes it invalid as a whole although the request itself
    // succeeds. Skills, ownership and packs come from the older routes instead, without rankings.
    server.post(u"/__control/discover"_s, {{u"noSkills"_s, true}});
    await(discover->loadStorefront());
    ASSERT_TRUE(discover->state().storefrontLoaded);
    EXPECT_FALSE(discover->state().loadFailed);
    EXPECT_EQ(discover->state().skills.size(), 20);
    EXPECT_EQ(discover->state().ownedSkillIds, QSet<QString>{u"meeting-notes"_s});
    EXPECT_TRUE(discover->state().trending.isEmpty());
    EXPECT_EQ(serviceCatalog->state().packs.size(), 12);
}

TEST_F(DiscoverDevServer, EverythingFailingShowsTheErrorUntilARetrySucceeds)
{
    // Three sources have to fail before the page shows an error: the storefront, the older skill
    // routes and the agent catalog. The last has its own switch under the store routes.
    server.post(u"/__control/discover"_s, {{u"failing"_s, true}, {u"legacyFailing"_s, true}});
    server.post(u"/__control/store"_s, {{u"failing"_s, true}});
    await(discover->loadStorefront());
    EXPECT_TRUE(discover->state().loadFailed);
    server.post(u"/__control/discover/reset"_s);
    server.post(u"/__control/store/reset"_s);
    // The same controller is used again without a rebuild, so an earlier failure must not block a
    // later load.
    await(discover->loadStorefront());
    EXPECT_FALSE(discover->state().loadFailed);
    EXPECT_EQ(discover->state().skills.size(), 20);
}

} // namespace
