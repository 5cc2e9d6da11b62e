/*
 * Pins the rules that turn a conversation into the texts of its row in the history: title,
 * preview, age and the marked part of a search hit. Title and preview fall back from one field to
 * the next, and the preview depends on the title already resolved. The age is checked both as text
 * and through the moment at which that text next changes. All times are fixed, so the results
 * don't depend on when the tests run.
 */
#include "feature/chat/controller/history/conversation_row_rules.h"
#include "history_builders.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using namespace osvara::chat::history;
using osvara::test::conversation;

namespace {

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
struct TitleCase {
    const char *label;
    Conversation conversation;
    const char *title;
};

class TitleRules : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleRules, ResolvesReadableTitle)
{
    EXPECT_EQ(resolveTitle(GetParam().conversation), QString::fromUtf8(GetParam().title));
}

// A name that looks made by a machine gives way to the first message, then the last, then
// "Untitled work". The name equal to the id falls under this even in other case: "ABC123" with id
// "abc123" yields "From the first". Joined words are judged by more than their hyphen, since
// "project-alpha-2024" is replaced and "abc-def" stays. Chosen texts also lose outer blanks, and
// inner runs of white space become one space.
INSTANTIATE_TEST_SUITE_P(
    Names, TitleRules,
    ::testing::Values(
        TitleCase{"quarterly", conversation("c1", "Quarterly plan", nullptr, "first"), "Quarterly plan"},
        TitleCase{"own_id", conversation("abc123", "ABC123", nullptr, "From the first"), "From the first"},
        TitleCase{"chat_prefix", conversation("c2", "chat-1a2b3c4d", nullptr, "Hello there"), "Hello there"},
        TitleCase{"conv_prefix", conversation("c3", "conv_42", nullptr, nullptr, "Last words"), "Last words"},
        TitleCase{"cron", conversation("c4", "cron:daily", nullptr, "Daily run"), "Daily run"},
        TitleCase{"uuid", conversation("c5", "3F2504E0-4F89-11D3-9A0C-0305E82C3301", nullptr, "Uuid first"),
                  "Uuid first"},
        TitleCase{"hex24", conversation("c7", "65f1a2b3c4d5e6f708192a3b", nullptr, "Mongo"), "Mongo"},
        TitleCase{"joined_long", conversation("c8", "project-alpha-2024", nullptr, "Alpha first"),
                  "Alpha first"},
        TitleCase{"joined_short_stays", conversation("c9", "abc-def", nullptr, "x"), "abc-def"},
        TitleCase{"spaces_cleaned", conversation("c10", "  Weekly \n  review\t"), "Weekly review"},
        TitleCase{"no_texts", conversation("c11", "session-9", nullptr), "Untitled work"},
        TitleCase{"no_id_no_name", conversation(nullptr), "Untitled work"},
        TitleCase{"blank_name_first", conversation("c12", "   ", nullptr, "  First  line "), "First line"}),
    [](const auto &param) { return std::string(param.param.label); });

TEST(MachineIdTest, PrefixesAndPatterns)
{
    // The id passed is "other", so a match has to come from the name's own pattern and not from
    // being equal to the id.
    for (const char *name : {"session-x", "session_x", "conversation-1", "conversation_1", "conv-1", "chat_9",
                             "cron-1", "cron_1", "a1:b2:c3:d4e5"})
        EXPECT_TRUE(looksLikeSessionId(QString::fromUtf8(name), u"other"_s)) << name;
    for (const char *name : {"Quarterly plan", "abc-def", "landing page v2", "hello_world"})
        EXPECT_FALSE(looksLikeSessionId(QString::fromUtf8(name), u"other"_s)) << name;
}

TEST(PreviewRulesTest, LastThenFirstThenCount)
{
    Conversation c = conversation("c", "Plan", nullptr, "First", "Last");
    EXPECT_EQ(resolvePreview(c, u"Plan"_s), u"Last"_s);
    // A message that repeats the title would show the same text twice in the row, so it is
    // skipped. The first message below is skipped as well although it has blanks around it: the
    // comparison is made on the trimmed text.
    c.lastMessage = u"Plan"_s;
    EXPECT_EQ(resolvePreview(c, u"Plan"_s), u"First"_s);
    c.firstMessage = u" Plan "_s;
    c.messageCount = 4;
    EXPECT_EQ(resolvePreview(c, u"Plan"_s), u"4 messages"_s);
    // Without a name or messages the title is the placeholder and the preview is the count, with a
    // singular form for 1 and empty text for 0.
    Conversation one = conversation("d");
    one.messageCount = 1;
    EXPECT_EQ(resolveTitle(one), u"Untitled work"_s);
    EXPECT_EQ(resolvePreview(one, resolveTitle(one)), u"1 message"_s);
    one.messageCount = 0;
    EXPECT_EQ(resolvePreview(one, resolveTitle(one)), QString());
}

// A negative secondsAgo puts the activity in the future, which must read "Now" and not a negative
// age.
struct AgeCase {
    const char *label;
    qint64 secondsAgo;
    const char *age;
};

class AgeRules : public ::testing::TestWithParam<AgeCase> {};

TEST_P(AgeRules, FormatsOnAFixedClock)
{
    // Noon keeps the expected dates stable: an hour gained or lost to daylight saving within the
    // 13 days can't move the result to another day.
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));
    Conversation c = conversation("c");
    c.updatedAt = osvara::test::localTime(now.addSecs(-GetParam().secondsAgo));
    EXPECT_EQ(formatActivityTime(c, now), QString::fromUtf8(GetParam().age));
}

// Units are cut off, not rounded: 23 hours and 59 minutes read "23h". Six days are still counted,
// while seven full days switch to the date, "Mar 13".
INSTANTIATE_TEST_SUITE_P(Ages, AgeRules,
                         ::testing::Values(AgeCase{"future", -3600, "Now"}, AgeCase{"seconds", 59, "Now"},
                                           AgeCase{"minutes59", 59 * 60, "59m"}, AgeCase{"hour", 3600, "1h"},
                                           AgeCase{"hours23", 23 * 3600 + 59 * 60, "23h"},
                                           AgeCase{"days6", 6 * 86400, "6d"},
                                           AgeCase{"days7", 7 * 86400, "Mar 13"},
                                           AgeCase{"date", 13 * 86400, "Mar 7"}),
                         [](const auto &param) { return std::string(param.param.label); });

// The age reads alike up to the moment given as its next change and otherwise from then on, for
// times in the future, seconds, minutes, hours, days and dates ago.
TEST(AgeRulesTest, NextChangeIsTheFirstMomentTheAgeReadsOtherwise)
{
    // The instant decides the elapsed time, and the date stored beside it serves the ages old
    // enough to be shown as a date.
    const ActivityTime at{qint64(1'774'000'000'000), QDate(2026, 3, 20)};
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    int changing = 0;
    for (qint64 ago : {qint64(-3'600'000), qint64(-1), qint64(0), qint64(59'999), qint64(60'000),
                       qint64(61'500), qint64(59 * 60'000 + 5), qint64(3'600'000), qint64(5'000'000),
                       qint64(23 * 3'600'000 + 123), qint64(86'400'000), qint64(3 * 86'400'000 + 9),
                       qint64(7 * 86'400'000 - 1), qint64(7 * 86'400'000), 30 * qint64(86'400'000)}) {
        SCOPED_TRACE(ago);
        const qint64 now = at.msecsSinceEpoch + ago;
        const QString shown = formatAge(at, now);
        const qint64 next = nextAgeChange(at, now);
        // Once the age is a date it stays the same, so no next change exists; a look one year
        // ahead confirms it.
        if (next == never) {
            EXPECT_EQ(formatAge(at, now + 365 * qint64(86'400'000)), shown);
            continue;
        }
        ++changing;
        // With next later than now, next - 1 is still a moment at or after now. For 7 days less 1
        // ms the text is "6d" and next must be now + 1, where the date takes over.
        ASSERT_GT(next, now);
        EXPECT_EQ(formatAge(at, next - 1), shown);
        EXPECT_NE(formatAge(at, next), shown);
    }
    // Of the 15 ages only 7 and 30 days are past changing. The count keeps the loop from passing
    // merely because too many ages were reported as never changing.
    EXPECT_EQ(changing, 13);
    EXPECT_EQ(nextAgeChange(std::nullopt, 0), never);
}

TEST(AgeRulesTest, TakesFirstPresentTimeAndNothingWithout)
{
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));
    Conversation c = conversation("c");
    // With no time present the age is empty text. After that lastActivityAt wins over createdAt,
    // and updatedAt over both.
    EXPECT_EQ(formatActivityTime(c, now), QString());
    c.createdAt = osvara::test::localTime(now.addDays(-3));
    c.lastActivityAt = osvara::test::localTime(now.addSecs(-7200));
    EXPECT_EQ(formatActivityTime(c, now), u"2h"_s);
    c.updatedAt = osvara::test::localTime(now.addSecs(-300));
    EXPECT_EQ(formatActivityTime(c, now), u"5m"_s);
}

TEST(HighlightTest, FirstMatchCaseInsensitive)
{
    // The query is trimmed before the search, and a query of blanks alone marks nothing instead of
    // matching the space in the title.
    const auto range = highlightRange(u"Marketing Plan"_s, u" PLAN "_s);
    ASSERT_TRUE(range);
    EXPECT_EQ(u"Marketing Plan"_s.mid(range->start, range->length), u"Plan"_s);
    EXPECT_FALSE(highlightRange(u"Marketing Plan"_s, u"  "_s));
    EXPECT_FALSE(highlightRange(u"Marketing Plan"_s, u"budget"_s));
}

TEST(HighlightTest, LowerCaseOfOtherLengthMapsPerCharacter)
{
    // "İ" lower-cases to two code units; the match after it still covers "Plan" exactly, and a
    // match that includes it covers the one letter of the title.
    const QString title = u"\u0130stanbul Plan"_s;
    // In the lower-cased title "plan" starts at 10, because the first letter has grown to two
    // units, but in the title itself it starts at 9. An offset taken over unmapped would mark
    // "lan".
    const auto plan = highlightRange(title, u"plan"_s);
    ASSERT_TRUE(plan);
    EXPECT_EQ(title.mid(plan->start, plan->length), u"Plan"_s);
    // Four units of the query have to map back to three units of the title.
    const auto start = highlightRange(title, u"i\u0307st"_s);
    ASSERT_TRUE(start);
    EXPECT_EQ(title.mid(start->start, start->length), u"\u0130st"_s);
}

} // namespace
