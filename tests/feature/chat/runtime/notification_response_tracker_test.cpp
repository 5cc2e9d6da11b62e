/*
 * Drives a response tracker on a fake clock and counts its change signals, so the fifteen-second
 * wait is checked without real time passing.
 */
#include "fake_scheduler.h"
#include "feature/chat/runtime/notification_response_tracker.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::test::FakeScheduler;

namespace {

// The tracker holds on to the clock it is given, so the clock is declared first: it is built
// before the tracker and destroyed after it.
struct Tracked {
    osvara::test::FakeScheduler clock;
    NotificationResponseTracker tracker{clock};
    int notified = 0;
    Tracked()
    {
        QObject::connect(&tracker, &NotificationResponseTracker::changed, &tracker, [this] { ++notified; });
    }
};

TEST(NotificationResponseTrackerTest, EligibleAfterFifteenSeconds)
{
    Tracked t;
    t.tracker.accepted(u"c"_s, u"temp-1"_s);
    EXPECT_EQ(t.notified, 1);
    EXPECT_FALSE(t.tracker.eligible(u"c"_s));
    t.clock.advance(14'999);
    EXPECT_FALSE(t.tracker.eligible(u"c"_s));
    t.clock.advance(1);
    EXPECT_EQ(t.notified, 2);
    ASSERT_TRUE(t.tracker.eligible(u"c"_s));
    EXPECT_EQ(t.tracker.eligible(u"c"_s)->clientMessageId, u"temp-1"_s);
}

TEST(NotificationResponseTrackerTest, OnlyTheLatestWindowAnnounces)
{
    Tracked t;
    t.tracker.accepted(u"c"_s, u"temp-1"_s);
    t.clock.advance(10'000);
    t.tracker.accepted(u"c"_s, u"temp-2"_s);
    t.clock.advance(5'000);
    // At 15 s the first window would have ended, yet the count holds just the two accepts. The
    // second window opened at 10 s and ends at 25 s, which gives the third signal.
    EXPECT_EQ(t.notified, 2);
    t.clock.advance(10'000);
    EXPECT_EQ(t.notified, 3);
}

TEST(NotificationResponseTrackerTest, RetainAndRemove)
{
    Tracked t;
    t.tracker.remove(u"nobody"_s);
    EXPECT_EQ(t.notified, 0);
    t.tracker.accepted(u"c"_s, u"temp-1"_s);
    t.tracker.retainActive({u"other"_s});
    t.clock.advance(20'000);
    EXPECT_FALSE(t.tracker.eligible(u"c"_s));
    t.tracker.accepted(u"d"_s, u"temp-2"_s);
    t.tracker.dispose();
    // The window for d was still open, so a zero here means dispose cancelled its timer.
    EXPECT_EQ(t.clock.pendingTimers(), 0u);
}

} // namespace
