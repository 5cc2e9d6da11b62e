// Event scripts replayed through the mapping, the event handler, the runtime coordinator and the
// session store, with a fake clock; each step checks the published state.
#include "row_builder.h"
#include "runtime_harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::RuntimeHarness;

namespace {

// The parameter is a script's base name; the test adds the .json ending.
class TimelineReplayTest : public testing::TestWithParam<const char *> {};

TEST_P(TimelineReplayTest, GivesTheExpectedStates)
{
    // A new harness for each script, so no state carries over from one to the next.
    RuntimeHarness h;
    h.play(QString::fromUtf8(GetParam()) + u".json"_s);
}

// With no name generator, GoogleTest numbers these cases by position, so a script inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Scripts, TimelineReplayTest,
                         testing::Values("timeline_event_created_full_turn", "timeline_event_created_stop",
                                         "timeline_event_created_approval",
                                         "timeline_event_created_compaction",
                                         "timeline_runtime_status_failure",
                                         "timeline_message_created_background",
                                         "timeline_event_created_bad_input",
                                         "timeline_activity_snapshot_live", "timeline_event_created_ask"));

// A misspelt key has to fail: if it were skipped, a script with a typo would pass without doing or
// checking what it says.
TEST(TimelineReplayTest, AnUnknownKeyFailsTheScript)
{
    // Passes only if the block yields exactly one non-fatal failure containing this text, so a
    // second failure from the harness would break it too.
    EXPECT_NONFATAL_FAILURE(
        {
            RuntimeHarness h;
            h.step(osvara::core::JsonObject{{u"opne"_s, u"c1"_s}}, 0);
        },
        "unknown step key \"opne\"");
    EXPECT_NONFATAL_FAILURE(
        {
            RuntimeHarness h;
            h.open(u"c1"_s);
            h.expect(osvara::core::JsonObject{{u"isTypnig"_s, true}}, u"step 1"_s);
        },
        "step 1: unknown expectation \"isTypnig\"");
}

TEST(TimelineReplayTest, AnEqualEventPublishesNothing)
{
    RuntimeHarness h;
    h.open(u"c1"_s);
    const osvara::core::JsonObject event{
        {u"id"_s, u"e1"_s}, {u"conversationId"_s, u"c1"_s}, {u"type"_s, u"turn.started"_s}};
    h.deliver(u"timeline:event.created"_s, event);
    // Counted after the first delivery, so only what the repeat publishes can change the result.
    const int publishes = h.publishes;
    h.deliver(u"timeline:event.created"_s, event);
    EXPECT_EQ(h.publishes, publishes);
}

// A flood of events: nothing crashes, no row is lost, revisions only move forward.
TEST(TimelineReplayTest, TenThousandEvents)
{
    RuntimeHarness h;
    h.open(u"c1"_s);
    for (int i = 0; i < 10'000; ++i) {
        // Four kinds in turn, 2500 events of each.
        const int kind = i % 4;
        if (kind == 0) {
            // Ids m0, m4 up to m9996 are distinct, so each of these must end as its own row.
            h.deliver(u"timeline:message.created"_s,
                      osvara::core::JsonObject{{u"_id"_s, QString(u"m"_s + QString::number(i))},
                                               {u"conversationId"_s, u"c1"_s},
                                               {u"text"_s, u"row"_s},
                                               {u"createdAt"_s, qint64(1'760'000'000'000) + i}});
        } else if (kind == 1) {
            // One part receives revisions out of order: 2919, 4595, then 1271. The highest, 4999,
            // first comes at i = 2321 and lower ones follow it, so a row that took the latest
            // arrival would end on the wrong revision. The product stays under 80 million and fits
            // an int.
            h.deliver(u"timeline:assistant.stream"_s,
                      osvara::core::JsonObject{
                          {u"conversationId"_s, u"c1"_s},
                          {u"streamPartId"_s, u"p"_s},
                          {u"messageId"_s, u"a"_s},
                          {u"revision"_s, (i * 7919) % 5000},
                          {u"state"_s, u"open"_s},
                          {u"text"_s, QString(u"rev"_s + QString::number((i * 7919) % 5000))}});
        } else if (kind == 2) {
            h.deliver(
                u"timeline:event.created"_s,
                osvara::core::JsonObject{{u"id"_s, QString(u"t"_s + QString::number(i))},
                                         {u"conversationId"_s, u"c1"_s},
                                         {u"type"_s, u"assistant.message_update.thinking_delta"_s},
                                         {u"payload"_s, osvara::core::JsonObject{{u"delta"_s, u"x"_s}}}});
        } else {
            h.deliver(u"timeline:event.created"_s,
                      osvara::core::JsonObject{{u"id"_s, QString(u"u"_s + QString::number(i))},
                                               {u"conversationId"_s, u"c1"_s},
                                               {u"type"_s, u"unknown.kind"_s}});
        }
        // Moves the clock during the flood, 100 times in all, so timed work can fall between
        // deliveries. The last move is at i = 9900; the final 99 events are checked without
        // another.
        if (i % 100 == 0)
            h.clock.advance(60);
    }
    EXPECT_EQ(h.state.getMessages().size(), 2500);
    // One activity row, the streamed part: neither the thinking deltas nor the unknown events may
    // add another. It must hold before at(0) is read.
    ASSERT_EQ(h.state.activityMessages().size(), 1);
    EXPECT_EQ(h.state.activityMessages().at(0).streamRevision, 4999);
}

} // namespace
