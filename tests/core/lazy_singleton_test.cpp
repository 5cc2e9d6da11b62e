// A service built at its first use gives the one instance both through the locator and through
// the handle its registration answers, whichever asks first.
#include "core/locator/lazy_singleton.h"

#include <gtest/gtest.h>

using namespace osvara::core;

namespace {

struct Built {
    explicit Built(int &count) { ++count; }
};

struct FirstAsker {
    const char *name;
    bool handleFirst;
    friend void PrintTo(const FirstAsker &asker, std::ostream *out) { *out << asker.name; }
};

class LazySingletonTest : public testing::TestWithParam<FirstAsker> {};

TEST_P(LazySingletonTest, TheLocatorAndTheHandleGiveOneInstanceBuiltAtTheFirstUse)
{
    int built = 0;
    ServiceLocator l;
    const Lazy<Built> handle = registerLazy<Built>(l, [&built] { return std::make_shared<Built>(built); });
    EXPECT_TRUE(l.isRegistered<Built>());
    EXPECT_EQ(built, 0);

    Built *first = GetParam().handleFirst ? &handle->get() : &l.get<Built>();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(&handle->get(), first);
    EXPECT_EQ(&l.get<Built>(), first);
    EXPECT_EQ(handle->shared(), l.getShared<Built>());
    EXPECT_EQ(built, 1);
}

INSTANTIATE_TEST_SUITE_P(Lazy, LazySingletonTest,
                         testing::Values(FirstAsker{"HandleFirst", true}, FirstAsker{"LocatorFirst", false}),
                         [](const testing::TestParamInfo<FirstAsker> &asker) { return asker.param.name; });

} // namespace
