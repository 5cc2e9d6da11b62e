/*
 * Pins down how chat times are read from ISO 8601 style text and written back. A text with a zone
 * is converted to UTC and one without stays local, and each time carries a flag for which it is.
 * Times are held in microseconds, so six fraction digits survive a round trip. Construction from
 * milliseconds is checked at the edges of its accepted range.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/chat_date_time.h"

using namespace osvara::chat;
using namespace Qt::StringLiterals;

struct UtcCase {
    QString text;
    qint64 micros;   // since 1970 UTC
    QString written; // toIso8601
};

class UtcDates : public ::testing::TestWithParam<UtcCase> {};

TEST_P(UtcDates, ParseToTheMicrosecondAndWriteBack)
{
    const auto d = ChatDateTime::parse(GetParam().text);
    // Stops the test here, since the lines below dereference the result.
    ASSERT_TRUE(d.has_value()) << GetParam().text.toStdString();
    EXPECT_TRUE(d->isUtc);
    EXPECT_EQ(d->microsecondsSinceEpoch, GetParam().micros);
    EXPECT_EQ(d->toIso8601(), GetParam().written);
}

// Offsets are taken off: 09:08:09+02:00 and 05:38:09-0130 both mean 07:08:09 UTC. A seventh
// fraction digit is cut, not rounded, so .1234567 gives .123456. Output has three fraction digits
// unless the microseconds need six. Times before 1970 count below zero, and 29 February 2023 rolls
// over to 1 March.
INSTANTIATE_TEST_SUITE_P(
    Table, UtcDates,
    ::testing::Values(
        UtcCase{u"1970-01-01T00:00:00Z"_s, 0, u"1970-01-01T00:00:00.000Z"_s},
        UtcCase{u"2024-05-06T07:08:09.123456Z"_s, 1714979289123456, u"2024-05-06T07:08:09.123456Z"_s},
        UtcCase{u"2024-05-06T07:08:09.120Z"_s, 1714979289120000, u"2024-05-06T07:08:09.120Z"_s},
        UtcCase{u"2024-05-06T07:08:09.1234567Z"_s, 1714979289123456, u"2024-05-06T07:08:09.123456Z"_s},
        UtcCase{u"2024-05-06T09:08:09+02:00"_s, 1714979289000000, u"2024-05-06T07:08:09.000Z"_s},
        UtcCase{u"2024-05-06T05:38:09-0130"_s, 1714979289000000, u"2024-05-06T07:08:09.000Z"_s},
        UtcCase{u"20240506T070809Z"_s, 1714979289000000, u"2024-05-06T07:08:09.000Z"_s},
        UtcCase{u"2024-05-06 07:08:09z"_s, 1714979289000000, u"2024-05-06T07:08:09.000Z"_s},
        UtcCase{u"1969-12-31T23:59:59.999999Z"_s, -1, u"1969-12-31T23:59:59.999999Z"_s},
        UtcCase{u"2023-02-29T00:00:00Z"_s, 1677628800000000, u"2023-03-01T00:00:00.000Z"_s}));

TEST(ChatDateTime, RejectsUnreadableTexts)
{
    // Near misses are refused rather than repaired: one-digit months, a bare number, a fraction
    // point without digits, a one-digit offset. The last text spells 2024 in Arabic-Indic digits,
    // so only ASCII digits count.
    for (const QString &text : QStringList{u""_s, u"yesterday"_s, u"2024-5-6"_s, u"2024-05-06T07x"_s,
                                           u"1714979289000"_s, u"2024-05-06T07:08:09.Z"_s,
                                           u"2024-05-06T07:08:09+2"_s, u"\u0662\u0660\u0662\u0664-01-01"_s})
        EXPECT_FALSE(ChatDateTime::parse(text).has_value()) << text.toStdString();
}

TEST(ChatDateTime, LocalTimesStayLocalAndKeepMicroseconds)
{
    // Only the flag and the text are compared, because the microsecond count of a local time
    // depends on the zone of the machine running the test.
    const auto d = ChatDateTime::parse(u"2024-05-06T07:08:09.000001"_s);
    ASSERT_TRUE(d.has_value());
    EXPECT_FALSE(d->isUtc);
    EXPECT_EQ(d->toIso8601(), u"2024-05-06T07:08:09.000001"_s);
    const auto dateOnly = ChatDateTime::parse(u"2024-05-06"_s);
    ASSERT_TRUE(dateOnly.has_value());
    EXPECT_EQ(dateOnly->toIso8601(), u"2024-05-06T00:00:00.000"_s);
    // On a machine set to UTC both have the same microsecond count, so there it is the flag alone
    // that keeps them apart.
    EXPECT_NE(*ChatDateTime::parse(u"2024-05-06T07:08:09Z"_s),
              *ChatDateTime::parse(u"2024-05-06T07:08:09"_s));
}

TEST(ChatDateTime, MillisecondsOutsideTheRangeGiveNothing)
{
    EXPECT_TRUE(
        ChatDateTime::fromMillisecondsSinceEpoch(ChatDateTime::maxMillisecondsSinceEpoch, true).has_value());
    EXPECT_FALSE(ChatDateTime::fromMillisecondsSinceEpoch(ChatDateTime::maxMillisecondsSinceEpoch + 1, true)
                     .has_value());
    // The lower limit mirrors the upper one, and it holds for local times as well as for UTC.
    EXPECT_FALSE(ChatDateTime::fromMillisecondsSinceEpoch(-ChatDateTime::maxMillisecondsSinceEpoch - 1, false)
                     .has_value());
    EXPECT_EQ(ChatDateTime::fromMillisecondsSinceEpoch(1714979289123, true)->toIso8601(),
              u"2024-05-06T07:08:09.123Z"_s);
    // This is 100,000,000 days before 1970 and still accepted. A year outside four digits is
    // written with a sign and six digits.
    EXPECT_EQ(ChatDateTime::fromMillisecondsSinceEpoch(-8640000000000000, true)->toIso8601(),
              u"-271821-04-20T00:00:00.000Z"_s);
}
