// The journey's dates: the month strip's layout, shades and labels, this week's days, the seven
// days up to a milestone, and the labels of a work item's age and of a message count.
#include "feature/journey/journey_calendar.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

using namespace osvara::journey;
using namespace Qt::StringLiterals;

namespace {

// Checks the calendar functions on values passed in by hand: a month and a today for the strip, a
// snapshot for the week, an earned day for the milestone row and a now for age labels. The dates
// are fixed, so the results do not hang on the day of the run. The strip and the week turn day
// keys and message counts into cells and labels, and a cell's position follows from its date. The
// age test alone changes process state, the time zone, and unsets it at its end.
TEST(JourneyStripTest, ALeapFebruaryHasTwoRowsOfFifteenWithTheLastEmpty)
{
    // February 2028 has 29 days, laid out as two rows of 15 columns, so 30 cells. A day sits at
    // index day minus 1: day 16 is at 15 and day 29 at 28. Index 29 is left over and holds day 0
    // with an empty key, the mark of a cell that stands for no date.
    const JourneyStrip s = JourneyStrip::of(QDate(2028, 2, 1), QDate(2028, 2, 10), {}, {}, {});
    EXPECT_EQ(s.columns, 15);
    ASSERT_EQ(s.cells.size(), 30);
    EXPECT_EQ(s.cells.at(15).day, 16) << "the second row starts after the first row's columns";
    EXPECT_EQ(s.cells.at(28).day, 29);
    EXPECT_EQ(s.cells.at(29).day, 0);
    EXPECT_TRUE(s.cells.at(29).key.isEmpty());
    // Thirty days fill both rows exactly, so index 29 holds a real day here instead of the filler.
    const JourneyStrip april = JourneyStrip::of(QDate(2026, 4, 1), QDate(2026, 4, 30), {}, {}, {});
    EXPECT_EQ(april.columns, 15);
    EXPECT_EQ(april.cells.at(29).day, 30);
}

struct CellCase {
    // Picks the cell to check; the fields after it are the values expected in that cell.
    int day;
    bool active;
    int count;
    int shade;
    // True for a day before the first tracked day or after today.
    bool outside;
    const char *label;
};

TEST(JourneyStripTest, ShadesCountsAndLabelsFollowEachDay)
{
    // March 2 is active but has no entry in the counts, which makes it count as 1 message rather
    // than 0.
    const QSet<QString> active = {u"2026-03-02"_s, u"2026-03-03"_s, u"2026-03-04"_s, u"2026-03-05"_s};
    const QHash<QString, int> counts = {{u"2026-03-03"_s, 2}, {u"2026-03-04"_s, 5}, {u"2026-03-05"_s, 1}};
    // The month is given by a day in its middle, yet the strip still begins at day 1. Today is
    // March 20 and the third argument, March 2, is the first tracked day, so days 1 and 21 fall
    // outside on either side while day 10 is inside and merely idle. Counts of 1, 2 and 5 give
    // shades 1, 2 and 3.
    const JourneyStrip s =
        JourneyStrip::of(QDate(2026, 3, 15), QDate(2026, 3, 20), u"2026-03-02"_s, active, counts);
    const CellCase cases[] = {
        {1, false, 0, 0, true, "2026-03-01: not tracked"},
        {2, true, 1, 1, false, "2026-03-02: 1 message sent in linked work"},
        {3, true, 2, 2, false, "2026-03-03: 2 messages sent in linked work"},
        {4, true, 5, 3, false, "2026-03-04: 5 messages sent in linked work"},
        {5, true, 1, 1, false, "2026-03-05: 1 message sent in linked work"},
        {10, false, 0, 0, false, "2026-03-10: no linked work"},
        {21, false, 0, 0, true, "2026-03-21: not tracked"},
    };
    for (const CellCase &c : cases) {
        const auto it =
            std::find_if(s.cells.begin(), s.cells.end(), [&](const auto &cell) { return cell.day == c.day; });
        // Stops the test before the end iterator could be dereferenced below.
        ASSERT_NE(it, s.cells.end()) << c.day;
        EXPECT_EQ(it->active, c.active) << c.day;
        EXPECT_EQ(it->count, c.count) << c.day;
        EXPECT_EQ(it->shade, c.shade) << c.day;
        EXPECT_EQ(it->outsideTracking, c.outside) << c.day;
        EXPECT_EQ(it->label, QString::fromUtf8(c.label)) << c.day;
    }
}

TEST(JourneyCalendarTest, WorkDateLabelsByAgeAcrossAClockChange)
{
    // The zone must be set and re-read before any local time is built, because the times below
    // without an explicit zone are read in it.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Noon in summer time is 10:00 UTC. Noon on March 28 was still winter time, 11:00 UTC, so 23
    // hours lie between them and not 24. Ages round down: 90 seconds is 1m and 71 hours is 2d. A
    // time in the future reads as Now.
    const QDateTime now(QDate(2026, 3, 29), QTime(12, 0)); // the clocks went forward at 02:00
    const struct {
        QDateTime date;
        const char *label;
    } cases[] = {
        {now.addSecs(-90), "1m"},
        {now.addSecs(-59), "Now"},
        {now.addSecs(3600), "Now"},
        {QDateTime(QDate(2026, 3, 28), QTime(12, 0)), "23h"},
        {now.addDays(-3), "2d"}, // 71 hours went by: the clocks lost one
        {now.addDays(-4), "3d"},
        {now.addDays(-22), "Mar 7"},
        {QDateTime(QDate(2026, 3, 7), QTime(10, 0), Qt::UTC), "Mar 7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(calendar::workDateLabel(c.date, now), QString::fromUtf8(c.label))
            << c.date.toString().toStdString();
    // The loop above uses only EXPECT, which does not leave the test, so a wrong label cannot skip
    // this and leave Berlin time to the tests that follow.
    qunsetenv("TZ");
    tzset();
}

TEST(JourneyCalendarTest, TheWeekOfAWednesdayRunsMondayToSunday)
{
    JourneySnapshot s;
    s.today = u"2026-03-11"_s;
    s.activityDays = {u"2026-03-10"_s};
    s.activityCounts = {{u"2026-03-10"_s, 3}};
    // The snapshot's own today wins over the date passed in, or the week would lie around January
    // 2000. March 11 is a Wednesday, so Monday the 9th is index 0 and the active Tuesday is index
    // 1.
    const auto week = calendar::week(s, QDate(2000, 1, 1));
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.first().day, u"2026-03-09"_s);
    EXPECT_EQ(week.last().day, u"2026-03-15"_s);
    EXPECT_EQ(week.at(1).label, u"2026-03-10: 3 messages sent"_s);
    EXPECT_EQ(week.at(1).opacity, 0.75);
    EXPECT_EQ(week.at(0).label, u"2026-03-09: no activity"_s);
    EXPECT_EQ(week.at(2).initial, u"W"_s);
}

TEST(JourneyCalendarTest, ASixEntryWeekIsComputedAndASevenEntryWeekIsTaken)
{
    JourneySnapshot s;
    s.today = u"2026-03-11"_s;
    // Six entries do not make a week, so they are ignored and the days are worked out from today.
    s.streak = QJsonDocument::fromJson(
                   R"({"week":[{"day":"a"},{"day":"b"},{"day":"c"},{"day":"d"},{"day":"e"},{"day":"f"}]})")
                   .object();
    EXPECT_EQ(calendar::week(s, {}).first().day, u"2026-03-09"_s);
    s.streak =
        QJsonDocument::fromJson(
            R"({"week":[{"day":"nope","active":false},{"day":"2026-03-10","active":true},{"day":"2026-03-11","active":true,"count":5},
                   {"day":"2026-03-12"},{"day":"2026-03-13"},{"day":"2026-03-14"},{"day":"2026-03-15"}]})")
            .object();
    const auto week = calendar::week(s, {});
    // A day text that is no date has no weekday initial, but the entry keeps its place and its
    // text still goes into the label.
    EXPECT_EQ(week.at(0).initial, QString());
    EXPECT_EQ(week.at(0).mark, u"\u2013"_s);
    EXPECT_EQ(week.at(0).label, u"nope: no activity"_s);
    EXPECT_EQ(week.at(1).count, 1) << "an active day without a count counts one";
    // Opacity follows the count: 1 gives 0.48 here and 5 gives 1.0 on the next day.
    EXPECT_EQ(week.at(1).opacity, 0.48);
    EXPECT_EQ(week.at(2).opacity, 1.0);
    // The first number is the streak and the second the active days. Only the second noun takes a
    // plural.
    EXPECT_EQ(calendar::streakCardLabel(3, 2), u"3-day streak. 2 active days this week."_s);
    EXPECT_EQ(calendar::streakCardLabel(1, 1), u"1-day streak. 1 active day this week."_s);
}

TEST(JourneyCalendarTest, MilestoneDaysEndOnTheEarnedDay)
{
    const auto days = calendar::milestoneDays(QDate(2026, 3, 1));
    ASSERT_EQ(days.size(), 7);
    // Six days before March 1 in a year with a 28-day February is February 23, a Monday. The label
    // has the day first, then the month, without leading zeros.
    EXPECT_EQ(days.first().date, QDate(2026, 2, 23));
    EXPECT_EQ(days.first().label, u"23 2: worked"_s);
    EXPECT_EQ(days.first().initial, u"M"_s);
    EXPECT_EQ(days.last().date, QDate(2026, 3, 1));
    // A null date gives an empty list, not seven null days.
    EXPECT_TRUE(calendar::milestoneDays(QDate()).isEmpty());
}

TEST(JourneyCalendarTest, CountAndMonthLabels)
{
    EXPECT_EQ(calendar::messageCountLabel(1), u"1 message sent"_s);
    EXPECT_EQ(calendar::messageCountLabel(0), u"0 messages sent"_s);
    EXPECT_EQ(calendar::monthLabel(QDate(2026, 3, 1)), u"March 2026"_s);
}

} // namespace
