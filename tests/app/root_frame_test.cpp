/*
 * Loads the whole root view in QML and checks what its frame does with routes, toasts and the
 * finishing page. The first test puts a navigation service on the loaded navigator item, while the
 * others go through the toast queue or the root state's own request. Results are read from the QML
 * items by object name, mostly after a wait, because pages are created and removed over several
 * turns of the event loop.
 */
#include "app/osvara_state.h"
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/toast/qent_toast.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "qml_test.h"
#include "wait.h"

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

class RootFrame : public test::QmlTest {
protected:
    void TearDown() override
    {
        // The queue is a process-wide instance, so a toast left in it would appear in the next
        // test's view.
        SnackbarQueue::instance().reset();
        test::QmlTest::TearDown();
    }
    test::FakeScheduler clock; // outlives the pages, which stop their timers on it
    // Declared after the clock, so it is destroyed first and takes the finishing controller, its
    // child, along while the clock is still there.
    app::OsvaraState state{{}};
};

TEST_F(RootFrame, RoutesOpenOnTheNavigatorAndBackReturns)
{
    QQuickItem *root = load("import Osvara\nOsvara {}", {{u"appState"_s, QVariant::fromValue(&state)}});
    ASSERT_NE(root, nullptr);
    NavigatorKey key;
    key.attach(find<QQuickItem>(u"navigator"_s));
    QentNavigationService nav(key, std::make_shared<RouteGenerator>());
    EXPECT_FALSE(nav.canPop());
    nav.back(); // one route: nothing happens
    EXPECT_EQ(key.navigator()->property("depth").toInt(), 1);

    // The returned future finishes when the opened page is left, which is how a caller waits for
    // it. An unknown route still opens a page, one that shows the error text.
    auto left = nav.to(u"/ChatPAGE"_s);
    ASSERT_TRUE(left.has_value());
    ASSERT_TRUE(test::waitFor([&] { return find<QObject>(u"routeErrorText"_s) != nullptr; }));
    EXPECT_EQ(find<QObject>(u"routeErrorText"_s)->property("text").toString(),
              u"/ChatPAGE Route does not exist"_s);
    EXPECT_TRUE(nav.canPop());
    nav.back();
    ASSERT_TRUE(test::waitFor([&] { return left->isFinished(); }));
    EXPECT_EQ(key.navigator()->property("depth").toInt(), 1);

    // Two routes deep, clearAllTo leaves only the page it opens.
    const auto current = [&] { return key.navigator()->property("currentItem").value<QQuickItem *>(); };
    // Remembered because a depth of 1 alone would not tell the newly opened page from the start
    // page left at the bottom of the stack.
    QQuickItem *start = current();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(nav.to(u"/ChatPAGE"_s).has_value());
    ASSERT_TRUE(nav.to(u"/NoSuchPage"_s).has_value());
    // The start page plus the two unknown routes; waiting for all three makes sure that clearAllTo
    // has a full stack to clear.
    ASSERT_TRUE(test::waitFor([&] { return key.navigator()->property("depth").toInt() == 3; }));
    ASSERT_TRUE(nav.clearAllTo(u"/onboarding/setup"_s).has_value());
    ASSERT_TRUE(test::waitFor(
        [&] { return key.navigator()->property("depth").toInt() == 1 && current() && current() != start; }));
    EXPECT_EQ(current()->property("routeName").toString(), u"/onboarding/setup"_s);
    EXPECT_FALSE(nav.canPop());
}

TEST_F(RootFrame, ToastsShowAboveTheRoutes)
{
    QQuickItem *root = load("import Osvara\nOsvara {}", {{u"appState"_s, QVariant::fromValue(&state)}});
    ASSERT_NE(root, nullptr);
    QentToast::showError(u"Please Try Again"_s);
    // The toast is queued at once, but its item is built later, so only the title needs a wait.
    ASSERT_NE(SnackbarQueue::instance().current(), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return find<QObject>(u"snackbarTitle"_s) != nullptr; }));
    EXPECT_EQ(find<QObject>(u"snackbarTitle"_s)->property("text").toString(), u"Error"_s);
}

TEST_F(RootFrame, TheFinishingPageOpensOverTheSetupAndClosesWhenItFinishes)
{
    QQuickItem *root = load("import Osvara\nOsvara {}", {{u"appState"_s, QVariant::fromValue(&state)}});
    ASSERT_NE(root, nullptr);
    QQuickItem *navigator = find<QQuickItem>(u"navigator"_s);
    ASSERT_NE(navigator, nullptr);
    onboarding::OnboardingFinishingController::Services s;
    // A default future is never resolved, so the controller cannot finish through its status and
    // the page stays until the signal below.
    s.status = [] { return Future<profile::ProfileResult>(); }; // never answers
    s.scheduler = &clock;
    auto *finishing = new onboarding::OnboardingFinishingController(std::move(s), &state);
    state.showFinishingPage(finishing);
    ASSERT_TRUE(test::waitFor([&] { return find<QObject>(u"onboardingFinishingPage"_s) != nullptr; }));
    EXPECT_EQ(navigator->property("depth").toInt(), 2);
    // The signal is emitted by hand in place of a real finish. The page must close on it alone,
    // taking the depth from 2 back to 1.
    emit finishing->finished(true);
    ASSERT_TRUE(test::waitFor([&] { return navigator->property("depth").toInt() == 1; }));
}

} // namespace
