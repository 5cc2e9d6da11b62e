// The root view carries out the sign-in pages' moves: a signed-out start opens the welcome screen
// once the splash has waited its second, its e-mail choice pushes the e-mail page and the code page
// goes over that, and a signed-in destination replaces the whole stack with the setup screen; the
// logout's route brings a new welcome screen back.
#include "app/osvara_state.h"
#include "auth/auth_scope.h"
#include "onboarding_test_hooks.h"
#include "qml_test.h"
#include "session_env.h"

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
        // The view is torn down before the scope because the root holds a plain pointer to it; the
        // environment goes last, as it was made first.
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
    QQuickItem *top()
    {
        return find<QQuickItem>(u"navigator"_s)->property("currentItem").value<QQuickItem *>();
    }
    // Gives null when there is no page, when the page has no controller or when the controller is
    // of another type. Tests can therefore wait on it to learn which kind of page is on top.
    template <typename Controller> Controller *topController()
    {
        QQuickItem *page = top();
        return page ? qobject_cast<Controller *>(page->property("controller").value<QObject *>()) : nullptr;
    }

    osvara::test::FakeScheduler clock;
    // The hooks use the clock declared above, and the lambda reads the scope only when called,
    // since the scope is made later, in SetUp.
    app::OsvaraState state{test::onboardingHooks(clock, [this] { return scope.get(); })};
    std::unique_ptr<test::SessionEnv> env;
    std::unique_ptr<auth::AuthScope> scope;
};

TEST_F(SignInRoutes, SignedOutStartShowsTheWelcomeScreenAndTheMovesFollowTheNavigator)
{
    ASSERT_TRUE(loadRoot());
    ASSERT_NE(find<QQuickItem>(u"splashScreenPage"_s), nullptr);
    // One millisecond short of the splash's second. Events are processed before the check, so a
    // screen opened too early would have its chance to appear; the last millisecond then releases
    // it.
    clock.advance(999);
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QQuickItem>(u"onboardingScreen"_s), nullptr);
    clock.advance(1);
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"onboardingScreen"_s) != nullptr; }));
    EXPECT_EQ(depth(), 1); // the welcome screen replaced the splash
    auto *welcome = topController<onboarding::OnboardingScreenControllerBase>();
    ASSERT_NE(welcome, nullptr);
    welcome->continueWithEmail();
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"email-auth-title"_s) != nullptr; }));
    EXPECT_EQ(depth(), 2);
    scope->navigator()->openCodePage(
        {u"ada@example.com"_s, {u"otp-1"_s, QDateTime::currentDateTimeUtc().addSecs(30)}});
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"email-otp-title"_s) != nullptr; }));
    EXPECT_EQ(depth(), 3);
    // Going back must remove the code page alone, from 3 to 2, and leave the e-mail page. The code
    // page is then opened again so that the replacement below starts from a full stack.
    scope->navigator()->back();
    ASSERT_TRUE(test::waitFor([&] { return depth() == 2; }));
    scope->navigator()->openCodePage(
        {u"ada@example.com"_s, {u"otp-1"_s, QDateTime::currentDateTimeUtc().addSecs(30)}});
    ASSERT_TRUE(test::waitFor([&] { return depth() == 3; }));
    // The code page's end for a new user.
    scope->navigator()->clearAllTo(u"/onboarding/setup"_s);
    // The depth alone would also fit a return to the welcome screen, so the wait asks for the
    // setup controller on top as well.
    ASSERT_TRUE(test::waitFor(
        [&] { return depth() == 1 && topController<onboarding::OnboardingSetupScreenControllerBase>(); }));
    // A placeholder page carries a routeName, so an invalid value here shows that the real setup
    // page was opened.
    EXPECT_EQ(top()->property("routeName"), QVariant());
    // Replaced pages are deleted through the event loop. Sending their deletes now keeps find from
    // meeting pages that are already off the stack.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<QQuickItem>(u"onboardingScreen"_s), nullptr);
    EXPECT_EQ(find<QQuickItem>(u"email-auth-title"_s), nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(SignInRoutes, TheLogoutsRouteBringsANewWelcomeScreenInPlaceOfEveryPage)
{
    // Without extra fields the cached user counts as signed in but not onboarded, so the splash
    // leads to the setup and the welcome screen can only come from the route below.
    test::SessionEnv::cacheUser();
    ASSERT_TRUE(loadRoot());
    clock.advance(1000);
    ASSERT_TRUE(
        test::waitFor([&] { return topController<onboarding::OnboardingSetupScreenControllerBase>(); }));
    scope->navigator()->clearAllTo(u"/onboarding"_s);
    ASSERT_TRUE(test::waitFor([&] { return topController<onboarding::OnboardingScreenControllerBase>(); }));
    EXPECT_EQ(depth(), 1);
    // Held as a QPointer, because the controller is expected to be deleted and a plain pointer
    // could not show that.
    QPointer<onboarding::OnboardingScreenControllerBase> first =
        topController<onboarding::OnboardingScreenControllerBase>();
    // The same route a second time must build a new page, not keep the one on top.
    scope->navigator()->clearAllTo(u"/onboarding"_s);
    ASSERT_TRUE(test::waitFor([&] {
        auto *now = topController<onboarding::OnboardingScreenControllerBase>();
        // Route and depth are the same before and after, so only the controller's address tells
        // the new screen from the old. If the old one is already gone, data() is null and any live
        // controller counts as new.
        return now && now != first.data();
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // the previous welcome screen's controller is released
    EXPECT_EQ(depth(), 1);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(SignInRoutes, ASignedInStartWithoutTheOnboardingFlagGoesToTheSetup)
{
    test::SessionEnv::cacheUser();
    ASSERT_TRUE(loadRoot());
    clock.advance(1000);
    ASSERT_TRUE(
        test::waitFor([&] { return topController<onboarding::OnboardingSetupScreenControllerBase>(); }));
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(find<QQuickItem>(u"email-auth-title"_s), nullptr);
    // The splash is off the stack at this point but may still wait for its deferred delete;
    // without this call the search below could still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<QQuickItem>(u"splashScreenPage"_s), nullptr);
}
