// The illustrations' motion driver on the fake clock: the value of each scene over time, the
// haptic beats (one per frame however many it passes, the last one a light impact), silence while
// covered or in the background, and the desktop's reduced motion before and during a scene.
#include "core/platform/app_lifecycle.h"
#include "core/platform/motion_policy.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/art/onboarding_art_motion.h"

#include <QStringList>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

// Records each haptic with the motion value it was played at.
class RecordingHaptics final : public core::QentHapticsFeedback {
public:
    // Asked at the moment of each haptic, so a beat can be matched to the frame value it sounded
    // on; make() points it at the current driver.
    std::function<double()> valueNow;
    QStringList played;
    // Runs parallel to played: at[i] belongs to played[i]. It holds -1 where no value source was
    // set.
    QList<double> at;

    void light() override { record(u"light"_s); }
    void medium() override { record(u"medium"_s); }
    void selection() override { record(u"selection"_s); }

private:
    void record(const QString &kind)
    {
        played << kind;
        at << (valueNow ? valueNow() : -1);
    }
};

// The test's own copy of the curve the path scenes are checked against. Both halves meet at 0.5: x
// = 0.25 gives 4 * 0.015625 = 0.0625, and x = 0.75 gives 1 - 0.125 / 2 = 0.9375.
double easeInOutCubic(double x)
{
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

class ArtMotion : public ::testing::Test {
protected:
    // The driver is given pointers to the clock, the haptics and the policy, so they are declared
    // before it and destroyed after it.
    osvara::test::FakeScheduler clock;
    RecordingHaptics haptics;
    core::MotionPolicy policy;
    bool active = true;
    std::unique_ptr<OnboardingArtMotion> motion;

    void SetUp() override { make(); }

    // Replaces any driver already made. Without the activity check the service stays empty, and
    // the driver falls back on the application's lifecycle.
    void make(bool withActivity = true)
    {
        OnboardingArtMotion::Services s;
        s.scheduler = &clock;
        s.haptics = &haptics;
        s.motion = &policy;
        if (withActivity)
            s.applicationActive = [this] { return active; };
        motion = std::make_unique<OnboardingArtMotion>(s);
        // Goes through the fixture's member and not a fixed driver, so the recorder still reads
        // the right value after a second make().
        haptics.valueNow = [this] { return motion->value(); };
    }
    // Runs the clock frame by frame for that long.
    void run(qint64 ms)
    {
        // Advances one frame at a time so that each frame is seen on its own. A span that is not a
        // whole number of frames is rounded up.
        for (qint64 done = 0; done < ms; done += OnboardingArtMotion::frameMs)
            clock.advance(OnboardingArtMotion::frameMs);
    }
    QStringList expectedPattern(qsizetype beats)
    {
        // All beats but the last are selections: four beats give three selections and one light.
        // It needs at least one beat.
        QStringList kinds(beats - 1, u"selection"_s);
        kinds << u"light"_s;
        return kinds;
    }
};

struct Scene {
    const char *name;
    std::function<void(OnboardingArtMotion &)> play;
    int durationMs;
    // Thresholds of the motion value, not of time. For an eased scene they apply to the value
    // after easing: 0.25 on the 1300 ms path is reached at about 516 ms, not at 325 ms.
    QList<double> beats;
    bool easeInOut;
};

class ArtMotionScene : public ArtMotion, public ::testing::WithParamInterface<Scene> {};

TEST_P(ArtMotionScene, PlaysEachBeatOnTheFirstFrameThatReachesItAndEndsOnTheFinalFrame)
{
    const Scene scene = GetParam();
    scene.play(*motion);
    EXPECT_DOUBLE_EQ(motion->value(), 0.0);
    // The extra 200 ms would reveal a beat repeated after the end or a timer that keeps running.
    run(scene.durationMs + 200);
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    EXPECT_FALSE(motion->running());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    // A hard stop on a mismatch, because the loop below indexes haptics.at by beat.
    ASSERT_EQ(haptics.played, expectedPattern(scene.beats.size()));
    // Each beat sounds on the first frame whose value has reached it.
    for (qsizetype i = 0; i < scene.beats.size(); ++i) {
        int frame = 0;
        double value = 0;
        // Counts frames from one until the expected value reaches the beat. The beat at 0.43 of
        // the 1600 ms welcome is due at 688 ms, so the first frame at or after that time is the
        // one looked for.
        do {
            ++frame;
            // The last frame may land past the duration. Holding x at 1.0 keeps the value in range
            // and lets the loop end for a beat at exactly 1.0.
            const double x = std::min(1.0, double(frame * OnboardingArtMotion::frameMs) / scene.durationMs);
            value = scene.easeInOut ? easeInOutCubic(x) : x;
        } while (value < scene.beats[i]);
        EXPECT_NEAR(haptics.at[i], value, 1e-9) << "beat " << i;
    }
}

TEST_P(ArtMotionScene, WithReducedMotionShowsTheFinalFrameAtOnceAndStaysSilent)
{
    policy.setReducedMotion(true);
    GetParam().play(*motion);
    // No clock time has passed since the scene was asked for, so the final value has to be set by
    // the play call itself.
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    EXPECT_FALSE(motion->running());
    run(GetParam().durationMs + 200);
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    EXPECT_TRUE(haptics.played.isEmpty());
}

TEST_P(ArtMotionScene, ReducedMotionTurnedOnMidwayFinishesSilently)
{
    GetParam().play(*motion);
    // Three tenths in, only the stack has a beat behind it (0.28 of 1800 ms is 504 ms, and this
    // runs 540 ms). The count is therefore taken here and not assumed to be zero.
    run(GetParam().durationMs * 3 / 10);
    const qsizetype before = haptics.played.size();
    EXPECT_LT(motion->value(), 1.0);
    policy.setReducedMotion(true);
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    // Allowing motion again must not resume or replay a finished scene, so a whole further
    // duration is run before the count is compared.
    policy.setReducedMotion(false);
    run(GetParam().durationMs);
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    EXPECT_EQ(haptics.played.size(), before);
}

// The scene names become the suffixes of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ArtMotionScene,
    ::testing::Values(
        Scene{
            "welcome", [](OnboardingArtMotion &m) { m.playWelcome(); }, 1600, {0.43, 0.58, 0.72, 1.0}, false},
        Scene{"milestonePath",
              [](OnboardingArtMotion &m) { m.playPath(true); },
              1300,
              {0.25, 0.61, 0.97},
              true},
        Scene{"raysPath", [](OnboardingArtMotion &m) { m.playPath(false); }, 1300, {0.5, 0.72, 0.885}, true},
        Scene{"stack", [](OnboardingArtMotion &m) { m.playStack(); }, 1800, {0.28, 0.55, 0.88}, false}),
    [](const auto &entry) { return std::string(entry.param.name); });

TEST_F(ArtMotion, AFrameThatPassesTwoBeatsPlaysOneClick)
{
    motion->playWelcome(); // beats at 688, 928, 1152 and 1600 ms
    run(600);
    EXPECT_TRUE(haptics.played.isEmpty());
    clock.lag(450); // the next frame lands past 0.43 and 0.58
    // This one late frame falls near 1050 ms, a value of about 0.66: past the two beats at 688 and
    // 928 ms, short of the one at 1152 ms.
    clock.advance(1);
    EXPECT_EQ(haptics.played, QStringList{u"selection"_s});
    // The beats at 1152 and 1600 ms fall on separate frames again, which makes three haptics for
    // four beats.
    run(1000);
    EXPECT_EQ(haptics.played, (QStringList{u"selection"_s, u"selection"_s, u"light"_s}));
}

TEST_F(ArtMotion, AFrameThatPassesTheLastBeatWithOthersIsTheLightImpact)
{
    motion->playStack();
    // Far beyond the 1800 ms of the stack, so a single frame passes all three beats and also ends
    // the scene.
    clock.lag(5000);
    clock.advance(1);
    EXPECT_EQ(haptics.played, QStringList{u"light"_s});
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    run(200);
    EXPECT_EQ(haptics.played.size(), 1);
}

TEST_F(ArtMotion, NoHapticWhileCoveredYetTheDrawingCompletes)
{
    motion->setCovered(true);
    motion->playPath(true);
    run(640); // past 0.25, short of 0.61
    EXPECT_TRUE(haptics.played.isEmpty());
    motion->setCovered(false);
    // Uncovering happens at an eased value of about 0.48, so the beats at 0.61 and 0.97 are still
    // to come while the one at 0.25 is lost.
    run(1000);
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    // The beats passed while covered stay unplayed; the later ones sound.
    EXPECT_EQ(haptics.played, (QStringList{u"selection"_s, u"light"_s}));
}

TEST_F(ArtMotion, NoHapticWhileTheApplicationIsInactive)
{
    active = false;
    motion->playWelcome();
    run(2000);
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    EXPECT_TRUE(haptics.played.isEmpty());
}

TEST_F(ArtMotion, WithoutAnActivityCheckTheApplicationsLifecycleDecides)
{
    // Replaces the driver from SetUp with one that has no activity check of its own.
    make(false);
    core::AppLifecycle::instance().report(Qt::ApplicationInactive);
    motion->playStack();
    run(900); // past 0.28
    EXPECT_TRUE(haptics.played.isEmpty());
    // The lifecycle object is shared by the whole process, so this report also leaves it active
    // for the tests that follow. At 900 of 1800 ms the value is 0.5, with two beats left.
    core::AppLifecycle::instance().report(Qt::ApplicationActive);
    run(1000);
    EXPECT_EQ(haptics.played, (QStringList{u"selection"_s, u"light"_s}));
}

TEST_F(ArtMotion, TheStoreGridLoopsAndRestsAtItsStillFrameWithReducedMotion)
{
    motion->loopStoreGrid();
    EXPECT_DOUBLE_EQ(motion->value(), 0.0);
    // Half a round is 2600 ms, so a round takes 5200 ms. The tolerance of 0.01 is 52 ms of it and
    // absorbs the rounding to whole frames.
    run(2600);
    EXPECT_NEAR(motion->value(), 0.5, 0.01);
    // In total 5360 ms have passed, 160 ms into the second round, or a value near 0.03.
    run(2600 + 160);
    EXPECT_LT(motion->value(), 0.1); // a new round
    EXPECT_TRUE(motion->running());

    policy.setReducedMotion(true);
    EXPECT_DOUBLE_EQ(motion->value(), 0.75);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    run(1000);
    EXPECT_DOUBLE_EQ(motion->value(), 0.75);

    policy.setReducedMotion(false);
    EXPECT_TRUE(motion->running());
    // The loop resumes by itself but from the start of a round, neither from the still frame at
    // 0.75 nor from where it was interrupted.
    EXPECT_DOUBLE_EQ(motion->value(), 0.0);
    run(1300);
    EXPECT_NEAR(motion->value(), 0.25, 0.01);
    EXPECT_TRUE(haptics.played.isEmpty());
}

TEST_F(ArtMotion, TheStoreGridStartsStillWithReducedMotion)
{
    policy.setReducedMotion(true);
    motion->loopStoreGrid();
    EXPECT_DOUBLE_EQ(motion->value(), 0.75);
    EXPECT_FALSE(motion->running());
    policy.setReducedMotion(false);
    // The request to loop is remembered while the grid stands still, so no second call is needed
    // to set it moving.
    EXPECT_TRUE(motion->running());
}

TEST_F(ArtMotion, AStoppedLoopStaysStoppedWhenReducedMotionIsTurnedOff)
{
    motion->loopStoreGrid();
    run(400);
    policy.setReducedMotion(true);
    // Stopping while the grid rests must also drop the remembered loop, or the next line would
    // start it again.
    motion->stop();
    policy.setReducedMotion(false);
    EXPECT_FALSE(motion->running());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(ArtMotion, ANewSceneReplacesTheRunningOne)
{
    motion->loopStoreGrid();
    run(400);
    motion->playWelcome();
    EXPECT_DOUBLE_EQ(motion->value(), 0.0);
    // Exactly one timer: the loop's next frame must not stay scheduled beside that of the new
    // scene.
    EXPECT_EQ(clock.pendingTimers(), 1u);
    run(1700);
    EXPECT_DOUBLE_EQ(motion->value(), 1.0);
    EXPECT_EQ(haptics.played.size(), 4);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(ArtMotionWithoutClock, ShowsTheFinalAndTheStillFrame)
{
    // No scheduler is given, so no frame can ever follow; a scene has to go straight to its end
    // and the loop to its still frame.
    OnboardingArtMotion motion(OnboardingArtMotion::Services{});
    motion.playPath(true);
    EXPECT_DOUBLE_EQ(motion.value(), 1.0);
    motion.loopStoreGrid();
    EXPECT_DOUBLE_EQ(motion.value(), 0.75);
}

} // namespace
