// The schedule and status sentences, and moments written on a 12-hour clock in a given zone,
// across both clock changes of the year.
#include "core/json/json_text.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using chat::ChatDateTime;

// Used wherever a test is not about display zones, so an expected time reads the same as the UTC
// moment it came from.
const QTimeZone utc(QByteArrayLiteral("UTC"));

// The text must be a JSON object, because the result is used as a map. It lets a test choose
// between a number and a string for the same key, which the "at" schedules below depend on.
core::JsonObject formatterObj(const char *json)
{
    return core::JsonText::parse(QByteArray(json)).value().toMap();
}

// The parse result is dereferenced unchecked, so the literal must be a valid ISO moment.
ChatDateTime at(const char *iso)
{
    return *ChatDateTime::parse(QString::fromLatin1(iso));
}

// A null zone leaves the "timezone" key out, while "" stores an empty string. The table has both
// cases and expects neither to add a zone in brackets.
ScheduledTask cron(const char *expression, const char *zone)
{
    ScheduledTask t;
    core::JsonObject s{{u"kind"_s, u"cron"_s}, {u"expression"_s, QString::fromLatin1(expression)}};
    if (zone)
        s.insert(u"timezone"_s, QString::fromLatin1(zone));
    t.schedule = s;
    return t;
}

// The sentence is read as UTF-8, the expression and zone as Latin-1, so non-ASCII characters
// belong in the sentence alone.
struct CronCase {
    const char *expression;
    const char *zone;
    const char *sentence;
};

class CronSentence : public ::testing::TestWithParam<CronCase> {};

// The formatter's own zone is UTC in these cases, yet "0 9 * * *" with Europe/Berlin must read
// "9:00 AM (Berlin)". The hour of a cron rule is therefore written as it stands and labelled with
// the schedule's zone, not converted.
TEST_P(CronSentence, DescribesTheRule)
{
    const CronCase &c = GetParam();
    EXPECT_EQ(ScheduledTasksFormatters(utc).describeSchedule(cron(c.expression, c.zone)),
              QString::fromUtf8(c.sentence))
        << c.expression;
}

// Simple rules get a sentence and the rest fall back to "Custom schedule", which still carries the
// zone label. The edges are a step of 1, which reads "Every minute", a step of 0, which is
// refused, and 0 and 7, which both mean Sunday. A weekday range, a fixed day of the month, a sixth
// field and an empty expression all fall back, while repeated spaces between fields do not matter.
INSTANTIATE_TEST_SUITE_P(
    Table, CronSentence,
    ::testing::Values(CronCase{"0 9 * * *", "Europe/Berlin", "Daily at 9:00 AM (Berlin)"},
                      CronCase{"0 9 * * *", nullptr, "Daily at 9:00 AM"},
                      CronCase{"30 * * * *", "Etc/UTC", "Every hour at :30 (UTC)"},
                      CronCase{"*/1 * * * *", nullptr, "Every minute"},
                      CronCase{"*/15 * * * *", nullptr, "Every 15 minutes"},
                      CronCase{"*/0 * * * *", nullptr, "Custom schedule"},
                      CronCase{"0 18 * * 5", "America/New_York", "Every Friday at 6:00 PM (New York)"},
                      CronCase{"0 18 * * fri", nullptr, "Every Friday at 6:00 PM"},
                      CronCase{"0 18 * * 7", nullptr, "Every Sunday at 6:00 PM"},
                      CronCase{"0 18 * * 0", nullptr, "Every Sunday at 6:00 PM"},
                      CronCase{"0 8 * * 1-5", "Etc/UTC", "Custom schedule (UTC)"},
                      CronCase{"0 9 1 * *", nullptr, "Custom schedule"},
                      CronCase{"0 9 * * * *", nullptr, "Custom schedule"},
                      CronCase{"0   9 * * *", nullptr, "Daily at 9:00 AM"},
                      CronCase{"0 0 * * *", nullptr, "Daily at 12:00 AM"},
                      CronCase{"0 12 * * *", nullptr, "Daily at 12:00 PM"},
                      CronCase{"5 13 * * *", "", "Daily at 1:05 PM"},
                      CronCase{"", "Etc/UTC", "Custom schedule (UTC)"}));

// The largest unit that fits is chosen and the count is cut down to a whole number. So 5'400'000
// ms, an hour and a half, reads "Every hour", 129'600'000 ms, a day and a half, reads "Every day",
// and 1'500 ms reads "Every 1 seconds". A count of one drops the number from minutes upwards but
// not for seconds. Zero and negative intervals have no cadence to name and read "Recurring task".
TEST(ScheduledTasksFormattersTest, IntervalSentences)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "Recurring task"},         {-5, "Recurring task"},      {1'500, "Every 1 seconds"},
        {500, "Every 0 seconds"},      {60'000, "Every minute"},    {120'000, "Every 2 minutes"},
        {3'600'000, "Every hour"},     {5'400'000, "Every hour"},   {129'600'000, "Every day"},
        {172'800'000, "Every 2 days"}, {7'200'000, "Every 2 hours"}};
    for (const auto &[ms, sentence] : cases) {
        ScheduledTask t;
        // The interval is stored as text, so these cases also need the formatter to read a number
        // out of a string.
        t.schedule = core::JsonObject{{u"kind"_s, u"every"_s}, {u"everyMs"_s, QString::number(ms)}};
        EXPECT_EQ(ScheduledTasksFormatters(utc).describeSchedule(t), QString::fromLatin1(sentence)) << ms;
    }
}

TEST(ScheduledTasksFormattersTest, OneOffAndOtherSchedules)
{
    const ScheduledTasksFormatters f(utc);
    ScheduledTask once;
    // The same moment is given first as epoch milliseconds and then as ISO text, and both must
    // produce one sentence.
    once.schedule = formatterObj(R"({"kind":"at","at":1772744820000})"); // 2026-03-05T21:07:00Z
    EXPECT_EQ(f.describeSchedule(once), u"Once • Mar 5, 2026 at 9:07 PM"_s);
    once.schedule = formatterObj(R"({"kind":"at","at":"2026-03-05T21:07:00Z"})");
    EXPECT_EQ(f.describeSchedule(once), u"Once • Mar 5, 2026 at 9:07 PM"_s);
    // A known next run wins over the schedule's own "at": the sentence moves from Mar 5 to Jul 1
    // although the schedule is unchanged.
    once.nextRunAt = at("2026-07-01T08:00:00Z");
    EXPECT_EQ(f.describeSchedule(once), u"Once • Jul 1, 2026 at 8:00 AM"_s);
    // Without this reset the next run would still supply the date and hide that "soon" cannot be
    // read as a moment.
    once.nextRunAt.reset();
    once.schedule = formatterObj(R"({"kind":"at","at":"soon"})");
    EXPECT_EQ(f.describeSchedule(once), u"Runs once"_s);

    // With no schedule kind set, the task's own description is used, trimmed. One that holds
    // nothing but spaces counts as missing.
    ScheduledTask other;
    other.scheduleDescription = u"  Whenever it rains "_s;
    EXPECT_EQ(f.describeSchedule(other), u"Whenever it rains"_s);
    other.scheduleDescription = u"  "_s;
    EXPECT_EQ(f.describeSchedule(other), u"Custom schedule"_s);
    // A cron rule that cannot be put into words does not borrow the description: "Monthly" is
    // ignored.
    ScheduledTask cronWithDescription = cron("0 9 1 * *", nullptr);
    cronWithDescription.scheduleDescription = u"Monthly"_s;
    EXPECT_EQ(f.describeSchedule(cronWithDescription), u"Custom schedule"_s);
}

// One task is changed step by step, so earlier fields stay set and the checks show which field
// wins. Keep the order when adding a step.
TEST(ScheduledTasksFormattersTest, StatusSentences)
{
    const ScheduledTasksFormatters f(utc);
    ScheduledTask t;
    t.nextRunAt = at("2026-12-24T18:30:00Z");
    EXPECT_EQ(f.describeStatus(t), u"Next run: Dec 24, 2026 at 6:30 PM"_s);
    t.state = ScheduledTaskState::waitingForUser;
    EXPECT_EQ(f.describeStatus(t), u"Next run: Dec 24, 2026 at 6:30 PM"_s);
    t.state = ScheduledTaskState::paused;
    EXPECT_EQ(f.describeStatus(t), u"Paused"_s);
    t.state = ScheduledTaskState::disabled;
    EXPECT_EQ(f.describeStatus(t), u"Disabled"_s);
    // The next run is still set here but no longer shown. The error text takes its place, trimmed,
    // with a plain label when it is blank.
    t.state = ScheduledTaskState::needsAttention;
    t.lastError = u"   "_s;
    EXPECT_EQ(f.describeStatus(t), u"Needs attention"_s);
    t.lastError = u" Token expired "_s;
    EXPECT_EQ(f.describeStatus(t), u"Token expired"_s);
    // The state is still needsAttention and the error is still set, so this shows that a running
    // task outranks both.
    t.active = true;
    EXPECT_EQ(f.describeStatus(t), u"Working now"_s);

    ScheduledTask done;
    done.state = ScheduledTaskState::completed;
    // A completed task reports its last run even when a next run is present. The status is put in
    // capitals, and without a time the bullet goes too.
    done.nextRunAt = at("2026-12-24T18:30:00Z");
    done.lastRunStatus = u"succeeded"_s;
    done.lastRunAt = at("2026-12-01T00:05:00Z");
    EXPECT_EQ(f.describeStatus(done), u"Last run: SUCCEEDED • Dec 1, 2026 at 12:05 AM"_s);
    done.lastRunAt.reset();
    EXPECT_EQ(f.describeStatus(done), u"Last run: SUCCEEDED"_s);
    ScheduledTask waiting;
    EXPECT_EQ(f.describeStatus(waiting), u"Waiting for next run"_s);
}

// The moment is in UTC and the expected text is the wall clock in the zone.
struct ZoneCase {
    const char *zone;
    const char *utcMoment;
    const char *written;
};

class ZonedMoment : public ::testing::TestWithParam<ZoneCase> {};

// The expected words are English, so a formatter that took month names or the day order from the
// default locale would fail under the German one set here.
TEST_P(ZonedMoment, FollowsTheZoneAcrossClockChanges)
{
    const ZoneCase &c = GetParam();
    // The system's locale must not leak into the words.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ScheduledTasksFormatters f{QTimeZone(QByteArray(c.zone))};
    EXPECT_EQ(f.formatDateTime(at(c.utcMoment)), QString::fromLatin1(c.written))
        << c.zone << " " << c.utcMoment;
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow. The check above is an EXPECT, which lets a failing case still reach this line.
    QLocale::setDefault(QLocale::c());
}

// The cases sit on both sides of each change. In March Berlin goes from UTC+1 to UTC+2, so 00:59
// UTC is 1:59 AM and one minute later it is 3:00 AM. In October the clock falls back, and 2:59 AM
// is followed by 2:00 AM. The January case also crosses the year: 04:30 UTC less five hours is
// 11:30 PM on Dec 31, 2025.
INSTANTIATE_TEST_SUITE_P(Table, ZonedMoment,
                         ::testing::Values(
                             // Berlin: summer time from 2026-03-29 01:00 UTC to 2026-10-25 01:00 UTC.
                             ZoneCase{"Europe/Berlin", "2026-03-29T00:59:00Z", "Mar 29, 2026 at 1:59 AM"},
                             ZoneCase{"Europe/Berlin", "2026-03-29T01:00:00Z", "Mar 29, 2026 at 3:00 AM"},
                             ZoneCase{"Europe/Berlin", "2026-10-25T00:59:00Z", "Oct 25, 2026 at 2:59 AM"},
                             ZoneCase{"Europe/Berlin", "2026-10-25T01:00:00Z", "Oct 25, 2026 at 2:00 AM"},
                             ZoneCase{"Europe/Berlin", "2026-03-05T20:07:00Z", "Mar 5, 2026 at 9:07 PM"},
                             // New York: from 2026-03-08 07:00 UTC to 2026-11-01 06:00 UTC.
                             ZoneCase{"America/New_York", "2026-03-08T06:59:00Z", "Mar 8, 2026 at 1:59 AM"},
                             ZoneCase{"America/New_York", "2026-03-08T07:00:00Z", "Mar 8, 2026 at 3:00 AM"},
                             ZoneCase{"America/New_York", "2026-11-01T05:59:00Z", "Nov 1, 2026 at 1:59 AM"},
                             ZoneCase{"America/New_York", "2026-11-01T06:00:00Z", "Nov 1, 2026 at 1:00 AM"},
                             ZoneCase{"America/New_York", "2026-01-01T04:30:00Z", "Dec 31, 2025 at 11:30 PM"},
                             ZoneCase{"America/New_York", "2026-06-15T16:00:00Z",
                                      "Jun 15, 2026 at 12:00 PM"}));

TEST(ScheduledTasksFormattersTest, SmallPieces)
{
    // Hours 0 and 12 are both written as 12, and only AM or PM tells them apart.
    EXPECT_EQ(ScheduledTasksFormatters::formatClock(0, 0), u"12:00 AM"_s);
    EXPECT_EQ(ScheduledTasksFormatters::formatClock(12, 5), u"12:05 PM"_s);
    EXPECT_EQ(ScheduledTasksFormatters::formatClock(23, 59), u"11:59 PM"_s);
    // The last part of the zone name is kept and its underscores become spaces. A name without a
    // slash stays whole.
    EXPECT_EQ(ScheduledTasksFormatters::shortenTimezone(u"America/Argentina/Buenos_Aires"_s),
              u"Buenos Aires"_s);
    EXPECT_EQ(ScheduledTasksFormatters::shortenTimezone(u"UTC"_s), u"UTC"_s);
    EXPECT_EQ(ScheduledTasksFormatters::dayName(u" wed "_s), u"Wednesday"_s);
    // Lists and steps do not name one single day, so the result is empty rather than a guess at
    // the first.
    EXPECT_FALSE(ScheduledTasksFormatters::dayName(u"1,3"_s));
    EXPECT_FALSE(ScheduledTasksFormatters::dayName(u"*/2"_s));
}

} // namespace
} // namespace osvara::scheduled
