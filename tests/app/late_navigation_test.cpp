// What the builders hand out before the route table exists reaches it once boot has filled the
// holder they were given, without keeping it: the table's own hooks hold the holder too.
#include "app/late_navigation.h"
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_generator.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::core;

TEST(LateNavigation, ACopyMadeBeforeTheFillSeesTheTableAndHoldsItWeakly)
{
    const app::LateNavigation navigation;
    // What a builder hands out holds its own copy, made before the fill.
    const auto routesSeen = [handedOut = navigation] { return handedOut.routes(); };
    const auto pushed = [handedOut = navigation](const QString &route) {
        return handedOut.toWithParameters(route, QVariant()).has_value();
    };
    EXPECT_EQ(routesSeen(), nullptr);
    EXPECT_FALSE(pushed(QStringLiteral("/scheduled-tasks")));

    NavigatorKey key;
    auto table = std::make_shared<RouteGenerator>(RouteHooks{});
    auto service = std::make_shared<QentNavigationService>(key, table);
    navigation.fill(table, service);
    EXPECT_EQ(routesSeen(), table);
    EXPECT_THROW(navigation.fill(table, service), std::logic_error);

    service.reset();
    table.reset();
    EXPECT_EQ(routesSeen(), nullptr);
    EXPECT_FALSE(pushed(QStringLiteral("/service-detail")));
}
