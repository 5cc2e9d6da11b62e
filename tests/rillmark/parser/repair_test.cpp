#include "parser/repair.h"
#include "test_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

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
        RepairCase{"tagInCodeSpan", u"write `<div"_s, u"write `<div`"_s}),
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

} // namespace
