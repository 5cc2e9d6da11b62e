// The splash page and the finishing page offscreen: what each shows on the fake clock, and
// pictures of each state to look at.
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/splash_screen_controller.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QJsonObject>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

// Builds the absolute path of a picture in a "screenshots" folder under the working directory.
// mkpath also succeeds when the folder is already there, so tests can call this in any order.
QString picture(const QString &name)
{
    const QString dir = QDir::current().absoluteFilePath(u"screenshots"_s);
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

class SplashView : public osvara::test::QmlTest {
protected:
    // Time here moves only when a test calls advance(). The controller gets this object's address,
    // so the clock is declared before it and is therefore destroyed after it.
    osvara::test::FakeScheduler clock;
    QStringList routes;
    int ready = 0;
    std::unique_ptr<SplashScreenController> controller;

    // Call this before load(), because the page is handed controller.get(). With isLoggedIn fixed
    // to false and no current user, the route expected by the tests is "/onboarding".
    void make(bool reducedMotion)
    {
        SplashScreenController::Services s;
        s.scheduler = &clock;
        s.isLoggedIn = [] { return false; };
        s.currentUser = [] { return std::optional<core::CurrentUser>(); };
        s.clearAllTo = [this](const QString &route) { routes << route; };
        // The returned future is already complete, so no test has to resolve it; ready only counts
        // the calls.
        s.markAppReady = [this] {
            ++ready;
            return core::Future<core::Done>::ready(core::Done{});
        };
        s.reducedMotion = reducedMotion;
        controller = std::make_unique<SplashScreenController>(std::move(s));
    }
    void TearDown() override
    {
        // The base teardown comes first, while the controller that the page was given as a raw
        // pointer still exists.
        osvara::test::QmlTest::TearDown();
        controller.reset();
    }
};

TEST_F(SplashView, WithoutMotionTheMascotShowsItsFinalFrameAndRoutesAfterASecond)
{
    make(true);
    ASSERT_TRUE(load("import Osvara.Onboarding\nSplashScreenPage {}",
                     {{u"controller"_s, QVariant::fromValue(controller.get())}}, {900, 600}));
    auto *mascot = find<QQuickItem>(u"splashMascot"_s);
    ASSERT_NE(mascot, nullptr);
    EXPECT_DOUBLE_EQ(mascot->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(mascot->scale(), 1.0);
    // The window is 600 high, so a centred mascot has its middle at 300; half a pixel is allowed
    // for rounding.
    EXPECT_NEAR(mascot->y() + mascot->height() / 2, 300.0, 0.5);
    EXPECT_TRUE(screenshot(picture(u"onboarding_splash.png"_s)));
    // The two steps pin the limit exactly: at 999 ms no route has been requested, and the one
    // further millisecond that makes 1000 brings it.
    clock.advance(999);
    EXPECT_TRUE(routes.isEmpty());
    clock.advance(1);
    EXPECT_EQ(routes, QStringList{u"/onboarding"_s});
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(SplashView, TheMascotComesInFromAboveAndTheSecondStartsWithThePage)
{
    make(false);
    ASSERT_TRUE(load("import Osvara.Onboarding\nSplashScreenPage {}",
                     {{u"controller"_s, QVariant::fromValue(controller.get())}}, {900, 600}));
    auto *mascot = find<QQuickItem>(u"splashMascot"_s);
    ASSERT_NE(mascot, nullptr);
    // Read straight after loading, before the test waits for anything, so that the start of the
    // entrance is what gets measured.
    EXPECT_LT(mascot->opacity(), 1.0);
    // The fake clock stands still during both waits, so the animation has to run without it. The
    // routing second is therefore still whole when advance(1000) is called below.
    ASSERT_TRUE(osvara::test::waitFor([&] { return mascot->opacity() == 1.0 && mascot->scale() == 1.0; }));
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return std::abs(mascot->y() + mascot->height() / 2 - 300.0) < 0.5; }));
    clock.advance(1000);
    EXPECT_EQ(routes.size(), 1);
}

class FinishingView : public osvara::test::QmlTest {
protected:
    osvara::test::FakeScheduler clock;
    // Each status request adds one unresolved promise, so the last element belongs to the newest
    // request and the test decides when it is answered. The retries work the same way, but the
    // tests here leave them open.
    std::vector<core::Promise<profile::ProfileResult>> statuses;
    std::vector<core::Promise<profile::ProfileResult>> retries;
    std::unique_ptr<OnboardingFinishingController> controller;
    QQuickItem *root = nullptr;
    int supportOpened = 0;

    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        OnboardingFinishingController::Services s;
        s.status = [this] {
            statuses.emplace_back();
            return statuses.back().future();
        };
        s.retry = [this] {
            retries.emplace_back();
            return retries.back().future();
        };
        s.refreshConfirms = [] { return core::Future<bool>::ready(false); };
        s.openSupport = [this] { ++supportOpened; };
        s.scheduler = &clock;
        s.reducedMotion = true;
        controller = std::make_unique<OnboardingFinishingController>(std::move(s));
        root = load("import Osvara.Onboarding\nOnboardingFinishingPage {}",
                    {{u"controller"_s, QVariant::fromValue(controller.get())}}, {900, 700});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can look up
        // items without checking the page again.
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override
    {
        osvara::test::QmlTest::TearDown();
        controller.reset();
    }
    // Resolves the newest status request with a 200 response around the given data, then waits
    // until the controller has finished that check. A request must be open when this is called, so
    // the tests advance the clock first. A failed assertion here leaves only this helper, not the
    // test that called it.
    void answer(const QJsonObject &data)
    {
        ASSERT_FALSE(statuses.empty());
        statuses.back().resolve(std::optional<core::ServerResponse>(
            core::ServerResponse::fromJson(QJsonObject{{u"statusCode"_s, 200}, {u"data"_s, data}}).value()));
        ASSERT_TRUE(osvara::test::waitFor([&] { return !controller->state().checking; }));
    }
    // The text sits in an item whose name has "-text" added: "finishing-title" is read from
    // "finishing-title-text". That item must be on the page.
    QString shown(const QString &name)
    {
        return find<QQuickItem>(name + u"-text"_s)->property("text").toString();
    }
    bool visible(const QString &name) { return find<QQuickItem>(name)->isVisible(); }
    // Emits the button's signal directly instead of sending a mouse event, so the press arrives
    // even while the button is disabled.
    void click(const QString &name)
    {
        auto *button = find<QQuickItem>(name);
        ASSERT_NE(button, nullptr);
        QMetaObject::invokeMethod(button, "clicked");
    }
};

TEST_F(FinishingView, WaitsWithTheSpinnerThenTellsWhatIsHappening)
{
    EXPECT_EQ(shown(u"finishing-title"_s), u"Finishing your setup"_s);
    EXPECT_EQ(shown(u"finishing-description"_s),
              u"Preparing your Osvara workspace. This usually takes a moment."_s);
    EXPECT_TRUE(visible(u"working"_s));
    EXPECT_FALSE(visible(u"account-help"_s));
    EXPECT_FALSE(visible(u"finishing-actions"_s));
    EXPECT_TRUE(screenshot(picture(u"onboarding_finishing.png"_s)));

    // Moves no time, but lets work that is due at once run before answer() resolves the status
    // request.
    clock.advance(0);
    answer({{u"workspaceState"_s, u"provisioning"_s}});
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return shown(u"finishing-title"_s) == u"Preparing your workspace"_s; }));
    EXPECT_EQ(shown(u"finishing-description"_s), u"Osvara is getting your workspace ready."_s);
    EXPECT_FALSE(visible(u"finishing-actions"_s));
    EXPECT_TRUE(screenshot(picture(u"onboarding_finishing_preparing.png"_s)));

    // After a minute of waiting the buttons appear at the next check.
    while (clock.nowMilliseconds() - 1'760'000'000'000 < 60000) {
        // Each round moves two seconds and answers the check that follows, keeping the state at
        // provisioning. Counted from the base in the condition, the rounds end at 2000, 4000 and
        // so on, and the thirtieth reaches 60000 and stops the loop.
        clock.advance(2000);
        answer({{u"workspaceState"_s, u"provisioning"_s}});
    }
    ASSERT_TRUE(osvara::test::waitFor([&] { return visible(u"finishing-actions"_s); }));
    EXPECT_TRUE(visible(u"check-again"_s));
    EXPECT_TRUE(visible(u"contact-support"_s));
    // The buttons join the spinner and do not replace it, since the workspace is still being
    // prepared.
    EXPECT_TRUE(visible(u"working"_s));
    EXPECT_TRUE(screenshot(picture(u"onboarding_finishing_minute.png"_s)));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(FinishingView, NeedingHelpShowsTheMascotAndBothButtons)
{
    clock.advance(0);
    answer({{u"interventionRequired"_s, true}});
    // The clock has not moved here, so the buttons come from the answer itself and not from the
    // minute of waiting.
    ASSERT_TRUE(osvara::test::waitFor([&] { return visible(u"finishing-actions"_s); }));
    EXPECT_EQ(shown(u"finishing-title"_s), u"Let us help finish your setup"_s);
    EXPECT_EQ(shown(u"finishing-description"_s),
              u"Your workspace needs attention. Contact support or try again."_s);
    EXPECT_TRUE(visible(u"account-help"_s));
    EXPECT_FALSE(visible(u"working"_s));
    EXPECT_TRUE(screenshot(picture(u"onboarding_finishing_help.png"_s)));

    click(u"check-again"_s);
    EXPECT_EQ(retries.size(), 1u);
    EXPECT_FALSE(find<QQuickItem>(u"check-again"_s)->isEnabled());
    // The first retry is still unanswered. Because click() gets past the disabled button, the
    // count staying at 1 shows that a second press is also stopped behind the button.
    click(u"check-again"_s);
    EXPECT_EQ(retries.size(), 1u);
    click(u"contact-support"_s);
    EXPECT_EQ(supportOpened, 1);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

} // namespace
