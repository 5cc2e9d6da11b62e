// The agent store as boot leaves it: the client pair and one catalog in the locator, and the route
// table reading "/service-detail" arguments through ServiceDetailRouteArgs.
#include "app/app_main.h"
#include "core/locator/service_locator.h"
#include "core/platform/platform_channels.h"
#include "core/routes/route_generator.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/model/service_detail_route_args.h"
#include "wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

// Boots an Application on a key-value file in a temporary directory, then reads what boot
// registered back out of the global locator. The route checks call the registered RouteGenerator
// directly and look at the page name and properties it returns. Cache, storage and locator are
// shared by the whole process, so the test clears cache and locator before boot, then closes the
// storage and resets the locator at the end.
TEST(AgentStoreWiring, OneCatalogAndTheDetailRouteArguments)
{
    QTemporaryDir dir;
    QentMemoryCache::instance().deleteAll();
    locator().reset();
    PlatformChannels channels;
    app::Application application(channels);
    test::await(application.start({dir.filePath(u"kv.sqlite"_s)}));
    ASSERT_FALSE(application.failed()) << application.failure().toStdString();

    ASSERT_TRUE(locator().isRegistered<store::ServiceNetworkRepository>());
    ASSERT_TRUE(locator().isRegistered<store::ServiceNetworkService>());
    auto &catalog = locator().get<store::MiniAppCatalogController>();
    EXPECT_EQ(&catalog, &locator().get<store::MiniAppCatalogController>());
    EXPECT_EQ(catalog.cacheKey(), u"mini_app_catalog_v2:anonymous"_s);

    const auto detail = [](const QVariant &arguments) {
        return locator().get<RouteGenerator>().generateDesktopContentRoute({u"/service-detail"_s, arguments});
    };
    EXPECT_EQ(detail(QVariantMap{{u"packId"_s, u" p1 "_s}}).properties.value(u"packId"_s).toString(),
              u"p1"_s);
    EXPECT_EQ(detail(QVariant::fromValue(*store::ServiceDetailRouteArgs::forPack(u"p2"_s)))
                  .properties.value(u"packId"_s)
                  .toString(),
              u"p2"_s);
    // A bare string is not an accepted argument form, and two blanks trim to nothing, so both give
    // the error page.
    EXPECT_EQ(detail(QVariant(u"p1"_s)).page, u"RouteErrorScreen"_s);
    EXPECT_EQ(detail(QVariantMap{{u"packId"_s, u"  "_s}}).page, u"RouteErrorScreen"_s);

    // Closed while dir still exists, since its destructor removes the directory with kv.sqlite in
    // it.
    QentStorage::instance().close();
    locator().reset();
}
