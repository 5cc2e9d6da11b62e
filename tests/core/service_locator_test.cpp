/*
 * Checks that a locator returns ready objects, builds lazy ones once on first use, and throws for
 * missing or duplicate types.
 */
#include "core/locator/service_locator.h"

#include <gtest/gtest.h>

using namespace osvara::core;

namespace {
struct Eager {
    int n = 1;
};
// Counts its constructions, which shows when the factory runs.
struct Lazy {
    Lazy() { ++built; }
    static inline int built = 0;
};
struct Missing {};
} // namespace

TEST(ServiceLocator, EagerLazyAndMissing)
{
    ServiceLocator l;
    l.registerSingleton(std::make_shared<Eager>());
    l.registerLazySingleton<Lazy>([] { return std::make_shared<Lazy>(); });
    EXPECT_EQ(Lazy::built, 0);
    EXPECT_TRUE(l.isRegistered<Lazy>());
    Lazy &first = l.get<Lazy>();
    Lazy &second = l.get<Lazy>();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Lazy::built, 1);
    EXPECT_EQ(l.get<Eager>().n, 1);
    EXPECT_FALSE(l.isRegistered<Missing>());
    EXPECT_THROW(l.get<Missing>(), ServiceLocatorError);
    EXPECT_THROW(l.registerSingleton(std::make_shared<Eager>()), ServiceLocatorError);
    // The refused duplicate must not appear in the order.
    EXPECT_EQ(l.order().size(), 2u);
}
