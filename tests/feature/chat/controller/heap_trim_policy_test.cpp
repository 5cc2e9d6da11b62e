/*
 * Checks on a fake clock that the trim callback runs once when the last noted work is 2000 ms old,
 * and not again until new work is noted. The first tests note the work themselves and count the
 * callbacks. The last one hands the policy to the runtime coordinator and feeds that with answer
 * snapshots, so it shows which runtime events count as work.
 */
#include "fake_chat_scheduler.h"
#include "feature/chat/controller/chat_runtime_state_coordinator.h"
#include "feature/chat/controller/heap_trim_policy.h"
#include "session_harness.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::FakeChatScheduler;
using osvara::chat::test::SessionHarness;

namespace {

constexpr int kRestMs = 2000;

struct HeapTrimPolicyTest : ::testing::Test {
    FakeChatScheduler clock;
    int trims = 0;
    // Optional so that a test can destroy the policy while the clock lives on. It stands after
    // clock and trims because its callback writes trims and it uses the clock: members are
    // destroyed in reverse order, so the policy goes first.
    std::optional<HeapTrimPolicy> policy{std::in_place, clock, [this] { ++trims; }, kRestMs};

    // Work every intervalMs for durationMs.
    void workFor(qint64 durationMs, qint64 intervalMs = 20)
    {
        // The clock moves after each note, so the last note is already intervalMs old on return.
        // workFor(10'000) notes last at 9980 and ends at 10,000, which is why the first test
        // subtracts 20.
        for (qint64 t = 0; t < durationMs; t += intervalMs) {
            policy->noteActivity();
            clock.advance(intervalMs);
        }
    }
};

TEST_F(HeapTrimPolicyTest, NoTrimWhileWorkGoesOnAndOneOnceItHasRested)
{
    workFor(10'000);
    EXPECT_EQ(trims, 0) << "a trim while the answer still streams";
    // The last revision came 20 ms ago: the trim comes when it is kRestMs old, not before.
    clock.advance(kRestMs - 20 - 1);
    EXPECT_EQ(trims, 0);
    clock.advance(1);
    EXPECT_EQ(trims, 1);
    clock.advance(60'000);
    EXPECT_EQ(trims, 1) << "nothing to trim without new work";
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(HeapTrimPolicyTest, EveryRestAfterWorkTrimsOnceAndARestWithoutWorkNever)
{
    clock.advance(30'000);
    EXPECT_EQ(trims, 0);
    workFor(500);
    clock.advance(kRestMs);
    EXPECT_EQ(trims, 1);
    // Work just under the rest apart keeps the trim away.
    for (int i = 0; i < 5; ++i) {
        // Notes lie 1999 ms apart, so each one must restart the rest; counted from the first note,
        // the trim would come 1 ms into the second round.
        policy->noteActivity();
        clock.advance(kRestMs - 1);
    }
    EXPECT_EQ(trims, 1);
    clock.advance(1);
    EXPECT_EQ(trims, 2);
}

TEST_F(HeapTrimPolicyTest, ATimerThatFiresLateTrimsAtOnce)
{
    policy->noteActivity();
    clock.lag(5 * kRestMs);
    clock.advance(0);
    EXPECT_EQ(trims, 1);
}

TEST_F(HeapTrimPolicyTest, ThePolicyGoneLeavesNoTimerBehind)
{
    workFor(100);
    // Five notes have been made by now, yet a single timer is pending: later notes must not stack
    // up further timers.
    ASSERT_EQ(clock.pendingTimers(), 1u);
    policy.reset();
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(10 * kRestMs);
    EXPECT_EQ(trims, 0);
}

// The runtime tells the policy of every applied answer revision and of the turn's end, and of
// nothing it rejects.
TEST(HeapTrimPolicyRuntime, AnswerRevisionsAndTheTurnsEndTrimOnceTheWorkRests)
{
    SessionHarness h;
    int trims = 0;
    HeapTrimPolicy policy(
        h.clock, [&trims] { ++trims; }, kRestMs);
    // The runtime keeps working with the policy through this pointer, so the policy is declared
    // first and outlives it.
    ChatRuntimeStateCoordinator runtime(h.store, h.clock, &policy);
    h.open(u"c"_s);
    runtime.beginTurn(u"c"_s);
    const auto snapshot = [&](int revision, const QString &state) {
        runtime.applyAssistantStreamSnapshot(JsonObject{{u"conversationId"_s, u"c"_s},
                                                        {u"streamPartId"_s, u"p"_s},
                                                        {u"messageId"_s, u"m"_s},
                                                        {u"revision"_s, revision},
                                                        {u"state"_s, state},
                                                        {u"text"_s, QString(revision * 10, u'x')},
                                                        {u"streamStartedAt"_s, qint64(0)}});
    };
    int revision = 0;
    for (int i = 0; i < 150; ++i) {
        snapshot(++revision, u"open"_s);
        h.clock.advance(kRestMs / 4);
    }
    EXPECT_EQ(trims, 0);
    snapshot(++revision, u"promoted"_s);
    // The turn ends 1 ms before the rest would be over. If that were not noted as work, the trim
    // would come 1 ms into the next advance.
    h.clock.advance(kRestMs - 1);
    runtime.completeConversationRuntimeState(u"c"_s);
    h.clock.advance(kRestMs - 1);
    EXPECT_EQ(trims, 0) << "the turn's end is work too";
    h.clock.advance(1);
    EXPECT_EQ(trims, 1);
    // A revision older than the last one is dropped and frees nothing.
    snapshot(3, u"open"_s);
    h.clock.advance(10 * kRestMs);
    EXPECT_EQ(trims, 1);
}

} // namespace
