// The root view carries out the sign-in pages' moves: a signed-out start opens the e-mail page once
// the splash has waited its second, the code page is pushed over it, and a signed-in destination
// replaces the whole stack.
#include "app/osvara_state.h"
#include "auth/auth_scope.h"
#include "qml_test.h"
#include "session_env.h"
#include "splash_test_hooks.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;
using namespace osvara;

class SignInRoutes : public test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        env = std::make_unique<test::SessionEnv>();
        scope = std::make_unique<auth::AuthScope>(std::make_shared<auth::AuthNetworkService>(nullptr));
    }
    void TearDown() override
    {
        QmlTest::TearDown();
        scope.reset();
        env.reset();
    }
    QQuickItem *loadRoot()
    {
        return load("import Osvara\nOsvara {}", {{u"appState"_s, QVariant::fromValue(&state)},
                                                 {u"authScope"_s, QVariant::fromValue(scope.get())}});
    }
    int depth() { return find<QQuickItem>(u"navigator"_s)->property("depth").toInt(); }

    osvara::test::FakeScheduler clock;
    app::OsvaraState state{test::splashHooks(clock, [this] { return scope.get(); })};
    std::unique_ptr<test::SessionEnv> env;
    std::unique_ptr<auth::AuthScope> scope;
};

TEST_F(SignInRoutes, SignedOutStartShowsTheEmailPageAndTheMovesFollowTheNavigator)
{
    ASSERT_TRUE(loadRoot());
    ASSERT_NE(find<QQuickItem>(u"splashScreenPage"_s), nullptr);
    clock.advance(999);
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QQuickItem>(u"email-auth-title"_s), nullptr);
    clock.advance(1);
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"email-auth-title"_s) != nullptr; }));
    EXPECT_EQ(depth(), 1); // the sign-in page replaced the splash
    scope->navigator()->openCodePage(
        {u"ada@example.com"_s, {u"otp-1"_s, QDateTime::currentDateTimeUtc().addSecs(30)}});
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"email-otp-title"_s) != nullptr; }));
    EXPECT_EQ(depth(), 2);
    scope->navigator()->back();
    ASSERT_TRUE(test::waitFor([&] { return depth() == 1; }));
    scope->navigator()->openCodePage(
        {u"ada@example.com"_s, {u"otp-1"_s, QDateTime::currentDateTimeUtc().addSecs(30)}});
    ASSERT_TRUE(test::waitFor([&] { return depth() == 2; }));
    scope->navigator()->clearAllTo(u"/onboarding/setup"_s);
    const auto top = [&] {
        return find<QQuickItem>(u"navigator"_s)->property("currentItem").value<QQuickItem *>();
    };
    ASSERT_TRUE(
        test::waitFor([&] { return depth() == 1 && top() && top()->property("routeName").isValid(); }));
    auto *current = top();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->property("routeName").toString(), u"/onboarding/setup"_s);
}

TEST_F(SignInRoutes, ASignedInStartWithoutTheOnboardingFlagGoesToTheSetup)
{
    test::SessionEnv::cacheUser();
    ASSERT_TRUE(loadRoot());
    clock.advance(1000);
    const auto current = [&] {
        return find<QQuickItem>(u"navigator"_s)->property("currentItem").value<QQuickItem *>();
    };
    ASSERT_TRUE(test::waitFor(
        [&] { return current() && current()->property("routeName") == u"/onboarding/setup"_s; }));
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(find<QQuickItem>(u"email-auth-title"_s), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<QQuickItem>(u"splashScreenPage"_s), nullptr);
}
