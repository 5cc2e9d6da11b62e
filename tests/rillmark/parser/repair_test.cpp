#include "parser/repair.h"
#include "parser/repair_context.h"
#include "parser/repair_scan.h"
#include "parser/unit_runs.h"
#include "test_text.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

// `count` units or pieces drawn at random from `from`.
template <typename Pool> QString pick(QRandomGenerator &rng, const Pool &from, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += from[qsizetype(rng.bounded(quint32(from.size())))];
    return out;
}

struct RepairCase {
    const char *name;
    QString input;
    QString expected;
};

class Repair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(Repair, RepairedText)
{
    EXPECT_EQ(repairMarkdown(GetParam().input), GetParam().expected);
}

const QString zwsp = QString(QChar(0x200B));

INSTANTIATE_TEST_SUITE_P(
    Cases, Repair,
    ::testing::Values(
        RepairCase{"empty", u""_s, u""_s}, RepairCase{"oneTrailingSpace", u"Hello "_s, u"Hello"_s},
        RepairCase{"hardBreakKept", u"Hello  "_s, u"Hello  "_s},
        RepairCase{"bold", u"This is **bold"_s, u"This is **bold**"_s},
        RepairCase{"boldHalfClosed", u"**bold*"_s, u"**bold**"_s},
        RepairCase{"boldAfterMarkerOnly", u"- **"_s, u"- **"_s},
        RepairCase{"boldRightAfterListMarker", u"- **bold"_s, u"- **bold"_s},
        RepairCase{"boldInItem", u"- item **bold"_s, u"- item **bold**"_s},
        RepairCase{"italic", u"*ital"_s, u"*ital*"_s}, RepairCase{"starInWord", u"2*3"_s, u"2*3"_s},
        RepairCase{"looseStar", u"a * b"_s, u"a * b*"_s},
        RepairCase{"bulletCounts", u"* item"_s, u"* item*"_s},
        RepairCase{"underscore", u"_ital"_s, u"_ital_"_s},
        RepairCase{"snakeCase", u"snake_case"_s, u"snake_case"_s},
        RepairCase{"underscoreBeforeBold", u"**_a"_s, u"**_a_**"_s},
        RepairCase{"boldItalic", u"***both"_s, u"***both***"_s},
        RepairCase{"fourStarsAlone", u"****"_s, u"****"_s},
        RepairCase{"link", u"See [the docs](http"_s, u"See [the docs](rillmark:incomplete-link)"_s},
        RepairCase{"linkStopsTheRest", u"**Note: see [the docs](http"_s,
                   u"**Note: see [the docs](rillmark:incomplete-link)"_s},
        RepairCase{"imageWithAddress", u"![alt](http"_s, u""_s},
        RepairCase{"imageText", u"Look ![alt"_s, u"Look "_s},
        RepairCase{"bracket", u"[note"_s, u"[note](rillmark:incomplete-link)"_s},
        RepairCase{"lastBracket", u"[a] and [b"_s, u"[a] and [b](rillmark:incomplete-link)"_s},
        RepairCase{"finishedLink", u"[a](b)"_s, u"[a](b)"_s},
        RepairCase{"tag", u"text <div cla"_s, u"text"_s}, RepairCase{"lessThan", u"a < b"_s, u"a < b"_s},
        RepairCase{"tagInFence", u"```\n<div cla"_s, u"```\n<div cla"_s},
        RepairCase{"setextDash", u"Title\n-"_s, u"Title\n-"_s + zwsp},
        RepairCase{"setextEquals", u"Title\n=="_s, u"Title\n=="_s + zwsp},
        RepairCase{"dashAlone", u"-"_s, u"-"_s}, RepairCase{"rule", u"Title\n---"_s, u"Title\n---"_s},
        RepairCase{"codeSpan", u"Use `code"_s, u"Use `code`"_s},
        RepairCase{"openFence", u"```js\nlet a = 1\nlet b"_s, u"```js\nlet a = 1\nlet b"_s},
        RepairCase{"oneLineFence", u"```code`"_s, u"```code```"_s},
        RepairCase{"oneLineFenceOpen", u"```code``"_s, u"```code```"_s},
        RepairCase{"strike", u"~~gone"_s, u"~~gone~~"_s},
        RepairCase{"strikeHalfClosed", u"~~gone~"_s, u"~~gone~~"_s},
        RepairCase{"singleTilde", u"a~b"_s, u"a\\~b"_s}, RepairCase{"display", u"$$x"_s, u"$$x$$"_s},
        RepairCase{"displayHalfClosed", u"$$x$"_s, u"$$x$$"_s},
        RepairCase{"displayMultiLine", u"$$\nx"_s, u"$$\nx\n$$"_s},
        RepairCase{"comparison", u"- >5"_s, u"- \\>5"_s},
        RepairCase{"comparisonDollar", u"1. > $5 off"_s, u"1. \\> $5 off"_s},
        RepairCase{"quote", u"> quote"_s, u"> quote"_s},
        RepairCase{"closedSpanNotCounted", u"`**` and **x"_s, u"`**` and **x**"_s},
        RepairCase{"closedFenceLinesCounted", u"```\nfoo *a\nbar *b\n```\n"_s,
                   u"```\nfoo *a\nbar *b\n```\n"_s},
        // Mended: text inside code is never changed.
        RepairCase{"bracketInFence", u"```py\nxs = [1, 2"_s, u"```py\nxs = [1, 2"_s},
        RepairCase{"bracketInCodeSpan", u"call `xs[0"_s, u"call `xs[0`"_s},
        RepairCase{"starInCodeSpan", u"`a*b"_s, u"`a*b`"_s},
        RepairCase{"tildeInFence", u"a~b\n```\nx~y\n```\n"_s, u"a\\~b\n```\nx~y\n```\n"_s},
        RepairCase{"comparisonInFence", u"- >5\n```\n- >5\n```\n"_s, u"- \\>5\n```\n- >5\n```\n"_s},
        RepairCase{"tagInCodeSpan", u"write `<div"_s, u"write `<div`"_s},
        // Mended: a "<" on a finished line is prose; only the open last line's tag start is cut.
        RepairCase{"lessOnEarlierLine", u"if a<b then\n\nmore text"_s, u"if a<b then\n\nmore text"_s},
        RepairCase{"lessOnEarlierLineThenTag", u"if a<b then\nsee <div cla"_s, u"if a<b then\nsee"_s},
        RepairCase{"tagAfterLaterGreater", u"a<b\nc > d <sp"_s, u"a<b\nc > d"_s},
        RepairCase{"lessBeforeLineBreakAlone", u"x <b\n"_s, u"x <b\n"_s}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(RepairPositions, CodeBlocksCountEveryTripleBacktick)
{
    const QString text = u"a\n```\ncode\n```\nb"_s;
    EXPECT_FALSE(isWithinCodeBlock(text, 1));
    EXPECT_TRUE(isWithinCodeBlock(text, text.indexOf(u"code")));
    EXPECT_FALSE(isWithinCodeBlock(text, text.size() - 1));
}

TEST(RepairPositions, MathInlineAndDisplay)
{
    EXPECT_TRUE(isWithinMathBlock(u"$$x"_s, 2));
    EXPECT_TRUE(isWithinMathBlock(u"a $x"_s, 3));
    EXPECT_FALSE(isWithinMathBlock(u"a \\$x"_s, 4));
    EXPECT_FALSE(isWithinMathBlock(u"$a$ b"_s, 4));
}

TEST(RepairPositions, LinkDestination)
{
    EXPECT_TRUE(isWithinLinkOrImageUrl(u"[a](b_c"_s, 5));
    EXPECT_FALSE(isWithinLinkOrImageUrl(u"(b_c"_s, 2));
    EXPECT_FALSE(isWithinLinkOrImageUrl(u"[a](b) c_d"_s, 8));
}

TEST(RepairPositions, InlineCodeCloseSkipsRunsOfOtherLengths)
{
    EXPECT_EQ(findInlineCodeClose(u"a ``` b `` c"_s, 0, 2), 8);
    EXPECT_EQ(findInlineCodeClose(u"a ``` b"_s, 0, 1), -1);
    EXPECT_EQ(findInlineCodeClose(u"`x`"_s, 1, 1), 2);
}

// The search for a tilde between word characters, eight places at a time, finds what a walk over every
// tilde finds: letters, digits, "_" and units from U+0080 on are word characters, the neighbours of "~"
// next to "@", "[", "`", "{", "/", ":" and U+007F are not.
TEST(RepairPositions, WordTildeSearchEqualsTheWalkOverEveryTilde)
{
    static const QString units = u"~~~aZz09_ \n*@[`{/:\u007f\u0080\u00e9\u2014"_s;
    QRandomGenerator rng(20261219);
    const auto walk = [](QStringView t, qsizetype from) -> qsizetype {
        for (qsizetype i = std::max<qsizetype>(from, 1); i + 1 < t.size(); ++i) {
            if (t[i] == u'~' && detail::isWordAt(t, i - 1) && detail::isWordAt(t, i + 1))
                return i;
        }
        return -1;
    };
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString t = pick(rng, units, int(rng.bounded(40)));
        for (qsizetype from = 0; from <= t.size(); from += 1 + qsizetype(rng.bounded(5))) {
            const qsizetype expected = walk(t, from);
            found += expected >= 0 ? 1 : 0;
            ASSERT_EQ(detail::indexOfWordTilde(t, from), expected)
                << "«" << t.toStdString() << "» from " << from;
        }
    }
    EXPECT_GT(found, 5000);
    EXPECT_EQ(detail::indexOfWordTilde(u"a~b"_s, 0), 1);
    EXPECT_EQ(detail::indexOfWordTilde(u"@~b a~["_s, 0), -1);
    EXPECT_EQ(detail::indexOfWordTilde(u"\u00e9~_"_s, 0), 1);
}

// Every field of two marker counts alike.
void expectSameCounts(const detail::OutsideCodeCounts &got, const detail::OutsideCodeCounts &want,
                      const std::string &shown)
{
    ASSERT_EQ(got.doubleStar, want.doubleStar) << shown;
    ASSERT_EQ(got.doubleUnder, want.doubleUnder) << shown;
    ASSERT_EQ(got.doubleTilde, want.doubleTilde) << shown;
    ASSERT_EQ(got.dollarPairs, want.dollarPairs) << shown;
    ASSERT_EQ(got.singleStar, want.singleStar) << shown;
    ASSERT_EQ(got.singleUnder, want.singleUnder) << shown;
    ASSERT_EQ(got.unresolved, want.unresolved) << shown;
    ASSERT_EQ(got.endSpan, want.endSpan) << shown;
    ASSERT_EQ(got.open, want.open) << shown;
    ASSERT_EQ(got.openAt, want.openAt) << shown;
    ASSERT_EQ(got.openRun, want.openRun) << shown;
    for (int k = 0; k < 6; ++k)
        ASSERT_EQ(got.beforeOpen[k], want.beforeOpen[k]) << shown << " before open " << k;
}

// The marker counts outside code, from a walk that looks at every unit in turn: a run of one or two
// backticks skips to after its closing run (or, with none, counts as open and the walk goes on after its
// first backtick); a longer run skips its line; "cc" counts a pair and consumes its second marker; the
// last "*" or "_" of a run counts once, a lone one unless a backslash stands before it.
detail::OutsideCodeCounts countMarkersUnitByUnit(QStringView t, qsizetype span, qsizetype limit)
{
    detail::OutsideCodeCounts out;
    const qsizetype n = t.size();
    const qsizetype stop = limit < 0 ? n : limit;
    qsizetype i = 0;
    if (span > 0) {
        const qsizetype e = findInlineCodeClose(t, 0, span);
        if (e < 0) {
            out.unresolved = true;
            return out;
        }
        i = e + span;
        if (i > stop) {
            out.endSpan = span;
            return out;
        }
    }
    qsizetype consumed[4] = {-1, -1, -1, -1};
    int *const pairs[4] = {&out.doubleStar, &out.doubleUnder, &out.doubleTilde, &out.dollarPairs};
    static const QString markers = u"*_~$"_s;
    while (i < stop) {
        const QChar c = t[i];
        if (c == u'`') {
            qsizetype r = 0;
            while (i + r < n && t[i + r] == u'`')
                ++r;
            if (r >= 3) {
                const qsizetype nl = t.indexOf(u'\n', i);
                i = nl < 0 ? n : nl;
                continue;
            }
            const qsizetype e = findInlineCodeClose(t, i + 1, r);
            if (e >= 0 && e + r > stop) {
                out.endSpan = r;
                return out;
            }
            if (e >= 0) {
                i = e + r;
                continue;
            }
            if (out.open++ == 0) {
                out.openAt = i;
                out.openRun = r;
                const int counts[6] = {out.doubleStar,  out.doubleUnder, out.doubleTilde,
                                       out.dollarPairs, out.singleStar,  out.singleUnder};
                std::copy(std::begin(counts), std::end(counts), std::begin(out.beforeOpen));
            }
            out.unresolved = true;
            ++i;
            continue;
        }
        const qsizetype m = markers.indexOf(c);
        const bool same = i + 1 < n && t[i + 1] == c;
        if (m >= 0 && same && consumed[m] != i) {
            ++*pairs[m];
            consumed[m] = i + 1;
        }
        if ((c == u'*' || c == u'_') && !same && !(i > 0 && t[i - 1] == u'\\'))
            ++(c == u'*' ? out.singleStar : out.singleUnder);
        ++i;
    }
    return out;
}

// The marker counts, eight units at a time between backticks, equal the walk unit by unit on texts dense
// with markers and on texts with long plain stretches, from inside a span and up to a limit.
TEST(RepairCounts, MarkerCountsEqualTheWalkUnitByUnit)
{
    static const QStringList dense = {u"*"_s, u"**"_s, u"_"_s,   u"__"_s, u"~"_s,   u"~~"_s, u"$"_s, u"$$"_s,
                                      u"`"_s, u"``"_s, u"```"_s, u"\\"_s, u"\\*"_s, u" "_s,  u"a"_s, u"\n"_s};
    static const QStringList plain = {u"a plain stretch of words "_s, u"x"_s, u"\u00e9t\u00e9 "_s};
    QRandomGenerator rng(20261220);
    int open = 0, spans = 0;
    for (int round = 0; round < 20000; ++round) {
        QString t;
        for (int k = int(rng.bounded(40)); k > 0; --k)
            t += rng.bounded(4) == 0 ? plain[qsizetype(rng.bounded(quint32(plain.size())))]
                                     : dense[qsizetype(rng.bounded(quint32(dense.size())))];
        const qsizetype span = qsizetype(rng.bounded(3));
        const qsizetype limit = rng.bounded(2) == 0 ? -1 : qsizetype(rng.bounded(quint32(t.size() + 1)));
        const detail::OutsideCodeCounts got = detail::countOutsideCode(t, span, limit);
        const detail::OutsideCodeCounts want = countMarkersUnitByUnit(t, span, limit);
        const std::string shown =
            "«" + t.toStdString() + "» span " + std::to_string(span) + " limit " + std::to_string(limit);
        ASSERT_NO_FATAL_FAILURE(expectSameCounts(got, want, shown));
        open += want.open > 0 ? 1 : 0;
        spans += want.endSpan > 0 ? 1 : 0;
    }
    EXPECT_GT(open, 2000);
    EXPECT_GT(spans, 500);
}

// Counts carried from text to text (a tail that grows, closers appended to it, a text that starts
// anew, one cut shorter) equal the counts of each text walked alone, markers at every seam included.
TEST(RepairCounts, CarriedCountsEqualTheWalkOfEachText)
{
    static const QStringList pieces = {u"*"_s,  u"**"_s, u"***"_s, u"_"_s, u"__"_s, u"~"_s,  u"~~"_s, u"$"_s,
                                       u"$$"_s, u"\\"_s, u"\\*"_s, u" "_s, u"a"_s,  u"bc"_s, u"\n"_s};
    QRandomGenerator rng(20261218);
    detail::PlainCounts carried;
    QString base;
    for (int round = 0; round < 4000; ++round) {
        const int edit = int(rng.bounded(8));
        if (edit == 0)
            base.clear();
        else if (edit == 1)
            base.chop(rng.bounded(int(base.size()) + 1));
        for (int k = int(rng.bounded(6)); k > 0; --k)
            base += pieces[qsizetype(rng.bounded(quint32(pieces.size())))];
        // One repair: its tail, then the tail with closers appended one after another.
        carried.startRepair();
        QString t = base;
        for (int closers = int(rng.bounded(4)); closers >= 0; --closers) {
            const detail::OutsideCodeCounts got = carried.count(t);
            const detail::OutsideCodeCounts want = detail::countOutsideCode(t);
            ASSERT_NO_FATAL_FAILURE(expectSameCounts(got, want, "«" + t.toStdString() + "»"));
            t += pieces[qsizetype(rng.bounded(5))];
        }
    }
}

// The last pair of two given units, eight starts at a time, is the last a walk back finds: pairs of
// equal units in runs of any length, and of two different units.
TEST(RepairPositions, LastPairEqualsTheWalkBack)
{
    static const QString units = u"**]((*a ]"_s;
    QRandomGenerator rng(20261222);
    const auto walk = [](QStringView t, QChar a, QChar b) -> qsizetype {
        for (qsizetype i = t.size() - 2; i >= 0; --i) {
            if (t[i] == a && t[i + 1] == b)
                return i;
        }
        return -1;
    };
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString t = pick(rng, units, int(rng.bounded(40)));
        for (const auto &[a, b] : {std::pair{u'*', u'*'}, std::pair{u']', u'('}}) {
            const qsizetype expected = walk(t, a, b);
            found += expected >= 0 ? 1 : 0;
            ASSERT_EQ(detail::lastIndexOfPair(t, a, b), expected) << "«" << t.toStdString() << "»";
        }
    }
    EXPECT_GT(found, 20000);
}

// The code mask of a text, and the one the tilde escape hands on with the text it returns, equal the code
// test asked at every place of the text, whatever code the text begins in.
TEST(RepairCodeMask, TheEscapedTextsMaskEqualsItsCodeTest)
{
    static const QStringList pieces = {u"`"_s, u"`"_s, u"``"_s, u"```"_s, u"a~b"_s, u"~"_s,  u"*"_s,
                                       u"_"_s, u" "_s, u"ab"_s, u"\n"_s,  u"\n"_s,  u"[x"_s, u"<b"_s};
    QRandomGenerator rng(20261218);
    const auto expectCodeTest = [](QStringView t, bool fence, qsizetype span, const std::vector<char> &mask,
                                   const QString &what) {
        ASSERT_EQ(mask.size(), size_t(t.size()) + 1) << what.toStdString();
        for (qsizetype pos = 0; pos <= t.size(); ++pos)
            ASSERT_EQ(bool(mask[size_t(pos)]), detail::withinAnyCode(t, pos, fence, span))
                << what.toStdString() << " at " << pos;
    };
    int escapes = 0;
    for (int round = 0; round < 6000; ++round) {
        const QString text = pick(rng, pieces, 1 + int(rng.bounded(24)));
        const bool fence = rng.bounded(4) == 0;
        const qsizetype span = qsizetype(rng.bounded(3));
        const std::vector<char> mask = detail::codeMask(text, fence, span);
        const QString shown =
            u"«"_s + text + u"» fence "_s + QString::number(fence) + u" span "_s + QString::number(span);
        expectCodeTest(text, fence, span, mask, shown);

        // A backslash before every tilde between word characters outside code.
        QString expected;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'~' && detail::isWordAt(text, i - 1) && detail::isWordAt(text, i + 1) &&
                !detail::withinAnyCode(text, i, fence, span))
                expected += u'\\';
            expected += text[i];
        }
        std::vector<char> escapedMask;
        const QString escaped = detail::escapeWordTildes(text, text.indexOf(u'~'), mask, escapedMask);
        if (expected != text) {
            ++escapes;
            ASSERT_EQ(escaped, expected) << shown.toStdString();
            expectCodeTest(escaped, fence, span, escapedMask, u"escaped "_s + shown);
        } else {
            ASSERT_TRUE(escaped.isEmpty()) << shown.toStdString();
            ASSERT_TRUE(escapedMask.empty()) << shown.toStdString();
        }
    }
    EXPECT_GT(escapes, 500);
}

// The search for a closing run from any place equals the walk over the runs: the first run counts from
// the place even inside a longer one, every later run whole; from right after a run the search reads
// eight units at a time at once.
TEST(RepairPositions, InlineCodeCloseFromEveryPlaceEqualsTheWalkOverRuns)
{
    static const QStringList pieces = {u"`"_s, u"``"_s, u"```"_s, u"a"_s, u" "_s, u"bc"_s, u"\n"_s};
    QRandomGenerator rng(20261221);
    const auto walk = [](QStringView t, qsizetype from, qsizetype run) -> qsizetype {
        for (qsizetype i = from; i < t.size();) {
            if (t[i] != u'`') {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < t.size() && t[e] == u'`')
                ++e;
            if (e - i == run)
                return i;
            i = e;
        }
        return -1;
    };
    int found = 0;
    for (int round = 0; round < 6000; ++round) {
        const QString t = pick(rng, pieces, int(rng.bounded(30)));
        for (qsizetype from = 0; from <= t.size(); ++from) {
            for (qsizetype run = 1; run <= 3; ++run) {
                const qsizetype expected = walk(t, from, run);
                found += expected >= 0 ? 1 : 0;
                ASSERT_EQ(findInlineCodeClose(t, from, run), expected)
                    << "«" << t.toStdString() << "» from " << from << " run " << run;
            }
        }
    }
    EXPECT_GT(found, 50000);
}

// The bit sets of a text's backtick runs answer as walks unit by unit do: the next backtick before a
// limit, the rest of a run from any of its backticks, the next run of exactly one or two from any place
// outside a run; and the count of runs of exactly three stars equals theirs. Texts of a few units,
// texts that cross the sets' 64-unit words, and texts too long for the sets kept inline.
TEST(RepairRuns, UnitRunsEqualTheWalkUnitByUnit)
{
    struct Sizes {
        const char *name;
        int least, most; // pieces
        int rounds;
    };
    const Sizes sizes[] = {
        {"short", 0, 12, 3000}, {"across words", 40, 140, 600}, {"beyond inline", 600, 800, 20}};
    static const QStringList pieces = {u"`"_s, u"`"_s, u"``"_s, u"```"_s, u"````"_s, u"a"_s, u" "_s, u"\n"_s};
    QRandomGenerator rng(20261216);
    const auto isTick = [](QStringView t, qsizetype i) { return i >= 0 && i < t.size() && t[i] == u'`'; };
    for (const Sizes &size : sizes) {
        int closes = 0;
        for (int round = 0; round < size.rounds; ++round) {
            const QString t =
                pick(rng, pieces, size.least + int(rng.bounded(quint32(size.most - size.least + 1))));
            const detail::UnitRuns runs(t);
            const std::string shown = std::string(size.name) + " «" + t.toStdString() + "»";
            const qsizetype n = t.size();
            // Runs of exactly three in the same text written with stars.
            int threes = 0;
            for (qsizetype i = 0; i < n;) {
                qsizetype end = i;
                while (isTick(t, end))
                    ++end;
                threes += end - i == 3 ? 1 : 0;
                i = end > i ? end : i + 1;
            }
            const QString starred = QString(t).replace(u'`', u'*');
            ASSERT_EQ(detail::countExactTripleStarRuns(starred), threes) << shown;
            // The same text written with stars has the same runs of stars.
            const detail::UnitRuns stars(starred, u'*');
            for (qsizetype from = 0; from <= n; ++from) {
                const qsizetype limit = from + qsizetype(rng.bounded(quint32(n - from + 1)));
                qsizetype tick = from;
                while (tick < limit && !isTick(t, tick))
                    ++tick;
                ASSERT_EQ(runs.nextUnit(from, limit), tick < limit ? tick : -1) << shown << " from " << from;
                ASSERT_EQ(stars.nextUnit(from, limit), runs.nextUnit(from, limit))
                    << shown << " from " << from;
                if (isTick(t, from)) {
                    qsizetype end = from;
                    while (isTick(t, end))
                        ++end;
                    ASSERT_EQ(runs.runFrom(from), end - from) << shown << " at " << from;
                }
                if (isTick(t, from) && isTick(t, from - 1))
                    continue; // inside a run
                for (qsizetype run = 1; run <= 2; ++run) {
                    qsizetype want = -1;
                    for (qsizetype i = from; i < n && want < 0;) {
                        qsizetype end = i;
                        while (isTick(t, end))
                            ++end;
                        if (end - i == run)
                            want = i;
                        i = end > i ? end : i + 1;
                    }
                    closes += want >= 0 ? 1 : 0;
                    ASSERT_EQ(runs.nextExact(from, run), want) << shown << " from " << from << " run " << run;
                }
            }
        }
        EXPECT_GT(closes, size.rounds) << size.name;
    }
}

// The tests whether a place lies in a link's address or in a tag, eight units at a time, equal the walk
// back unit by unit to the line's start: the nearest opening, closing or line end decides.
TEST(RepairPositions, LinkAddressAndTagTestsEqualTheWalkBack)
{
    static const QString units = u"()]<>/\nab  "_s;
    const auto walkLink = [](QStringView t, qsizetype pos) {
        for (qsizetype i = pos - 1; i >= 0; --i) {
            if (t[i] == u')' || t[i] == u'\n')
                return false;
            if (t[i] == u'(')
                return i > 0 && t[i - 1] == u']';
        }
        return false;
    };
    const auto walkTag = [](QStringView t, qsizetype pos) {
        for (qsizetype i = pos - 1; i >= 0; --i) {
            if (t[i] == u'>' || t[i] == u'\n')
                return false;
            if (t[i] == u'<')
                return i + 1 < t.size() && (t[i + 1] == u'/' || (t[i + 1] >= u'a' && t[i + 1] <= u'z'));
        }
        return false;
    };
    QRandomGenerator rng(20261223);
    int links = 0, tags = 0;
    for (int round = 0; round < 4000; ++round) {
        // Stretches of plain units between the stops, so that whole blocks of eight are passed too.
        QString t;
        for (int k = int(rng.bounded(12)); k > 0; --k)
            t += pick(rng, units, 1 + int(rng.bounded(3))) + QString(qsizetype(rng.bounded(20)), u'x');
        for (qsizetype pos = 0; pos <= t.size(); ++pos) {
            const bool link = walkLink(t, pos), tag = walkTag(t, pos);
            links += link ? 1 : 0;
            tags += tag ? 1 : 0;
            ASSERT_EQ(detail::withinLinkUrl(t, pos), link) << "«" << t.toStdString() << "» at " << pos;
            ASSERT_EQ(detail::withinHtmlTag(t, pos), tag) << "«" << t.toStdString() << "» at " << pos;
        }
    }
    EXPECT_GT(links, 2000);
    EXPECT_GT(tags, 5000);
}

// Every walk that pairs backtick runs gives the same over the text's bit sets as over runs searched in
// the text: the code test and mask, the span end, the backtick count and the marker counts, from inside
// a span or a run of three and up to a limit, on texts that cross the sets' words.
TEST(RepairRuns, WalksOverBitSetsEqualTheWalksThatSearch)
{
    static const QStringList pieces = {u"`"_s,  u"`"_s, u"``"_s, u"```"_s, u"*"_s,  u"**"_s, u"_"_s,
                                       u"~~"_s, u"$"_s, u"a"_s,  u"bc "_s, u"\n"_s, u"\\"_s};
    QRandomGenerator rng(20261224);
    int open = 0, spans = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString t = pick(rng, pieces, int(rng.bounded(round % 2 ? 20 : 120)));
        const detail::UnitRuns runs(t);
        const qsizetype n = t.size();
        const qsizetype span = qsizetype(rng.bounded(3));
        const qsizetype triple = rng.bounded(4) == 0 ? 3 : 0;
        const qsizetype limit = qsizetype(rng.bounded(quint32(n + 1)));
        const bool fence = rng.bounded(4) == 0;
        const std::string shown = "«" + t.toStdString() + "» span " + std::to_string(span) + " limit " +
                                  std::to_string(limit) + " triple " + std::to_string(triple);
        ASSERT_EQ(detail::codeMask(t, fence, span, runs), detail::codeMask(t, fence, span)) << shown;
        for (qsizetype pos = 0; pos <= n; ++pos)
            ASSERT_EQ(detail::withinInlineCode(t, pos, span, runs), detail::withinInlineCode(t, pos, span))
                << shown << " at " << pos;
        const detail::SpanEnd endGot = detail::inlineCodeEnd(t, limit, span, runs);
        const detail::SpanEnd endWant = detail::inlineCodeEnd(t, limit, span);
        ASSERT_EQ(endGot.unclosed, endWant.unclosed) << shown;
        ASSERT_EQ(endGot.span, endWant.span) << shown;
        ASSERT_EQ(endGot.openAt, endWant.openAt) << shown;
        ASSERT_EQ(endGot.openRun, endWant.openRun) << shown;
        const detail::BacktickCount ticksGot = detail::countSingleBackticks(t, triple, span, limit, runs);
        const detail::BacktickCount ticksWant = detail::countSingleBackticks(t, triple, span, limit);
        ASSERT_EQ(ticksGot.openings, ticksWant.openings) << shown;
        ASSERT_EQ(ticksGot.unresolved, ticksWant.unresolved) << shown;
        ASSERT_EQ(ticksGot.openTriple, ticksWant.openTriple) << shown;
        ASSERT_EQ(ticksGot.endSpan, ticksWant.endSpan) << shown;
        ASSERT_EQ(ticksGot.openAt, ticksWant.openAt) << shown;
        ASSERT_EQ(ticksGot.openRun, ticksWant.openRun) << shown;
        const detail::OutsideCodeCounts got = detail::countOutsideCode(t, span, limit, runs);
        const detail::OutsideCodeCounts want = detail::countOutsideCode(t, span, limit);
        ASSERT_NO_FATAL_FAILURE(expectSameCounts(got, want, shown));
        open += want.open > 0 ? 1 : 0;
        spans += endWant.span > 0 ? 1 : 0;
    }
    EXPECT_GT(open, 300);
    EXPECT_GT(spans, 200);
}

// The code mask equals a walk unit by unit over runs found without the bit sets (each closing run
// searched with findInlineCodeClose), on texts that cross the sets' words, from inside a span or a fence.
TEST(RepairCodeMask, TheMaskOfALongTextEqualsTheWalkOverRuns)
{
    static const QStringList pieces = {u"`"_s, u"`"_s, u"``"_s, u"```"_s, u"a"_s, u"bc "_s, u"\n"_s, u"*"_s};
    QRandomGenerator rng(20261217);
    int code = 0;
    for (int round = 0; round < 2000; ++round) {
        const QString t = pick(rng, pieces, 20 + int(rng.bounded(120)));
        const bool fence = rng.bounded(4) == 0;
        const qsizetype span = qsizetype(rng.bounded(3));
        const qsizetype n = t.size();
        // Spans: from inside the given one to its closing run, then each run of one or two to its own.
        std::vector<char> spans(size_t(n) + 1, false);
        qsizetype i = 0;
        if (span > 0) {
            const qsizetype e = findInlineCodeClose(t, 0, span);
            i = e < 0 ? n + 1 : e + span;
            std::fill(spans.begin(), spans.begin() + std::min(i, n + 1), true);
        }
        while (i < n) {
            if (t[i] != u'`') {
                ++i;
                continue;
            }
            qsizetype r = 0;
            while (i + r < n && t[i + r] == u'`')
                ++r;
            if (r >= 3) {
                i += r;
                continue;
            }
            const qsizetype e = findInlineCodeClose(t, i + r, r);
            const qsizetype end = e < 0 ? n + 1 : e + r;
            std::fill(spans.begin() + i + 1, spans.begin() + end, true);
            i = end;
        }
        const std::vector<char> mask = detail::codeMask(t, fence, span);
        ASSERT_EQ(mask.size(), size_t(n) + 1);
        for (qsizetype pos = 0; pos <= n; ++pos) {
            const bool want = detail::withinCode(t, pos, fence) || spans[size_t(pos)];
            code += want ? 1 : 0;
            ASSERT_EQ(bool(mask[size_t(pos)]), want)
                << "«" << t.toStdString() << "» fence " << fence << " span " << span << " at " << pos;
        }
    }
    EXPECT_GT(code, 20000);
}

// The stream grows a tail's repair by a chunk without repairing again where extendRepair allows it:
// over random prefixes (as contexts), tails and chunks, what it gives equals the repair of the grown
// tail, and so does every further chunk built on it.
TEST(RepairGrowth, AnExtendedRepairEqualsTheRepairOfTheGrownTail)
{
    static const QStringList pieces = {u"*"_s,  u"**"_s,  u"***"_s,   u"_"_s,   u"__"_s,
                                       u"~"_s,  u"~~"_s,  u"`"_s,     u"``"_s,  u"```"_s,
                                       u"$"_s,  u"$$"_s,  u"["_s,     u"]("_s,  u"](http://a.b"_s,
                                       u")"_s,  u"<"_s,   u"<b"_s,    u"</"_s,  u">"_s,
                                       u"- "_s, u"1. "_s, u"> "_s,    u"-"_s,   u"="_s,
                                       u"\\"_s, u"!"_s,   u"!["_s,    u" "_s,   u"  "_s,
                                       u"\n"_s, u"\n"_s,  u"word"_s,  u"a~b"_s, u"x"_s,
                                       u"1"_s,  u"."_s,   u","_s,     u":"_s,   u"/"_s,
                                       u"\""_s, u"'"_s,   u"- > 5"_s, u"ab"_s,  u"cd "_s};
    static const QStringList chunkPieces = {
        u"a"_s,      u"Z"_s,          u"5"_s,  u" "_s, u" "_s,    u","_s, u"."_s, u";"_s,      u":"_s,
        u"?"_s,      u"'"_s,          u"\""_s, u"/"_s, u"word"_s, u"*"_s, u"~"_s, u"-"_s,      u"="_s,
        u"+"_s,      u"!"_s,          u"("_s,  u")"_s, u"%"_s,    u"#"_s, u"|"_s, u"\u2014"_s, u"\u00e9"_s,
        u"\u00a0"_s, u"\U0001F600"_s, u"  "_s, u"<"_s, u"<<"_s,   u"< "_s};
    QRandomGenerator rng(20261216);
    int extended = 0;
    for (int round = 0; round < 60000; ++round) {
        const QString prefix = pick(rng, pieces, int(rng.bounded(30)));
        QString tail = pick(rng, pieces, 1 + int(rng.bounded(12)));
        const QString whole = prefix + tail;
        // The context of the prefix's lines, as the stream keeps them.
        detail::RepairContext context;
        qsizetype at = 0;
        for (qsizetype nl = prefix.indexOf(u'\n'); nl >= 0 && context.valid; nl = prefix.indexOf(u'\n', at)) {
            context = detail::advance(context, QStringView(whole).sliced(at), nl + 1 - at);
            at = nl + 1;
        }
        if (!context.valid)
            continue;
        tail = whole.sliced(at);
        QString escaped;
        bool appendOnly = false;
        std::optional<QString> repaired = detail::repairTail(tail, context, escaped, &appendOnly);
        for (int step = 0; step < 6 && repaired && appendOnly; ++step) {
            const QString chunk = pick(rng, chunkPieces, 1 + int(rng.bounded(5)));
            const std::optional<QString> grown =
                detail::extendRepair(*repaired, escaped, chunk, detail::markerLineKind(escaped));
            tail += chunk;
            QString expectedEscaped;
            const std::optional<QString> expected =
                detail::repairTail(tail, context, expectedEscaped, &appendOnly);
            if (grown) {
                ++extended;
                ASSERT_TRUE(expected.has_value()) << QString(prefix + u'|' + tail).toStdString();
                ASSERT_EQ(*grown, *expected) << QString(prefix + u'|' + tail).toStdString();
                ASSERT_EQ(escaped + chunk, expectedEscaped) << QString(prefix + u'|' + tail).toStdString();
                ASSERT_TRUE(appendOnly) << QString(prefix + u'|' + tail).toStdString();
            }
            repaired = expected;
            escaped = expectedEscaped;
        }
    }
    EXPECT_GT(extended, 12000);
}

// A line of dashes or of quote markers grows by more of its own units without a repair, whatever it
// ends in: after texts that leave emphasis, links, code or a comparison open, the grown repair is the
// repair of the grown tail.
TEST(RepairGrowth, AMarkerLineGrowsByItsOwnUnits)
{
    const QStringList prefixes = {u""_s,      u"**bold\n"_s, u"a *b\n"_s, u"[link\n"_s, u"`code\n"_s,
                                  u"- >\n"_s, u"~~s\n"_s,    u"$x\n"_s,   u"text\n"_s,  u"__u\n"_s,
                                  u"```\n"_s, u"- a\n"_s,    u"<b\n"_s,   u"a_b\n"_s,   u"***x\n"_s};
    // Fewer than three dashes may still turn into a setext underline, so such a line is no marker line.
    const std::pair<QString, char16_t> lines[] = {{u"- - -"_s, u'-'}, {u"---"_s, u'-'}, {u"  - - - "_s, u'-'},
                                                  {u"-- --"_s, u'-'}, {u">"_s, u'>'},   {u"> > "_s, u'>'},
                                                  {u" >>"_s, u'>'},   {u"-"_s, 0},      {u"- -"_s, 0},
                                                  {u"--"_s, 0},       {u"> -"_s, 0},    {u"-->"_s, 0}};
    const QStringList chunks = {u"-"_s, u" -"_s, u"- "_s, u"  "_s, u">"_s, u"> "_s, u" "_s, u"- - - - -"_s};
    int grown = 0;
    for (const QString &prefix : prefixes) {
        for (const auto &[line, lineKind] : lines) {
            const QString tail = prefix + line;
            QString escaped;
            bool appendOnly = false;
            const std::optional<QString> repaired = detail::repairTail(tail, {}, escaped, &appendOnly);
            ASSERT_TRUE(repaired.has_value()) << tail.toStdString();
            const char16_t kind = detail::markerLineKind(escaped);
            ASSERT_EQ(kind, lineKind) << tail.toStdString();
            if (kind != 0) {
                ASSERT_TRUE(appendOnly) << tail.toStdString();
            }
            for (const QString &chunk : chunks) {
                QString expectedEscaped;
                const std::optional<QString> expected =
                    detail::repairTail(QString(tail + chunk), {}, expectedEscaped);
                const std::optional<QString> extended = detail::extendRepair(*repaired, escaped, chunk, kind);
                const bool own = std::all_of(chunk.begin(), chunk.end(),
                                             [kind](QChar c) { return c == kind || c == u' '; });
                ASSERT_EQ(extended.has_value(), kind != 0 && own)
                    << QString(tail + u'|' + chunk).toStdString();
                if (!extended)
                    continue;
                ++grown;
                ASSERT_TRUE(expected.has_value());
                EXPECT_EQ(extended->toStdString(), expected->toStdString())
                    << QString(tail + u'|' + chunk).toStdString();
                EXPECT_EQ(QString(escaped + chunk).toStdString(), expectedEscaped.toStdString());
            }
        }
    }
    EXPECT_GT(grown, 300);
}

// A "(" after a link address's underscores moves where the address ends, which the closing steps read:
// a chunk that brings one is repaired again, not put in after the last repair.
TEST(RepairGrowth, AParenthesisInTheChunkIsRepairedAgain)
{
    const QString tail = u"- [   :~  ._~~> __~  ,~](http://a.b> *](!__-](http://a.b__!~~worda"_s;
    const detail::RepairContext context;
    QString escaped;
    bool appendOnly = false;
    const std::optional<QString> repaired = detail::repairTail(tail, context, escaped, &appendOnly);
    ASSERT_TRUE(repaired && appendOnly);
    for (const QString &chunk : {u"(a"_s, u" (a"_s, u"% (a%"_s, u"a"_s, u" a"_s}) {
        QString grownEscaped;
        const std::optional<QString> expected =
            detail::repairTail(QString(tail + chunk), context, grownEscaped);
        ASSERT_TRUE(expected.has_value());
        if (const std::optional<QString> grown = detail::extendRepair(*repaired, escaped, chunk)) {
            EXPECT_EQ(grown->toStdString(), expected->toStdString()) << chunk.toStdString();
        }
    }
}

// A chunk grows the repair in place only when every unit of it is one that starts or ends nothing: a
// marker, bracket, parenthesis, tag or quote sign, dollar, backslash, tab, line break or other control
// character in it makes the tail repaired again, whether the chunk's units are read or given.
TEST(RepairGrowth, AChunkGrowsOnlyWhenNoUnitOfItIsOneTheRepairReactsTo)
{
    const QString tail = u"Some words"_s;
    const detail::RepairContext context;
    QString escaped;
    bool appendOnly = false;
    const std::optional<QString> repaired = detail::repairTail(tail, context, escaped, &appendOnly);
    ASSERT_TRUE(repaired && appendOnly);
    struct Case {
        QString unit;
        bool grows;
    };
    const Case cases[] = {
        {u"a"_s, true},
        {u" "_s, true},
        {u"\u00e9"_s, true},
        {u"."_s, true},
        {u"-"_s, true},
        {u"<"_s, true},
        {u"("_s, false},
        {u")"_s, false},
        {u"\\"_s, false},
        {u"\t"_s, false},
        {u"\n"_s, false},
        {u"\r"_s, false},
        {QString(QChar(0x01)), false},
        {QString(QChar(0x7F)), false},
        {u"*"_s, false},
        {u"_"_s, false},
        {u"`"_s, false},
        {u"~"_s, false},
        {u"$"_s, false},
        {u"["_s, false},
        {u"]"_s, false},
        {u">"_s, false},
    };
    for (const Case &c : cases) {
        const QString chunk = u" x "_s + c.unit + u" y z"_s;
        for (const bool given : {false, true}) {
            QString grown = *repaired;
            const std::optional<unsigned> units =
                given ? std::optional<unsigned>(detail::presentUnits(chunk)) : std::nullopt;
            EXPECT_EQ(detail::growRepair(grown, escaped, chunk, 0, units).has_value(), c.grows)
                << "unit " << int(c.unit[0].unicode()) << (given ? ", units given" : "");
        }
    }
}

// A summary made while runs of backticks wait for their closing runs holds for every text that grows
// from the text read then: with the runs closed later, never, or by a run that grows at the end. The
// repair of the whole text is the escaped prefix and the repair of the tail from the summary.
TEST(RepairContextGrowth, ASummaryOverOpenRunsHoldsForEveryLongerText)
{
    static const QStringList pieces = {u"`"_s,  u"`"_s,  u"``"_s,  u"```"_s, u"*"_s,  u"**"_s,
                                       u"_"_s,  u"__"_s, u"~"_s,   u"~~"_s,  u"$"_s,  u" "_s,
                                       u"a"_s,  u"ab"_s, u"a~b"_s, u"\n"_s,  u"\n"_s, u"\n"_s,
                                       u"<b"_s, u"["_s,  u"]"_s,   u"> "_s,  u"- "_s};
    QRandomGenerator rng(20261217);
    const detail::RepairContext empty;
    int heldOpen = 0;
    int checked = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString whole = pick(rng, pieces, 4 + int(rng.bounded(40)));
        // The text read when the summaries are made.
        const qsizetype read = 1 + qsizetype(rng.bounded(quint32(whole.size())));
        const QStringView seen = QStringView(whole).first(read);
        detail::RepairContext context;
        qsizetype at = 0;
        for (qsizetype nl = seen.indexOf(u'\n'); nl >= 0 && nl + 1 < read; nl = seen.indexOf(u'\n', at)) {
            context = detail::advance(context, seen.sliced(at), nl + 1 - at);
            at = nl + 1;
            if (!context.valid)
                break;
            heldOpen += context.pendingRun > 0 ? 1 : 0;
            for (qsizetype end = read; end <= whole.size(); end += 1 + qsizetype(rng.bounded(6))) {
                const QString text = whole.first(end);
                const std::optional<QString> tail = detail::repairTail(QStringView(text).sliced(at), context);
                if (!tail)
                    continue;
                ++checked;
                ASSERT_EQ(detail::escapeTail(QStringView(text).first(at), empty) + *tail,
                          repairMarkdown(text))
                    << "read " << read << ", summary at " << at << ": «" << text.toStdString() << "»";
            }
        }
    }
    EXPECT_GT(heldOpen, 300);
    EXPECT_GT(checked, 5000);
}

} // namespace
