// The splash's routing after its one-second wait, and the setup's analytics events.
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_journey_tracker.h"
#include "feature/onboarding/controller/splash_screen_controller.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

// One row of the routing table: the login flag and cached user go in, the route and the calls
// expected ahead of it come out.
struct SplashCase {
    const char *name;
    bool signedIn;
    std::optional<core::CurrentUser> user;
    QString route;
    // Calls expected before the route, in order; empty when there is no user or no usable id.
    QStringList identified;
};

core::CurrentUser user(const std::optional<QString> &id, bool completed)
{
    core::CurrentUser u;
    u.id = id;
    u.onboardingCompleted = completed;
    return u;
}

class SplashRouting : public ::testing::TestWithParam<SplashCase> {
protected:
    osvara::test::FakeScheduler clock;
    // One log shared by the fake services, so a single comparison also checks the order of calls
    // across them.
    QStringList calls;
    // Holds the frame callback until the test runs it, which separates routing from the step that
    // marks the app ready.
    std::function<void()> pendingFrame;

    std::unique_ptr<SplashScreenController> make(bool signedIn, std::optional<core::CurrentUser> cached)
    {
        SplashScreenController::Services s;
        s.scheduler = &clock;
        // The arguments are captured by value because these functions run long after make() has
        // returned.
        s.isLoggedIn = [signedIn] { return signedIn; };
        s.currentUser = [cached] { return cached; };
        s.identify = [this](const QString &id) { calls << u"identify:"_s + id; };
        s.flush = [this] { calls << u"flush"_s; };
        s.clearAllTo = [this](const QString &route) { calls << u"route:"_s + route; };
        s.afterNextFrame = [this](std::function<void()> f) {
            calls << u"frame"_s;
            pendingFrame = std::move(f);
        };
        s.markAppReady = [this] {
            calls << u"ready"_s;
            return core::Future<core::Done>::ready(core::Done{});
        };
        return std::make_unique<SplashScreenController>(std::move(s));
    }
};

TEST_P(SplashRouting, RoutesOnceAfterOneSecond)
{
    auto splash = make(GetParam().signedIn, GetParam().user);
    splash->start();
    // One millisecond short of the second nothing may have happened; the next advance reaches
    // exactly 1000.
    clock.advance(999);
    EXPECT_TRUE(calls.isEmpty());
    clock.advance(1);
    // The full sequence is identify, flush, route, frame. "ready" is absent at this point because
    // the frame callback is still held.
    QStringList expected = GetParam().identified;
    expected << u"route:"_s + GetParam().route << u"frame"_s;
    EXPECT_EQ(calls, expected);
    ASSERT_TRUE(pendingFrame);
    pendingFrame();
    EXPECT_EQ(calls.last(), u"ready"_s);
    splash->start();
    clock.advance(5000);
    EXPECT_EQ(calls.count(u"ready"_s), 1);
}

// Login decides first: signed out goes to /onboarding even with a completed user cached. Signed
// in, a completed user goes home, while an uncompleted or absent one goes to setup. Identification
// depends on the cached user alone: " u-1 " is trimmed to "u-1", and an id of blanks identifies
// nobody yet still routes home.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplashRouting,
    ::testing::Values(
        SplashCase{"signedOut", false, std::nullopt, u"/onboarding"_s, {}},
        SplashCase{"signedOutWithStaleUser",
                   false,
                   user(u"u-1"_s, true),
                   u"/onboarding"_s,
                   {u"identify:u-1"_s, u"flush"_s}},
        SplashCase{"completed", true, user(u" u-1 "_s, true), u"/home"_s, {u"identify:u-1"_s, u"flush"_s}},
        SplashCase{"notCompleted",
                   true,
                   user(u"u-1"_s, false),
                   u"/onboarding/setup"_s,
                   {u"identify:u-1"_s, u"flush"_s}},
        SplashCase{"withoutId", true, user(u"  "_s, true), u"/home"_s, {}},
        SplashCase{"withoutUser", true, std::nullopt, u"/onboarding/setup"_s, {}}),
    [](const auto &p) { return std::string(p.param.name); });

// A plain test on the parameterised fixture, so GetParam() must not be called in its body.
TEST_F(SplashRouting, APageClosedWithinTheSecondRoutesNowhere)
{
    auto splash = make(true, user(u"u-1"_s, true));
    splash->start();
    clock.advance(500);
    splash->stop();
    clock.advance(5000);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(splash->routed());
    // The timer itself has to be gone; a callback that fires and is then ignored would not satisfy
    // this.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(SplashRouting, ADestroyedPageRoutesNowhere)
{
    auto splash = make(false, std::nullopt);
    splash->start();
    // Destroyed while the timer is running. A callback left behind in the clock would reach into
    // the dead controller on the next advance.
    splash.reset();
    clock.advance(5000);
    EXPECT_TRUE(calls.isEmpty());
}

class Tracker : public ::testing::Test {
protected:
    qint64 now = 1000;
    QList<std::pair<QString, QVariantMap>> events;
    // The three functions supply the version, the event sink and the current time in milliseconds.
    // They read members of this fixture, so events and now are declared before the tracker.
    OnboardingJourneyTracker tracker{{[] { return 12; },
                                      [this](const QString &name, const QVariantMap &p) {
                                          events.append({name, p});
                                      },
                                      [this] { return now; }}};
};

TEST_F(Tracker, EveryEventCarriesTheVersionAndAGivenOneWins)
{
    tracker.flowStarted();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].first, u"onboarding_started"_s);
    // The whole map is compared, so an extra parameter on this event fails the test as well.
    EXPECT_EQ(events[0].second, (QVariantMap{{u"onboarding_version"_s, 12}}));
    tracker.event(u"custom"_s, {{u"onboarding_version"_s, 99}, {u"x"_s, 1}});
    EXPECT_EQ(events[1].second, (QVariantMap{{u"onboarding_version"_s, 99}, {u"x"_s, 1}}));
    tracker.validationFailed(OsvaraOnboardingFlow::at(1));
    EXPECT_EQ(events[2].second.value(u"error_code"_s), u"required_answer"_s);
    EXPECT_EQ(events[2].second.value(u"step_id"_s), u"preferred_name"_s);
    tracker.backTapped(OsvaraOnboardingFlow::at(3));
    EXPECT_EQ(events[3].first, u"onboarding_back_tapped"_s);
    EXPECT_EQ(events[3].second.value(u"step_id"_s), u"monthly_spend"_s);
}

TEST_F(Tracker, ElapsedMillisecondsCountFromTheLastViewOfTheStep)
{
    // Completing a step that was not viewed leaves elapsed_ms out instead of reporting 0, which
    // would read as a real measurement.
    tracker.stepCompleted(OsvaraOnboardingFlow::at(0), 0);
    EXPECT_FALSE(events.last().second.contains(u"elapsed_ms"_s)); // no step shown yet
    tracker.stepViewed(OsvaraOnboardingFlow::at(0), 0);
    EXPECT_EQ(events.last().first, u"onboarding_step_viewed"_s);
    EXPECT_EQ(events.last().second.value(u"step_index"_s), 0);
    EXPECT_EQ(events.last().second.value(u"step_id"_s), u"belief"_s);
    // The view was recorded at 1000 and completion comes at 3750, which gives 2750.
    now += 2750;
    tracker.stepCompleted(OsvaraOnboardingFlow::at(0), 0);
    EXPECT_EQ(events.last().first, u"onboarding_step_completed"_s);
    EXPECT_EQ(events.last().second.value(u"elapsed_ms"_s).toLongLong(), 2750);
    // Viewing the next step restarts the measurement at 3750, so completion at 3790 reports 40 and
    // not the 2790 since the first view.
    tracker.stepViewed(OsvaraOnboardingFlow::at(1), 1);
    now += 40;
    tracker.stepCompleted(OsvaraOnboardingFlow::at(1), 1);
    EXPECT_EQ(events.last().second.value(u"elapsed_ms"_s).toLongLong(), 40);
}

} // namespace
