// Discover's browse pages against the stand-in backend: the ranked "Top Paid" page of the
// storefront, and an agent acquired from it reading "Open" once its page has closed and the
// storefront has reloaded, while the page's filter stays.
#include "core/routes/route_keys.h"
#include "dev_server.h"
#include "feature/store/controller/discover_controller.h"
#include "feature/store/view/discover_page_controller.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::waitFor;

namespace {

class DiscoverBrowseDevServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.post(u"/__control/store/reset"_s);
        server.post(u"/__control/discover/reset"_s);
        const QJsonObject session =
            server.post(u"/__control/auth/session"_s, {{u"email"_s, u"browse@example.com"_s}});
        client->setBaseUrl(server.url().toString());
        client->addInterceptor(
            std::make_shared<test::FixedBearerInterceptor>(session.value(u"accessToken"_s).toString()));
        MiniAppCatalogController::Services c;
        c.service = &service;
        c.userId = [] { return u"browse"_s; };
        catalog = std::make_unique<MiniAppCatalogController>(c);
        serviceCatalog = std::make_unique<ServiceCatalogController>(catalog.get());
        DiscoverController::Services s;
        s.catalog = catalog.get();
        s.serviceCatalog = serviceCatalog.get();
        s.get = [this](const QString &path) { return client->get(path); };
        s.userId = [] { return QString(); };
        discover = std::make_unique<DiscoverController>(s);
        page = std::make_unique<DiscoverPageController>(discover.get());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of building, because each controller holds a plain
        // pointer to the ones made before it.
        page.reset();
        discover.reset();
        serviceCatalog.reset();
        catalog.reset();
    }

    test::DevServer server;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    // Initialised from `client`, so `client` has to stay declared above it.
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(client)};
    std::unique_ptr<MiniAppCatalogController> catalog;
    std::unique_ptr<ServiceCatalogController> serviceCatalog;
    std::unique_ptr<DiscoverController> discover;
    std::unique_ptr<DiscoverPageController> page;
};

TEST_F(DiscoverBrowseDevServer, AnAgentAcquiredFromTheTopPaidPageReadsOpenOnceItsPageHasClosed)
{
    await(discover->loadStorefront());
    ASSERT_TRUE(discover->state().storefrontLoaded);
    // seeAll("topCharts") opens whichever chart is chosen at that moment, so the paid one is
    // selected first.
    page->selectTopChart(true);
    QSignalSpy pushed(page.get(), &DiscoverPageController::pagePushRequested);
    page->seeAll(u"topCharts"_s);
    ASSERT_EQ(pushed.size(), 1);
    auto *browse = pushed.at(0).at(1).toMap().value(u"controller"_s).value<StorefrontBrowseController *>();
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->state().title, u"Top Paid"_s);
    // The entry of an unknown kind and the dangling id are not ranked.
    QStringList rows;
    for (const StoreCard &c : browse->rows()->cards())
        rows << QString::number(c.rank) + u' ' + c.key + u' ' + c.actionLabel;
    ASSERT_EQ(rows, (QStringList{u"1 ai_tool:priced-research Get"_s, u"2 skill:trip-brief Get"_s}));

    // Set before the item is opened, so that the reload has a filter to preserve.
    browse->setKind(u"AI tools"_s);
    QSignalSpy routes(page.get(), &DiscoverPageController::pushRequested);
    bool refreshed = false;
    browse->openItem(u"ai_tool:priced-research"_s).onFinished(nullptr, [&](const core::Done &) {
        refreshed = true;
    });
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes.at(0).at(0).toString(), core::routes::serviceDetail);
    // On the detail page the user acquires the agent, then goes back.
    const core::HttpResult acquired = await(client->post(
        u"/creator-market/ai-tools/priced-research/acquire"_s, QJsonObject{{u"expectedPriceCents"_s, 499}}));
    ASSERT_TRUE(acquired.hasValue());
    // Until this call openItem() stays unfinished. It makes the storefront load again, and only
    // then are the rows rebuilt with the new ownership.
    page->pageClosed(core::routes::serviceDetail);
    ASSERT_TRUE(waitFor([&] { return refreshed; }));
    ASSERT_EQ(browse->rows()->count(), 1);
    EXPECT_EQ(browse->filter().kind, u"AI tools"_s);
    EXPECT_EQ(browse->rows()->cards().first().key, u"ai_tool:priced-research"_s);
    EXPECT_EQ(browse->rows()->cards().first().actionLabel, u"Open"_s);
    // The agent was ranked 1 before. With a kind filter on, ranks are hidden, and 0 stands for no
    // rank.
    EXPECT_EQ(browse->rows()->cards().first().rank, 0);
}

} // namespace
