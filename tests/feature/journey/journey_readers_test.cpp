// The journey's readers: a summary reads only when every key has its kind, the current streak is
// truncated, a milestone's day may be no date, and ids reach request paths as one encoded segment.
#include "feature/journey/journey_milestone.h"
#include "feature/journey/journey_repository.h"
#include "feature/journey/journey_snapshot.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara::journey;
using namespace Qt::StringLiterals;

namespace {

// Text that does not parse, or whose top level is not an object, comes back as an empty object.
// The summary reader accepts an empty object, so a case's JSON has to be valid for its result to
// prove anything.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

struct SummaryCase {
    const char *name;
    const char *json;
    bool reads;
};

class SummaryReading : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryReading, ReadsOnlyWellFormedSummaries)
{
    EXPECT_EQ(JourneySnapshot::fromJson(obj(GetParam().json)).has_value(), GetParam().reads)
        << GetParam().name;
}

// The rows separate absence from a wrong kind. A missing or null key still reads, while one value
// of the wrong kind refuses the whole summary: the single 4 beside a valid day in activityDays is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryReading,
    ::testing::Values(
        SummaryCase{"empty", "{}", true},
        SummaryCase{"nulls",
                    R"({"goals":null,"suggestion":null,"today":null,"activityDays":null,"streak":null})",
                    true},
        SummaryCase{"goal without title", R"({"goals":[{"id":"g","status":"active"}]})", false},
        SummaryCase{"goal not an object", R"({"goals":["g"]})", false},
        SummaryCase{"goals not an array", R"({"goals":{}})", false},
        SummaryCase{"number in activityDays", R"({"activityDays":["2026-03-01",4]})", false},
        SummaryCase{"text count", R"({"activityCounts":{"2026-03-01":"2"}})", false},
        SummaryCase{"latest without date", R"({"latest":{"id":"c","title":"t"}})", false},
        SummaryCase{"latest null", R"({"latest":null})", true},
        SummaryCase{"selectedGoalId a number", R"({"selectedGoalId":3})", false},
        SummaryCase{"today a number", R"({"today":20260301})", false},
        SummaryCase{"streak a list", R"({"streak":[1]})", false}),
    [](const auto &param) {
        // Test names may hold only letters, digits and underscores, so "goal without title"
        // becomes "goal_without_title". The cast is needed because isalnum is undefined for a
        // negative char.
        std::string n = param.param.name;
        for (char &c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(JourneySnapshotTest, KeepsTheFieldsInTheirForms)
{
    // The fractions tell truncation from rounding: a count of 3.9 must read as 3 and a streak of
    // 4.7 as 4, where rounding would give 4 and 5.
    const auto s = JourneySnapshot::fromJson(
        obj(R"({"enabled":true,"goals":[{"id":"g1","title":"Run","status":"active"}],
        "suggestion":"Write","today":"2026-03-11","activityDays":["2026-03-10"],"activityCounts":{"2026-03-10":3.9},
        "trackingStartDay":"2026-03-01","streak":{"current":4.7}})"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->enabled);
    EXPECT_EQ(s->goals.value(0).title, u"Run"_s);
    EXPECT_EQ(s->suggestion, u"Write"_s);
    EXPECT_TRUE(s->activityDays.contains(u"2026-03-10"_s));
    EXPECT_EQ(s->activityCounts.value(u"2026-03-10"_s), 3);
    EXPECT_EQ(s->trackingStartDay, u"2026-03-01"_s);
    EXPECT_EQ(s->current(), 4);
}

TEST(JourneySnapshotTest, OnlyTheBooleanTrueEnablesAndAMissingCurrentIsZero)
{
    // The text "true" and the number 1 do not refuse the summary as a wrong kind does elsewhere;
    // they read as not enabled, just like a missing key.
    for (const char *json : {R"({"enabled":"true"})", R"({"enabled":1})", "{}"}) {
        const auto s = JourneySnapshot::fromJson(obj(json));
        ASSERT_TRUE(s) << json;
        EXPECT_FALSE(s->enabled) << json;
    }
    // A streak must be an object, but its current may be missing or, like "5", of the wrong kind:
    // both count as 0 and the summary still reads.
    EXPECT_EQ(JourneySnapshot::fromJson(obj(R"({"streak":{"week":[]}})"))->current(), 0);
    EXPECT_EQ(JourneySnapshot::fromJson(obj(R"({"streak":{"current":"5"}})"))->current(), 0);
}

TEST(JourneyMilestoneTest, ReadsTheClaimAndKeepsAnUnreadableDayInvalid)
{
    // 7.9 is cut to 7. Below, the day "soon" keeps the milestone with an invalid date, whereas a
    // threshold given as text refuses the milestone altogether.
    const auto m =
        JourneyMilestone::fromJson(obj(R"({"id":"m","threshold":7.9,"earnedDay":"2026-03-01","token":"t"})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->threshold, 7);
    EXPECT_EQ(m->earnedDay, QDate(2026, 3, 1));
    const auto odd =
        JourneyMilestone::fromJson(obj(R"({"id":"m","threshold":7,"earnedDay":"soon","token":"t"})"));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->earnedDay.isValid());
    EXPECT_FALSE(
        JourneyMilestone::fromJson(obj(R"({"id":"m","threshold":"7","earnedDay":"x","token":"t"})")));
}

TEST(JourneyPathsTest, EncodesEveryIdAsOneSegmentAndRefusesPathSteps)
{
    // Separators inside an id are escaped ("a/b" becomes "a%2Fb"), so an id cannot add a segment,
    // a query or a fragment. Segments that are ".", ".." or empty give no path at all, since
    // escaping would not stop them from changing which resource is addressed.
    EXPECT_EQ(JourneyRepository::path({u"goals"_s, u"g1"_s}), u"/goals/g1"_s);
    EXPECT_EQ(JourneyRepository::path({u"goals"_s, u"a/b"_s, u"sources"_s}), u"/goals/a%2Fb/sources"_s);
    EXPECT_EQ(JourneyRepository::path({u"conversations"_s, u"c?x=1#f"_s}), u"/conversations/c%3Fx%3D1%23f"_s);
    EXPECT_FALSE(JourneyRepository::path({u"goals"_s, u".."_s}));
    EXPECT_FALSE(JourneyRepository::path({u"goals"_s, u"g"_s, u"folders"_s, u"."_s}));
    EXPECT_FALSE(JourneyRepository::path({u"milestones"_s, QString(), u"ack"_s}));
}

} // namespace
