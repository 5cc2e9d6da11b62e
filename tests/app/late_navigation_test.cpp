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
    const app::LateNavigation handedOut = navigation;
    EXPECT_EQ(handedOut.routes(), nullptr);
    EXPECT_FALSE(handedOut.to(QStringLiteral("/scheduled-tasks")).has_value());

    NavigatorKey key;
    auto table = std::make_shared<RouteGenerator>(RouteHooks{});
    auto service = std::make_shared<QentNavigationService>(key, table);
    navigation.fill(table, service);
    EXPECT_EQ(handedOut.routes(), table);
    EXPECT_THROW(navigation.fill(table, service), std::logic_error);

    service.reset();
    table.reset();
    EXPECT_EQ(handedOut.routes(), nullptr);
    EXPECT_FALSE(handedOut.toWithParameters(QStringLiteral("/service-detail"), QVariant()).has_value());
}
