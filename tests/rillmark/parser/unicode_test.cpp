// Indexes and lengths are UTF-16 code units; word tests treat every unit at or above U+0080 as a
// word character; "\s" and trimming include the no-break and ideographic spaces.
#include "parser/inline_tokenizer.h"
#include "parser/parser.h"
#include "parser/repair.h"
#include "parser/text_utils.h"
#include "parser/tokenizer.h"
#include "parser/tree_dump.h"
#include "test_text.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

QString unicodeTokensOf(const QString &text)
{
    Tokenizer tokenizer;
    BlockTokens tokens = tokenizer.feed(text);
    tokens.append(tokenizer.complete());
    return test::join(tokens);
}

TEST(Unicode, EmojiCombiningMarksAndCjkSurviveEveryStage)
{
    const QString text =
        u"# 見出し 😀\n\n- e\u0301t\u00e9 **😀 bold**\n| 表 | 😀 |\n|---|---|\n| 一 | e\u0301 |\n"_s;
    Tokenizer tokenizer;
    Parser parser;
    parser.feed(tokenizer.feed(text));
    parser.feed(tokenizer.complete());
    parser.complete();
    EXPECT_EQ(dumpTree(parser.document()),
              u"Document#0(3 children)\n  Heading#1(l1 \"見出し 😀\")\n  List#2(ul, 1 item)\n"
              u"    ListItem#3(indent 0, 1 child)\n      Paragraph#4(\"e\u0301t\u00e9 **😀 bold**\")\n"
              u"  Table#5(2 cols, 1 row)\n    header [\"表\", \"😀\"]\n    align [none, none]\n"
              u"    row [\"一\", \"e\u0301\"]\n"_s);
}

TEST(Unicode, UnderscoreBetweenNonAsciiIsInsideAWord)
{
    // The units around each "_" are at or above U+0080 (a surrogate half, a combining mark, CJK).
    EXPECT_EQ(test::join(InlineTokenizer::tokenize(u"😀_x_😀 e\u0301_a 変_数"_s)),
              u"InlineTextToken(\"😀_x_😀 e\u0301_a 変_数\")"_s);
    EXPECT_EQ(repairMarkdown(u"変_数"_s), u"変_数"_s);
    EXPECT_EQ(repairMarkdown(u"😀*x"_s), u"😀*x"_s); // an asterisk between word characters stays
    EXPECT_EQ(repairMarkdown(u"😀 *x"_s), u"😀 *x*"_s);
    EXPECT_EQ(repairMarkdown(u"数~字"_s), u"数\\~字"_s);
}

TEST(Unicode, AddressLengthCountsCodeUnits)
{
    // "http://" and one emoji are 9 UTF-16 units, more than 8, so the trailing "." is dropped.
    EXPECT_EQ(test::join(InlineTokenizer::tokenize(u"http://😀."_s)),
              u"AutolinkToken(\"http://😀\")\nInlineTextToken(\".\")"_s);
    EXPECT_EQ(test::join(InlineTokenizer::tokenize(u"http://."_s)), u"AutolinkToken(\"http://.\")"_s);
}

TEST(Unicode, NoBreakAndIdeographicSpacesAreWhiteSpace)
{
    EXPECT_EQ(unicodeTokensOf(u"\u00a0\u3000\n"_s), u"BlankLineToken()"_s);
    EXPECT_EQ(unicodeTokensOf(u"|\u3000a\u00a0| b |\n"_s), u"TableRowToken([\"a\", \"b\"])"_s);
    // A no-break space is white space for the list pattern's first group, but only U+0020 counts as indent.
    EXPECT_EQ(unicodeTokensOf(u"\u00a0- a\n"_s),
              u"ListMarkerToken(indent: 0, ordered: false, number: null, isTask: false, isChecked: false)\n"
              u"TextLineToken(\"a\")"_s);
}

TEST(Unicode, FenceIndentAndCodeLinesKeepSurrogatePairs)
{
    EXPECT_EQ(unicodeTokensOf(u" ```😀\n  😀x\n"_s),
              u"FenceOpenToken(char: \"`\", len: 3, lang: \"😀\")\nCodeLineToken(\" 😀x\")"_s);
}

} // namespace

// The engine's unit searches give Qt's answers at every length around their eight-unit steps, for a hit
// at any place, a unit above U+00FF that shares the needle's low byte, and a start at either end or past.
TEST(Unicode, UnitSearchAgreesWithQtAtEveryPlace)
{
    for (qsizetype length = 0; length <= 34; ++length) {
        QString base(length, u'a');
        for (qsizetype i = 0; i < length; i += 3)
            base[i] = QChar(0x015B); // low byte 0x5B, as "["
        for (qsizetype hit = -1; hit < length; ++hit) {
            QString s = base;
            if (hit >= 0)
                s[hit] = u'[';
            for (qsizetype from = 0; from <= length + 1; ++from) {
                ASSERT_EQ(text::indexOf(s, u'[', from), QStringView(s).indexOf(u'[', from))
                    << "length " << length << " hit " << hit << " from " << from;
                const qsizetype back = from - 1; // -1 counts from the end
                ASSERT_EQ(text::lastIndexOf(s, u'[', back), QStringView(s).lastIndexOf(u'[', back))
                    << "length " << length << " hit " << hit << " from " << back;
                qsizetype any = -1;
                for (qsizetype i = from; i < length && any < 0; ++i)
                    any = s[i] == u'[' || s[i] == u'a' ? i : -1;
                ASSERT_EQ(text::indexOfAny(s, from, u'[', u'a'), any)
                    << "length " << length << " from " << from;
                ASSERT_EQ(text::indexOfAny(s, from, u'[', u'$'), QStringView(s).indexOf(u'[', from));
            }
            ASSERT_EQ(text::contains(s, u'['), hit >= 0);
            // The two differ at the hit only; a shorter copy ends the common part first.
            ASSERT_EQ(text::commonPrefix(s, base), hit >= 0 ? hit : length) << "length " << length;
            ASSERT_EQ(text::commonPrefix(base, QStringView(s).first(length / 2)),
                      std::min(hit < 0 ? length : hit, length / 2));
        }
    }
}

// The search for three units in a row agrees with a plain walk at every length around its step: shorter
// runs, a unit above U+00FF that shares the backtick's low byte, and a run cut by the text's end.
TEST(Unicode, TripleSearchAgreesWithAPlainWalk)
{
    for (qsizetype length = 0; length <= 34; ++length) {
        QString base(length, u'a');
        for (qsizetype i = 0; i < length; i += 5)
            base[i] = u'`';
        for (qsizetype i = 2; i + 1 < length; i += 7) {
            base[i] = u'`';
            base[i + 1] = QChar(0x0160); // low byte 0x60, as "`"
        }
        for (qsizetype hit = -1; hit < length; ++hit) {
            QString s = base;
            for (qsizetype k = hit; hit >= 0 && k < std::min(length, hit + 3); ++k)
                s[k] = u'`';
            for (qsizetype from = 0; from <= length + 1; ++from) {
                qsizetype plain = -1;
                for (qsizetype i = from; i + 2 < length && plain < 0; ++i)
                    plain = s[i] == u'`' && s[i + 1] == u'`' && s[i + 2] == u'`' ? i : -1;
                ASSERT_EQ(text::indexOfTriple(s, u'`', from), plain)
                    << "length " << length << " hit " << hit << " from " << from;
            }
        }
    }
}

// The search for a code span's closing run agrees with a plain walk over the runs at every length
// around its step: runs of one to four backticks anywhere, a start inside a run, a unit above U+00FF
// that shares the backtick's low byte.
TEST(Unicode, CodeSpanCloseAgreesWithAPlainWalk)
{
    const auto plain = [](QStringView t, qsizetype i, qsizetype r) -> qsizetype {
        while (i < t.size()) {
            while (i < t.size() && t[i] != u'`')
                ++i;
            if (i >= t.size())
                return -1;
            qsizetype e = i;
            while (e < t.size() && t[e] == u'`')
                ++e;
            if (e - i == r)
                return i;
            i = e;
        }
        return -1;
    };
    QRandomGenerator rng(20261216);
    for (int round = 0; round < 4000; ++round) {
        const qsizetype length = qsizetype(rng.bounded(40));
        QString s;
        while (s.size() < length) {
            const quint32 pick = rng.bounded(6);
            s += pick < 3    ? QString(qsizetype(1 + rng.bounded(4)), u'`')
                 : pick == 3 ? QString(QChar(0x0160))
                             : u"ab"_s;
        }
        for (qsizetype from = 0; from <= s.size(); ++from) {
            for (qsizetype r = 1; r <= 3; ++r)
                ASSERT_EQ(findInlineCodeClose(s, from, r), plain(s, from, r))
                    << s.toStdString() << " from " << from << " run " << r;
        }
    }
}
