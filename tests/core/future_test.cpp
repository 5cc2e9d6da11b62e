#include "core/async/future.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara::core;

TEST(Future, EveryContinuationRunsAndThenChains)
{
    Promise<int> p;
    Future<int> f = p.future();
    QObject context;
    int a = 0, b = 0;
    f.onFinished(&context, [&](const int &v) { a = v; });
    f.onFinished(nullptr, [&](const int &v) { b = v; });
    Future<QString> mapped = f.then(&context, [](const int &v) { return QString::number(v * 2); });
    Future<int> flattened = f.then(nullptr, [](const int &v) { return Future<int>::ready(v + 1); });
    p.resolve(21);
    p.resolve(99); // a second result is ignored
    EXPECT_EQ(b, 21);
    EXPECT_EQ(osvara::test::await(mapped), QStringLiteral("42"));
    EXPECT_EQ(a, 21);
    EXPECT_EQ(osvara::test::await(flattened), 22);
}

TEST(Future, ContinuationOfDestroyedContextDoesNotRun)
{
    Promise<int> p;
    bool ran = false;
    {
        QObject context;
        p.future().onFinished(&context, [&](const int &) { ran = true; });
        p.resolve(1); // queued on the context ...
    }                 // ... which is gone before the loop turns
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(Future, WhenAllKeepsOrder)
{
    Promise<int> first, second;
    auto all = whenAll(std::vector<Future<int>>{first.future(), second.future()});
    second.resolve(2);
    EXPECT_FALSE(all.isFinished());
    first.resolve(1);
    ASSERT_TRUE(all.isFinished());
    EXPECT_EQ(all.result(), (std::vector<int>{1, 2}));
}
