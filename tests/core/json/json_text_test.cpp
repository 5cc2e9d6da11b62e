/*
 * Pins the parser and serializer of JsonText: which number kind a literal becomes, how reals are
 * written, what order and duplicates do to objects, and which input is refused. Most tests parse
 * literal text and either inspect the values or serialize them again with compact(), so a change
 * on either side can break them. The tables cover real formatting and malformed input, and the
 * depth limit is tested from both sides.
 */
#include "core/json/json_read.h"
#include "core/json/json_text.h"
#include "json_test_support.h"

using namespace osvara::core;
using namespace osvara::core::test;
using namespace Qt::StringLiterals;

TEST(JsonText, KeepsIntegersApartFromReals)
{
    const osvara::core::JsonObject o =
        obj(R"({"i":3,"r":3.0,"e":1e3,"big":12345678901234567890,"neg":-9223372036854775808})");
    EXPECT_TRUE(o.value(u"i"_s).isInteger());
    EXPECT_TRUE(o.value(u"r"_s).isDouble());
    EXPECT_TRUE(o.value(u"e"_s).isDouble());
    // 12345678901234567890 is above the qint64 maximum of 9223372036854775807, so it falls back to
    // a real, while the minimum just fits as an integer.
    EXPECT_TRUE(o.value(u"big"_s).isDouble());
    EXPECT_EQ(o.value(u"neg"_s).toInteger(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(osvara::core::json::textForm(o.value(u"r"_s)), u"3.0"_s);
    EXPECT_EQ(osvara::core::json::textForm(o.value(u"e"_s)), u"1000.0"_s);
    // The large real is written with the 17 digits that identify the double, then padded with
    // zeros: 12345678901234567 followed by 000.0. The exponent form 1e3 is not preserved.
    EXPECT_EQ(compact(o),
              uR"({"i":3,"r":3.0,"e":1000.0,"big":12345678901234567000.0,"neg":-9223372036854775808})"_s);
}

// The second "z" is dropped, leaving the value 1 in first place. Keys are not sorted, in nested
// objects either.
TEST(JsonText, KeepsKeyOrderAndFirstOfRepeatedKeys)
{
    EXPECT_EQ(compact(obj(R"({"z":1,"a":2,"z":3,"m":{"b":1,"a":2}})")),
              uR"({"z":1,"a":2,"m":{"b":1,"a":2}})"_s);
}

struct RealCase {
    double value;
    const char *text;
};

class RealText : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealText, MatchesTheShortestForm)
{
    EXPECT_EQ(osvara::core::JsonText::realText(GetParam().value), QString::fromLatin1(GetParam().text));
}

// The rows sit on both sides of the switch to exponents: 1e20 is written out and 1e21 is not,
// 0.000001 is written out and 1.5e-7 is not. Negative zero keeps its sign.
INSTANTIATE_TEST_SUITE_P(Table, RealText,
                         ::testing::Values(RealCase{3.0, "3.0"}, RealCase{12.7, "12.7"},
                                           RealCase{-0.5, "-0.5"}, RealCase{0.1, "0.1"},
                                           RealCase{1e20, "100000000000000000000.0"}, RealCase{1e21, "1e+21"},
                                           RealCase{1.5e-7, "1.5e-7"}, RealCase{0.000001, "0.000001"},
                                           RealCase{123456.789, "123456.789"}, RealCase{0.0, "0.0"},
                                           RealCase{-0.0, "-0.0"},
                                           RealCase{std::numeric_limits<double>::infinity(), "Infinity"}));

// The name goes into the failure message, as several of the texts are not printable.
struct BadJson {
    const char *name;
    QByteArray text;
};

class RejectsBadJson : public ::testing::TestWithParam<BadJson> {};

TEST_P(RejectsBadJson, WithAnError)
{
    const auto parsed = osvara::core::JsonText::parse(GetParam().text);
    EXPECT_FALSE(parsed.hasValue()) << GetParam().name;
    if (!parsed.hasValue()) {
        EXPECT_FALSE(parsed.error().message.isEmpty());
    }
}

// C0 AF is a two-byte spelling of "/", ED A0 80 encodes the surrogate U+D800, and E2 82 lacks its
// third byte. The "too deep" text is balanced, so only the depth limit can refuse it; the 200000
// open brackets must end in an error too, not in an exhausted stack.
INSTANTIATE_TEST_SUITE_P(
    Table, RejectsBadJson,
    ::testing::Values(BadJson{"empty", ""}, BadJson{"trailing", "{} x"},
                      BadJson{"invalid utf-8", "\"\xff\xfe\""}, BadJson{"overlong utf-8", "\"\xc0\xaf\""},
                      BadJson{"encoded surrogate", "\"\xed\xa0\x80\""},
                      BadJson{"truncated utf-8", "\"\xe2\x82\""}, BadJson{"control char", "\"a\nb\""},
                      BadJson{"too deep", QByteArray(osvara::core::JsonText::maxDepth + 1, '[') +
                                              QByteArray(osvara::core::JsonText::maxDepth + 1, ']')},
                      BadJson{"very deep", QByteArray(200000, '[')}, BadJson{"leading zero", "01"},
                      BadJson{"bare minus", "-"}, BadJson{"bad escape", "\"\\x\""},
                      BadJson{"short unicode", "\"\\u12\""}, BadJson{"unterminated", "{\"a\":\"b"},
                      BadJson{"single quotes", "{'a':1}"}, BadJson{"NaN", "NaN"}));

// The other side of the limit: exactly maxDepth levels parse, one more is refused above.
TEST(JsonText, AcceptsTheDeepestAllowedNesting)
{
    const QByteArray text =
        QByteArray(osvara::core::JsonText::maxDepth, '[') + QByteArray(osvara::core::JsonText::maxDepth, ']');
    EXPECT_TRUE(osvara::core::JsonText::parse(text).hasValue());
}

TEST(JsonText, ReadsLoneSurrogatesAsReplacementCharacters)
{
    const osvara::core::JsonObject o =
        obj(R"({"lone":"a\ud800b","low":"\udc00","pair":"\ud83d\ude00","twoHigh":"\ud800\ud83d\ude00"})");
    EXPECT_EQ(o.value(u"lone"_s).toString(), u"a\uFFFDb"_s);
    EXPECT_EQ(o.value(u"low"_s).toString(), u"\uFFFD"_s);
    EXPECT_EQ(o.value(u"pair"_s).toString(), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(o.value(u"twoHigh"_s).toString(), u"\uFFFD"_s + QString::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST(JsonText, RoundTripsHugeStringsAndEscapes)
{
    // 1 << 20 gives 1048576 characters; the second string mixes a quote, a backslash, control
    // characters and a non-ASCII letter.
    const QString big(1 << 20, u'x');
    osvara::core::JsonObject o;
    o.insert(u"big"_s, big);
    o.insert(u"esc"_s, u"q\"b\\n\n\t\u0001é"_s);
    const auto back = osvara::core::JsonText::parse(osvara::core::JsonText::serialize(o));
    ASSERT_TRUE(back.hasValue());
    EXPECT_EQ(back.value().toMap(), o);
}

TEST(JsonText, OutOfRangeRealsReadAsJavaScriptDoes)
{
    const osvara::core::JsonObject o = obj(R"({"over":1e400,"under":1e-400,"negOver":-1e400})");
    EXPECT_EQ(o.value(u"over"_s).toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(o.value(u"under"_s).toDouble(), 0.0);
    EXPECT_EQ(o.value(u"negOver"_s).toDouble(), -std::numeric_limits<double>::infinity());
    // JSON has no infinity, so the serializer writes null, whereas realText gives "Infinity". An
    // overflowed number therefore does not survive a round trip.
    EXPECT_EQ(compact(o), uR"({"over":null,"under":0.0,"negOver":null})"_s);
}
