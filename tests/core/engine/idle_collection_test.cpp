/*
 * Drives IdleCollection on a fake clock and records when its collect and release callbacks run.
 * Frames are noted with the time they kept the UI thread busy; enough busy ones make a burst, and
 * once that has gone quiet, collect runs and release follows at the same moment. Scripted steps
 * set the timing, so each expected time can be worked out exactly.
 */
#include "core/engine/idle_collection.h"
#include "fake_scheduler.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::core::IdleCollection;
using osvara::test::FakeScheduler;

namespace {

// 30 busy frames arm a collection, 500 ms without a busy frame lets it run, and 5000 ms must lie
// between two collections.
constexpr IdleCollection::Rules kRules{.quietMs = 500, .leastActivity = 30, .leastGapMs = 5000};

// Work as a list of steps: "f N" notes N frames 16 ms apart that kept the UI thread busy for
// 12 ms each, "a N" N frames of a light animation (1 ms each, 16 ms apart), "w N" waits N ms.
struct Case {
    // Becomes part of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    QStringList steps;
    QStringList expected; // what ran, in order, each "collect@ms" or "release@ms" since the start
};

class IdleCollectionCases : public ::testing::TestWithParam<Case> {};

TEST_P(IdleCollectionCases, CollectsOnceTheBurstHasBeenQuiet)
{
    FakeScheduler clock;
    const qint64 start = clock.nowMilliseconds();
    QStringList ran;
    const auto note = [&clock, &ran, start](const char *what) {
        ran << QString::fromLatin1(what) + u'@' + QString::number(clock.nowMilliseconds() - start);
    };
    IdleCollection collection(
        clock, [&] { note("collect"); }, [&] { note("release"); }, kRules);
    for (const QString &step : GetParam().steps) {
        const int n = step.mid(2).toInt();
        if (step.startsWith(u'f') || step.startsWith(u'a')) {
            const double busyMs = step.startsWith(u'f') ? 12 : 1;
            for (int i = 0; i < n; ++i) {
                // Noted before the clock moves, so the last frame of a burst lies 16 ms before the
                // burst's end.
                collection.noteFrame(busyMs);
                clock.advance(16);
            }
        } else {
            clock.advance(n);
        }
    }
    // Quiet is counted from the last busy frame: 464 + 500 = 964. A second burst whose quiet ends
    // at 1944 + 500 = 2444 still waits for 964 + 5000 = 5964, and if busy frames are running then,
    // it waits until 500 ms after them: 6064 + 500 = 6564.
    EXPECT_EQ(ran, GetParam().expected);
    EXPECT_EQ(collection.collections(), GetParam().expected.filter(u"collect"_s).size());
}

// 30 busy frames end at 480 ms; the last was noted at 464 ms.
INSTANTIATE_TEST_SUITE_P(
    Bursts, IdleCollectionCases,
    ::testing::Values(Case{"aBurstThenQuiet", {u"f 30"_s, u"w 2000"_s}, {u"collect@964"_s, u"release@964"_s}},
                      Case{"tooFewBusyFrames", {u"f 29"_s, u"w 10000"_s}, {}},
                      Case{"busyFramesThatGoOnAreNotIdle", {u"f 200"_s}, {}},
                      Case{"aLightAnimationIsNoBurst", {u"a 1000"_s}, {}},
                      Case{"aLightAnimationAfterABurstIsQuiet",
                           {u"f 30"_s, u"a 100"_s},
                           {u"collect@964"_s, u"release@964"_s}},
                      Case{"aShortPauseIsNotQuiet",
                           {u"f 30"_s, u"w 300"_s, u"f 10"_s, u"w 2000"_s},
                           {u"collect@1424"_s, u"release@1424"_s}},
                      Case{"aSecondBurstWaitsForTheGap",
                           {u"f 30"_s, u"w 1000"_s, u"f 30"_s, u"w 10000"_s},
                           {u"collect@964"_s, u"release@964"_s, u"collect@5964"_s, u"release@5964"_s}},
                      Case{"aSecondBurstAfterTheGapIsCollectedOnceQuiet",
                           {u"f 30"_s, u"w 6000"_s, u"f 30"_s, u"w 1000"_s},
                           {u"collect@964"_s, u"release@964"_s, u"collect@7444"_s, u"release@7444"_s}},
                      Case{"workInTheGapIsWaitedOut",
                           {u"f 30"_s, u"w 1000"_s, u"f 30"_s, u"w 3800"_s, u"f 20"_s, u"w 2000"_s},
                           {u"collect@964"_s, u"release@964"_s, u"collect@6564"_s, u"release@6564"_s}}),
    [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(IdleCollection, LeavesNoTimerBehindWhenDestroyed)
{
    FakeScheduler clock;
    int collected = 0;
    {
        IdleCollection collection(
            clock, [&] { ++collected; }, [] {}, kRules);
        for (int i = 0; i < 40; ++i) {
            clock.advance(16);
            collection.noteFrame(12);
        }
        // One timer, however many frames were noted; destruction has to cancel it, or it would
        // fire for an object that is gone.
        EXPECT_EQ(clock.pendingTimers(), 1u);
    }
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(10000);
    EXPECT_EQ(collected, 0);
}

} // namespace
