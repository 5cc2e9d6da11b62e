/*
 * Pins how the JSON readers turn a parsed value into text or a number. Two tables cover textForm
 * and parseIntegerText, and single tests cover the trimming, strict and first-non-empty readers.
 * Fixtures for the value readers are literal JSON run through obj(), so the parser has already
 * settled whether a number is an integer or a real before a reader sees it. The lenient readers
 * answer unusable input with nullopt or an empty string, while the strict ones can also return an
 * error.
 */
#include "core/json/json_read.h"
#include "json_test_support.h"

using namespace osvara::core;
using namespace osvara::core::test;
using namespace Qt::StringLiterals;

struct TextFormCase {
    const char *json; // the value under "v"; nullptr: the key is absent
    std::optional<QString> text;
};

class TextForm : public ::testing::TestWithParam<TextFormCase> {};

TEST_P(TextForm, FollowsTheReadingConventions)
{
    // A row's text is spliced in as the value, so -42 becomes {"v":-42}. A null pointer gives an
    // empty object instead, which makes the lookup meet an absent key.
    const osvara::core::JsonObject o = GetParam().json
                                           ? obj((std::string(R"({"v":)") + GetParam().json + "}").c_str())
                                           : osvara::core::JsonObject();
    EXPECT_EQ(osvara::core::json::textForm(o.value(u"v"_s)), GetParam().text);
}

// Strings keep their outer spaces, whole reals keep their ".0", and arrays and objects come back
// as compact JSON. Null and absent are alike.
INSTANTIATE_TEST_SUITE_P(Table, TextForm,
                         ::testing::Values(TextFormCase{nullptr, std::nullopt},
                                           TextFormCase{"null", std::nullopt},
                                           TextFormCase{R"(" a ")", u" a "_s}, TextFormCase{"-42", u"-42"_s},
                                           TextFormCase{"3.0", u"3.0"_s}, TextFormCase{"2.5", u"2.5"_s},
                                           TextFormCase{"true", u"true"_s}, TextFormCase{"false", u"false"_s},
                                           TextFormCase{"[1]", u"[1]"_s},
                                           TextFormCase{R"({"a":1})", uR"({"a":1})"_s}));

struct IntegerCase {
    QString text;
    std::optional<qint64> value;
};

class IntegerText : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerText, ReadsSignedDecimalAndHex)
{
    EXPECT_EQ(osvara::core::json::parseIntegerText(GetParam().text), GetParam().value)
        << GetParam().text.toStdString();
}

// The sign comes before the hex prefix: 0x1F is 16 + 15 = 31 and -0x10 is -16. Both qint64 limits
// are accepted, and one past the maximum gives nullopt rather than wrapping. Unicode spaces around
// the digits are trimmed, but a non-ASCII digit such as U+0661 is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerText,
    ::testing::Values(IntegerCase{u"7"_s, 7}, IntegerCase{u" 7 "_s, 7}, IntegerCase{u"+7"_s, 7},
                      IntegerCase{u"-7"_s, -7}, IntegerCase{u"0x1F"_s, 31}, IntegerCase{u"-0x10"_s, -16},
                      IntegerCase{u"7.5"_s, std::nullopt}, IntegerCase{u"7.0"_s, std::nullopt},
                      IntegerCase{u""_s, std::nullopt}, IntegerCase{u"-"_s, std::nullopt},
                      IntegerCase{u"0x"_s, std::nullopt}, IntegerCase{u"1e3"_s, std::nullopt},
                      IntegerCase{u"12a"_s, std::nullopt},
                      IntegerCase{u"9223372036854775807"_s, std::numeric_limits<qint64>::max()},
                      IntegerCase{u"-9223372036854775808"_s, std::numeric_limits<qint64>::min()},
                      IntegerCase{u"9223372036854775808"_s, std::nullopt},
                      IntegerCase{u"99999999999999999999999"_s, std::nullopt},
                      IntegerCase{u"\u00A012\u2003"_s, 12}, IntegerCase{u"\u0661"_s, std::nullopt}));

TEST(JsonRead, TrimsUnicodeSpacesAndTreatsBlankAsAbsent)
{
    const osvara::core::JsonObject o = obj(R"({"a":"\u00a0\u2003 x \u3000","b":"   ","c":5})");
    EXPECT_EQ(osvara::core::json::trimmedText(o.value(u"a"_s)), u"x"_s);
    EXPECT_EQ(osvara::core::json::trimmedText(o.value(u"b"_s)), u""_s);
    EXPECT_EQ(osvara::core::json::optionalText(o.value(u"b"_s)), std::nullopt);
    EXPECT_EQ(osvara::core::json::optionalText(o.value(u"c"_s)), u"5"_s);
}

// Three outcomes are kept apart: an error for another kind, success holding nullopt for null or a
// missing key, and success with a value. 1.0 is a real and so no integer, despite being whole.
TEST(JsonRead, StrictReadersRejectOtherKindsButAcceptNull)
{
    const osvara::core::JsonObject o = obj(R"({"t":1,"i":"1","n":null,"r":1.0})");
    EXPECT_FALSE(osvara::core::json::strictText(o, u"t"_s).hasValue());
    EXPECT_FALSE(osvara::core::json::strictInteger(o, u"i"_s).hasValue());
    EXPECT_FALSE(osvara::core::json::strictInteger(o, u"r"_s).hasValue());
    EXPECT_EQ(osvara::core::json::strictText(o, u"n"_s).value(), std::nullopt);
    EXPECT_EQ(osvara::core::json::strictInteger(o, u"missing"_s).value(), std::nullopt);
}

TEST(JsonRead, FirstNonEmptySkipsBlankAndAbsentValues)
{
    const osvara::core::JsonObject o = obj(R"({"a":"  ","b":null,"c":0,"d":"x"})");
    // Blank, null and absent are passed over, but the number 0 counts as content and wins as "0"
    // before "x" is reached.
    EXPECT_EQ(osvara::core::json::firstNonEmpty(
                  {o.value(u"a"_s), o.value(u"b"_s), o.value(u"zz"_s), o.value(u"c"_s), o.value(u"d"_s)}),
              u"0"_s);
    EXPECT_EQ(osvara::core::json::firstNonEmpty({o.value(u"a"_s), o.value(u"b"_s)}), QString());
}
