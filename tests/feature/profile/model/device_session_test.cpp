// The signed-in sessions as the devices page reads them: which replies give a list, the forms of
// "current", the titles, subtitles and icons, and the last-seen time in its written forms.
#include "feature/profile/model/device_session.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace osvara::profile;
using namespace Qt::StringLiterals;

namespace {

// Text that does not parse, or is not an object, gives an empty object, so a typing error in a
// case reads as a reply without fields.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QStringList idsOf(const char *body)
{
    QStringList ids;
    for (const DeviceSession &s : DeviceSession::listFrom(object(body)))
        ids << s.sessionId;
    return ids;
}

// The first three bodies have no list at data.sessions: no data, an array as data, and an object
// as sessions. In the last, " b " is trimmed and kept, the number, the string, the blank id and
// the entry with only a model drop out, and "id" neither replaces nor overrides sessionId. The
// order of the reply is kept, b before a.
TEST(DeviceSessionList, OnlyObjectEntriesWithAnIdUnderDataSessionsAreKept)
{
    EXPECT_TRUE(idsOf(R"({"statusCode":200})").isEmpty());
    EXPECT_TRUE(idsOf(R"({"data":[1,2]})").isEmpty());
    EXPECT_TRUE(idsOf(R"({"data":{"sessions":{"sessionId":"a"}}})").isEmpty());
    EXPECT_EQ(idsOf(R"({"data":{"sessions":[{"sessionId":" b "},3,"x",{"sessionId":"  "},{"model":"m"},
                                             {"sessionId":"a","id":"other"},{"id":"only-id"}]}})"),
              (QStringList{u"b"_s, u"a"_s}));
}

// json is pasted unquoted into the entry, so a text value has to bring its own quotes: true is a
// boolean, "\"TRUE\"" a string.
struct CurrentCase {
    const char *json;
    bool current;
};

class DeviceSessionCurrent : public ::testing::TestWithParam<CurrentCase> {};

TEST_P(DeviceSessionCurrent, OnlyTrueInAnyCaseMarksTheDeviceInUse)
{
    const QJsonObject entry =
        object((u"{\"sessionId\":\"s\",\"current\":"_s + QString::fromUtf8(GetParam().json) + u"}"_s)
                   .toUtf8()
                   .constData());
    EXPECT_EQ(DeviceSession::fromJson(entry).current, GetParam().current) << GetParam().json;
}

// Besides the boolean, only the word true counts, in any case. The number 1 and "yes" do not.
INSTANTIATE_TEST_SUITE_P(Table, DeviceSessionCurrent,
                         ::testing::Values(CurrentCase{"true", true}, CurrentCase{"false", false},
                                           CurrentCase{"\"TRUE\"", true}, CurrentCase{"\"True\"", true},
                                           CurrentCase{"\"yes\"", false}, CurrentCase{"1", false},
                                           CurrentCase{"null", false}, CurrentCase{"\"false\"", false}));

TEST(DeviceSessionCurrent, AMissingValueIsNotCurrent)
{
    EXPECT_FALSE(DeviceSession::fromJson(object(R"({"sessionId":"s"})")).current);
}

struct TextCase {
    const char *json;
    QString title;
    QString subtitle;
    bool desktop;
};

class DeviceSessionTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(DeviceSessionTexts, TitleSubtitleAndIconFollowTheFields)
{
    const DeviceSession s = DeviceSession::fromJson(object(GetParam().json));
    EXPECT_EQ(s.title(), GetParam().title) << GetParam().json;
    EXPECT_EQ(s.subtitle(), GetParam().subtitle) << GetParam().json;
    EXPECT_EQ(s.isDesktop(), GetParam().desktop) << GetParam().json;
}

// The title joins model and os with a bullet, uses the one that is there, or falls back to
// "Unknown device"; blanks count as absent. The subtitle names the session only when app, address
// and time give nothing, which is why the unreadable time of s8 ends in "Session: s8". The desktop
// icon follows the os: macOS, Windows and Linux have it, while iOS, Android and a missing os do
// not.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceSessionTexts,
    ::testing::Values(
        TextCase{R"({"sessionId":"s1"})", u"Unknown device"_s, u"Session: s1"_s, false},
        TextCase{R"({"sessionId":"s2","model":"  ","os":" "})", u"Unknown device"_s, u"Session: s2"_s, false},
        TextCase{R"({"sessionId":"s3","os":"macOS 14.5"})", u"macOS 14.5"_s, u"Session: s3"_s, true},
        TextCase{R"({"sessionId":"s4","os":"Windows 11","model":"Surface"})", u"Surface \u2022 Windows 11"_s,
                 u"Session: s4"_s, true},
        TextCase{R"({"sessionId":"s5","model":"iPhone 15","os":"iOS 17"})", u"iPhone 15 \u2022 iOS 17"_s,
                 u"Session: s5"_s, false},
        TextCase{R"({"sessionId":"s6","model":"Pixel","os":"Android 14","appName":"Osvara","appVersion":"1.2",
                     "ipAddress":"10.0.0.1"})",
                 u"Pixel \u2022 Android 14"_s, u"Osvara 1.2\nIP: 10.0.0.1"_s, false},
        TextCase{R"({"sessionId":"s7","os":"Linux","appName":"Osvara","appVersion":" "})", u"Linux"_s,
                 u"Osvara"_s, true},
        TextCase{R"({"sessionId":"s8","model":"Box","lastSeenAt":"not a time"})", u"Box"_s, u"Session: s8"_s,
                 false}));

// hour and minute matter only when valid is true; the test returns before reading them for a
// rejected text.
struct TimeCase {
    const char *text;
    int hour;
    int minute;
    bool valid;
};

class DeviceSessionTime : public ::testing::TestWithParam<TimeCase> {};

// Times without a zone are local; the written form is local too, so the hour reads as given.
TEST_P(DeviceSessionTime, TheISOReaderTakesTAndABlankWithAndWithoutSeconds)
{
    const auto read = DeviceSession::readTime(QJsonValue(QString::fromUtf8(GetParam().text)));
    ASSERT_EQ(read.has_value(), GetParam().valid) << GetParam().text;
    if (!read)
        return;
    const QDateTime local = read->toLocalTime();
    EXPECT_EQ(local.date(), QDate(2025, 3, 7)) << GetParam().text;
    EXPECT_EQ(local.time().hour(), GetParam().hour) << GetParam().text;
    EXPECT_EQ(local.time().minute(), GetParam().minute) << GetParam().text;
}

// A date alone reads as midnight, and fractions of a second are accepted. The form with the day
// first and slashes is rejected, as is an empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceSessionTime,
    ::testing::Values(TimeCase{"2025-03-07T21:05:00", 21, 5, true},
                      TimeCase{"2025-03-07 21:05:00", 21, 5, true}, TimeCase{"2025-03-07 21:05", 21, 5, true},
                      TimeCase{"2025-03-07T21:05:09.123", 21, 5, true}, TimeCase{"2025-03-07", 0, 0, true},
                      TimeCase{"07/03/2025 21:05", 0, 0, false}, TimeCase{"", 0, 0, false}));

// All four texts name 21:05 UTC: 23:05 at +02:00 is two hours less, 19:05 at -02:00 two hours
// more. The comparison is made in UTC, so the zone of the machine does not matter.
TEST(DeviceSessionTime, AZoneMarksTheInstant)
{
    const QDateTime utc(QDate(2025, 3, 7), QTime(21, 5), Qt::UTC);
    for (const char *text : {"2025-03-07T21:05:00Z", "2025-03-07 21:05:00Z", "2025-03-07T23:05:00+02:00",
                             "2025-03-07 19:05:00.000-02:00"}) {
        const auto read = DeviceSession::readTime(QJsonValue(QString::fromUtf8(text)));
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(read->toUTC(), utc) << text;
    }
}

// Hour 0 is written as 12 AM and hour 12 as 12 PM; 21 becomes 9 without a leading zero. Minutes,
// month and day keep two digits, but the year is not padded, so year 987 has three.
TEST(DeviceSessionTime, TheWrittenFormUsesATwelveHourClock)
{
    const auto at = [](int h, int m) { return QDateTime(QDate(2025, 3, 7), QTime(h, m)); };
    EXPECT_EQ(DeviceSession::formatDateTime(at(0, 30)), u"2025-03-07 12:30 AM"_s);
    EXPECT_EQ(DeviceSession::formatDateTime(at(12, 5)), u"2025-03-07 12:05 PM"_s);
    EXPECT_EQ(DeviceSession::formatDateTime(at(21, 5)), u"2025-03-07 9:05 PM"_s);
    EXPECT_EQ(DeviceSession::formatDateTime(at(11, 59)), u"2025-03-07 11:59 AM"_s);
    EXPECT_EQ(DeviceSession::formatDateTime(QDateTime(QDate(987, 1, 2), QTime(9, 1))),
              u"987-01-02 9:01 AM"_s);
}

// The time has no zone and is read and written as local, so 00:30 comes out as 12:30 AM on its own
// line below the app name.
TEST(DeviceSessionTime, ASeenTimeJoinsTheSubtitle)
{
    const DeviceSession s = DeviceSession::fromJson(
        object(R"({"sessionId":"s","appName":"Osvara","lastSeenAt":"2025-03-07 00:30:00"})"));
    EXPECT_EQ(s.subtitle(), u"Osvara\n2025-03-07 12:30 AM"_s);
}

} // namespace
