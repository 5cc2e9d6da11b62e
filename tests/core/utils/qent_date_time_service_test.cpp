/*
 * Pins the text QentDateTimeService gives for a moment seen from now, and the short date pattern
 * it chooses for a locale. The label table goes through dateTimeFromNow with a Context that fixes
 * clock, zone and locale, so the machine's own settings don't matter there. The plain tests cover
 * a missing moment and the static clock, which has to be cleared again after use. The format table
 * calls dateFormat directly and needs no clock.
 */
#include "core/utils/qent_date_time_service.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::core::QentDateTimeService;

namespace {

// Defined ahead of wednesday and labelCases because they are built from it, and values at
// namespace scope in one source file are initialized in order of definition.
const QTimeZone newYork("America/New_York");

QDateTime at(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), newYork);
}

QentDateTimeService::Context contextAt(const QDateTime &now)
{
    QentDateTimeService::Context c;
    c.now = [now] { return now; };
    c.zone = newYork;
    c.locale = QLocale(u"en_US"_s);
    return c;
}

struct LabelCase {
    const char *name;
    QDateTime now;
    QDateTime moment;
    const char *label;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const LabelCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DateLabelTest, Labels)
{
    const LabelCase &c = GetParam();
    EXPECT_EQ(QentDateTimeService::dateTimeFromNow(c.moment, contextAt(c.now)), QString::fromUtf8(c.label));
}

// Wednesday 17 July 2024, 17:13 in New York.
const QDateTime wednesday = at(2024, 7, 17, 17, 13);

// The limits are calendar days, not elapsed hours. From Wednesday 17:13, yesterday starts at
// Tuesday 00:00, so Monday 23:59 already gets its weekday. Seven days before today's midnight is
// 10 July 00:00: that moment gets the full date, while 01:00 on the same day is still "Wednesday".
const LabelCase labelCases[] = {
    {"five_minutes_ago", wednesday, at(2024, 7, 17, 17, 8), "5:08 PM"},
    {"one_minute_ahead", wednesday, at(2024, 7, 17, 17, 14), "5:14 PM"},
    {"midnight_today", wednesday, at(2024, 7, 17, 0, 0), "12:00 AM"},
    {"morning_no_leading_zero", wednesday, at(2024, 7, 17, 9, 5), "9:05 AM"},
    {"late_yesterday", wednesday, at(2024, 7, 16, 23, 59), "yesterday"},
    {"start_of_yesterday", wednesday, at(2024, 7, 16, 0, 0), "yesterday"},
    {"just_before_yesterday", wednesday, at(2024, 7, 15, 23, 59), "Monday"},
    {"six_days_23_hours", wednesday, at(2024, 7, 10, 1, 0), "Wednesday"},
    {"exactly_seven_days", wednesday, at(2024, 7, 10, 0, 0), "7/10/2024"},
    {"long_ago_full_year", wednesday, at(2019, 1, 2, 8, 0), "1/2/2019"},
    {"other_zone_moment", wednesday, QDateTime(QDate(2024, 7, 17), QTime(21, 8), Qt::UTC), "5:08 PM"},
    // 3 November 2024 had 25 hours in New York: yesterday starts at 23:00 on 2 November.
    {"after_25_hour_day_first_hour", at(2024, 11, 4, 12, 0), at(2024, 11, 3, 0, 30), "Sunday"},
    {"after_25_hour_day_later", at(2024, 11, 4, 12, 0), at(2024, 11, 3, 1, 30), "yesterday"},
    // 10 March 2024 had 23 hours: yesterday starts at 23:00 on 9 March, so the last hour of the
    // day before yesterday counts as yesterday.
    {"after_23_hour_day", at(2024, 3, 11, 12, 0), at(2024, 3, 9, 23, 30), "yesterday"},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DateLabelTest, ::testing::ValuesIn(labelCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(QentDateTimeService, NoMomentGivesEmptyText)
{
    EXPECT_EQ(QentDateTimeService::dateTimeFromNow(std::nullopt), QString());
    EXPECT_EQ(QentDateTimeService::dateTimeFromNow(QDateTime()), QString());
}

TEST(QentDateTimeService, InjectedClockDrivesTheDefaultForm)
{
    const QDateTime fixed(QDate(2024, 7, 17), QTime(17, 13));
    QentDateTimeService::setClock(
        [fixed] { return fixed; }); // NOLINT(performance-no-automatic-move): asked many times
    // Only the clock is set, so zone and locale keep their defaults. The weekday is compared with
    // the same call in that Context because its spelling may depend on the machine's locale.
    QentDateTimeService::Context same;
    same.now = [fixed] { return fixed; }; // NOLINT(performance-no-automatic-move): asked many times
    EXPECT_EQ(QentDateTimeService::dateTimeFromNow(fixed.addDays(-1)), u"yesterday"_s);
    EXPECT_EQ(QentDateTimeService::dateTimeFromNow(fixed.addDays(-3)),
              QentDateTimeService::dateTimeFromNow(fixed.addDays(-3), same));
    // The clock is static and would reach later tests in this process. Once it is cleared, 16 July
    // 2024 is no longer yesterday.
    QentDateTimeService::setClock({});
    EXPECT_NE(QentDateTimeService::dateTimeFromNow(fixed.addDays(-1)), u"yesterday"_s);
}

struct FormatCase {
    const char *locale;
    const char *date;
};

class DateFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateFormatTest, UsesTheFullYear)
{
    const QLocale locale(QString::fromLatin1(GetParam().locale));
    EXPECT_EQ(locale.toString(QDate(2024, 7, 10), QentDateTimeService::dateFormat(locale)),
              QString::fromUtf8(GetParam().date));
}

INSTANTIATE_TEST_SUITE_P(Locales, DateFormatTest,
                         ::testing::Values(FormatCase{"en_US", "7/10/2024"},
                                           FormatCase{"de_DE", "10.07.2024"},
                                           FormatCase{"en_GB", "10/07/2024"},
                                           FormatCase{"ja_JP", "2024/07/10"}));

} // namespace
