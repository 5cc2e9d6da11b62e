/*
 * Checks how the tokenizer turns Markdown text into block tokens by comparing the debug text of
 * the tokens with an expected text. Single constructs come first, as a table of inputs run by one
 * parameterized test. The tests after it compare two ways of reading the same text: whole or in
 * chunks, a last piece given to feed or straight to complete, a table row split with a memo or
 * without one. In those, a mismatch means that buffered text, fence state or remembered cells
 * changed the result. The last test covers token equality, which does not go through the debug
 * text.
 */
#include "parser/tokenizer.h"
#include "test_text.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

// Runs a text through a new tokenizer, so no fence or buffered line carries over from another
// case. The tokens of complete are appended because feed holds back a line that has no newline
// yet; without them "x\r" would give no token at all.
QString tokensOf(const QString &text)
{
    Tokenizer tokenizer;
    BlockTokens tokens = tokenizer.feed(text);
    tokens.append(tokenizer.complete());
    return test::join(tokens);
}

struct LineCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and hold only characters GoogleTest accepts in names, which rules out spaces
    // and dashes.
    const char *name;
    QString input;
    QString expected;
};

class TokenizerLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TokenizerLines, TokensInDebugForm)
{
    // The whole joined text is compared, one token per line, so a missing, extra or reordered
    // token fails as surely as a wrong field.
    EXPECT_EQ(tokensOf(GetParam().input), GetParam().expected);
}

// Several cases depend on state kept between lines. In "longFence" the opening run is 4 long, so
// "```" is code for being too short and "```` x" for the text after its run, while "````" with
// trailing spaces closes. In "fenceIndent" the opening line is indented by 2, so up to 2 spaces
// come off each code line: four spaces before "a" become two, and the single one before "b" goes.
// In "quotedFence" the "> x" inside the fence stays code, its marker included.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerLines,
    ::testing::Values(
        LineCase{"crlf", u"x\r\n"_s, u"TextLineToken(\"x\")"_s},
        LineCase{"crAtEndKept", u"x\r"_s, u"TextLineToken(\"x\r\")"_s},
        LineCase{
            "fence", u"```js\nlet a\n```\n"_s,
            u"FenceOpenToken(char: \"`\", len: 3, lang: \"js\")\nCodeLineToken(\"let a\")\nFenceCloseToken()"_s},
        LineCase{"fenceNoLang", u"```\n"_s, u"FenceOpenToken(char: \"`\", len: 3, lang: null)"_s},
        LineCase{"longFence", u"````\n```\n```` x\n````  \nafter\n"_s,
                 u"FenceOpenToken(char: \"`\", len: 4, lang: "
                 u"null)\nCodeLineToken(\"```\")\nCodeLineToken(\"```` x\")\n"
                 u"FenceCloseToken()\nTextLineToken(\"after\")"_s},
        LineCase{
            "fenceIndent", u"  ```\n    a\n b\n"_s,
            u"FenceOpenToken(char: \"`\", len: 3, lang: null)\nCodeLineToken(\"  a\")\nCodeLineToken(\"b\")"_s},
        LineCase{
            "tildeNotClosedByBackticks", u"~~~\n```\n~~~\n"_s,
            u"FenceOpenToken(char: \"~\", len: 3, lang: null)\nCodeLineToken(\"```\")\nFenceCloseToken()"_s},
        LineCase{"backtickInInfo", u"``` a`b\n"_s, u"TextLineToken(\"``` a`b\")"_s},
        LineCase{"tildeFenceInfoAfterTab", u"~~~~~\t py x \t\n"_s,
                 u"FenceOpenToken(char: \"~\", len: 5, lang: \"py x\")"_s},
        LineCase{"backtickAfterTildeRun", u"~~~~`\n"_s, u"TextLineToken(\"~~~~`\")"_s},
        LineCase{"blankInFenceIsCode", u"```\n\n"_s,
                 u"FenceOpenToken(char: \"`\", len: 3, lang: null)\nCodeLineToken(\"\")"_s},
        LineCase{"headingNoSpace", u"#Title\n"_s, u"TextLineToken(\"#Title\")"_s},
        LineCase{"sevenHashes", u"####### x\n"_s, u"TextLineToken(\"####### x\")"_s},
        LineCase{"bareHash", u"#\n"_s, u"HeadingToken(level: 1, text: \"\")"_s},
        LineCase{"closingHashes", u"## A ##\n"_s, u"HeadingToken(level: 2, text: \"A\")"_s},
        LineCase{"hashInWord", u"# A#\n"_s, u"HeadingToken(level: 1, text: \"A#\")"_s},
        LineCase{"rules", u"***\n- - -\n_ _ _\n"_s,
                 u"HorizontalRuleToken()\nHorizontalRuleToken()\nHorizontalRuleToken()"_s},
        LineCase{"shortRuns", u"--\n**\n"_s, u"TextLineToken(\"--\")\nTextLineToken(\"**\")"_s},
        LineCase{"setextIsText", u"==\n"_s, u"TextLineToken(\"==\")"_s},
        LineCase{"deepQuote", u"> > deep\n"_s, u"BlockquoteMarkerToken(2)\nTextLineToken(\"deep\")"_s},
        LineCase{"quoteAlone", u">\n"_s, u"BlockquoteMarkerToken(1)"_s},
        LineCase{"quoteNoSpace", u">text\n"_s, u"BlockquoteMarkerToken(1)\nTextLineToken(\"text\")"_s},
        LineCase{"quotedFence", u"> ```\n> x\n```\n"_s,
                 u"BlockquoteMarkerToken(1)\nFenceOpenToken(char: \"`\", len: 3, lang: "
                 u"null)\nCodeLineToken(\"> x\")\n"
                 u"FenceCloseToken()"_s},
        LineCase{"task", u"- [x] done\n"_s,
                 u"ListMarkerToken(indent: 0, ordered: false, number: null, isTask: true, isChecked: true)\n"
                 u"TextLineToken(\"done\")"_s},
        LineCase{
            "boxWithoutSpace", u"- [ ]\n"_s,
            u"ListMarkerToken(indent: 0, ordered: false, number: null, isTask: false, isChecked: false)\n"
            u"TextLineToken(\"[ ]\")"_s},
        LineCase{"dashWord", u"-item\n"_s, u"TextLineToken(\"-item\")"_s},
        LineCase{
            "dashSpace", u"- \n"_s,
            u"ListMarkerToken(indent: 0, ordered: false, number: null, isTask: false, isChecked: false)"_s},
        LineCase{"ordered", u"  3) item\n"_s,
                 u"ListMarkerToken(indent: 2, ordered: true, number: 3, isTask: false, isChecked: false)\n"
                 u"TextLineToken(\"item\")"_s},
        LineCase{
            "tabIndent", u"\t- a\n"_s,
            u"ListMarkerToken(indent: 0, ordered: false, number: null, isTask: false, isChecked: false)\n"
            u"TextLineToken(\"a\")"_s},
        LineCase{"tenDigits", u"1234567890. x\n"_s, u"TextLineToken(\"1234567890. x\")"_s},
        LineCase{
            "listContentNotReclassified", u"- ```js\n"_s,
            u"ListMarkerToken(indent: 0, ordered: false, number: null, isTask: false, isChecked: false)\n"
            u"TextLineToken(\"```js\")"_s},
        LineCase{"row", u"| a | b |\na | b\n"_s,
                 u"TableRowToken([\"a\", \"b\"])\nTableRowToken([\"a\", \"b\"])"_s},
        LineCase{"separator", u"|:--|:-:|--:|-|\n"_s, u"TableSeparatorToken([left, center, right, none])"_s},
        LineCase{"separatorInWhiteSpace", u" | :-- |\t--: |\u00a0---\u00a0\n"_s,
                 u"TableSeparatorToken([left, right, none])"_s},
        LineCase{"spacedDashesNoSeparator", u"| - - | -- |\n"_s, u"TableRowToken([\"- -\", \"--\"])"_s},
        LineCase{"emptyCellNoSeparator", u"|--||--|\n"_s, u"TableRowToken([\"--\", \"\", \"--\"])"_s},
        LineCase{"colonsNoSeparator", u"|:|::|\n"_s, u"TableRowToken([\":\", \"::\"])"_s},
        LineCase{"barePipe", u"|\n"_s, u"TextLineToken(\"|\")"_s},
        LineCase{"escapedPipe", u"a \\| b | c\n"_s, u"TableRowToken([\"a | b\", \"c\"])"_s},
        LineCase{"emptyCell", u"|a||b|\n"_s, u"TableRowToken([\"a\", \"\", \"b\"])"_s},
        LineCase{"escapedPipesAtCellEnds", u"| a\\b | \\|x\\| |\n|\\|| |\n"_s,
                 u"TableRowToken([\"a\\b\", \"|x|\"])\nTableRowToken([\"|\", \"\"])"_s},
        LineCase{"backslashBeforeEscapedPipe", u"| x \\\\| q \\|\n|\\\n"_s,
                 u"TableRowToken([\"x \\| q \\\"])\nTableRowToken([\"\\\"])"_s},
        LineCase{"ruleNotSeparator", u"---\n-|-\n|---|\n"_s,
                 u"HorizontalRuleToken()\nTableSeparatorToken([none, none])\nTableSeparatorToken([none])"_s},
        LineCase{"blank", u"   \t\n"_s, u"BlankLineToken()"_s}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// Text without a newline is buffered across calls: "ab" and "c" give nothing until the newline
// arrives, then come out as one line "abc". That line is used up, so complete has nothing left to
// add.
TEST(Tokenizer, LinesCompleteOnlyAtTheirNewline)
{
    Tokenizer tokenizer;
    EXPECT_TRUE(tokenizer.feed(u"ab"_s).isEmpty());
    EXPECT_TRUE(tokenizer.feed(u"c"_s).isEmpty());
    EXPECT_EQ(test::join(tokenizer.feed(u"\n"_s)), u"TextLineToken(\"abc\")"_s);
    EXPECT_TRUE(tokenizer.complete().isEmpty());
}

// The end of input ends the line but not the fence: "abc" becomes a code line because the fence
// state from the first line still holds, no FenceCloseToken is made up, and the tokenizer reports
// that it is still inside a block.
TEST(Tokenizer, CompleteClassifiesTheUnterminatedLineAndLeavesTheFenceOpen)
{
    Tokenizer tokenizer;
    EXPECT_EQ(test::join(tokenizer.feed(u"```\nabc"_s)),
              u"FenceOpenToken(char: \"`\", len: 3, lang: null)"_s);
    EXPECT_EQ(test::join(tokenizer.complete()), u"CodeLineToken(\"abc\")"_s);
    EXPECT_FALSE(tokenizer.atBlockBoundary());
}

TEST(Tokenizer, ChunkingDoesNotChangeTheTokens)
{
    // The text ends without a newline, so its last token comes from complete in every run. It
    // mixes block kinds so that cuts fall inside markers, a task box, a fence run and a separator
    // row.
    const QString text =
        u"# H\n\n- a\n- [ ] b\n> q\n```py\nx = 1\n```\n| a | b |\n|---|---|\n| 1 | 2 |\ntext"_s;
    const QString whole = tokensOf(text);
    // With size 2, for example, the opening fence at unit 21 is cut after its first backtick. The
    // text has 71 units, so sizes 2, 3 and 7 also end in a shorter chunk, which mid returns
    // without reading past the end.
    for (int size : {1, 2, 3, 7}) {
        Tokenizer tokenizer;
        BlockTokens tokens;
        for (qsizetype at = 0; at < text.size(); at += size)
            tokens.append(tokenizer.feed(text.mid(at, size)));
        tokens.append(tokenizer.complete());
        // The chunk size is printed on failure, since the four runs share one expected text.
        EXPECT_EQ(test::join(tokens), whole) << size;
    }
}

// Completing with a last piece gives the tokens of feeding it and completing: after a buffered line,
// with line breaks or a carriage return in the piece, inside a fence, and with nothing left.
TEST(Tokenizer, CompletingWithARestEqualsFeedingItFirst)
{
    const QString cases[][2] = {{u""_s, u"| a | b"_s}, {u"- it"_s, u"em"_s},    {u"a\n"_s, u"b\nc"_s},
                                {u"x"_s, u"\r"_s},     {u"```\nco"_s, u"de"_s}, {u"```\n"_s, u"```"_s},
                                {u"t\n"_s, u""_s},     {u""_s, u"line\r\n"_s},  {u"> q"_s, u""_s}};
    // Both tokenizers read the same first piece and differ only in how the second one reaches
    // them. One list is handed on through the calls, so the comparison covers the tokens of the
    // whole text and not just those of the rest.
    for (const auto &[before, rest] : cases) {
        Tokenizer fed;
        BlockTokens expected = fed.feed(before);
        fed.feed(rest, expected);
        fed.complete(expected);
        Tokenizer completed;
        BlockTokens actual = completed.feed(before);
        completed.complete(rest, actual);
        EXPECT_EQ(test::join(actual), test::join(expected))
            << before.toStdString() << " + " << rest.toStdString();
        // The given rest must be consumed with the buffered part: after "- it" and "em" no half
        // line may remain. This holds for an unclosed fence too, as a line boundary does not need
        // the block to be closed.
        EXPECT_TRUE(completed.atLineBoundary());
    }
}

// A row split after another (a growing row read again, as the stream does on every chunk) takes the
// cells the two share from the memo: its tokens are still those of the row alone. Pairs where the
// first row's cells end at, before and after the place the rows part, escapes cut by it, a trailing
// pipe that becomes a separator, white space that moves the cells' start, a quote before the row.
TEST(Tokenizer, ARowSplitAfterAnotherIsSplitAlike)
{
    // The reference result: a new tokenizer that is given no memo, so its cells can come from
    // nowhere but the line itself.
    const auto alone = [](const QString &line) {
        Tokenizer tokenizer;
        BlockTokens tokens;
        tokenizer.complete(line, tokens);
        return test::join(tokens);
    };
    // In "| a \" the last backslash is an ordinary character of the cell, but in "| a \| b |" the
    // same backslash escapes the pipe, giving the one cell "a | b". Taking the first row's cell
    // unchanged would therefore be wrong, although the second row starts with all of the first.
    const QString pairs[][2] = {{u"| a | b |"_s, u"| a | b | c"_s},  {u"| a | b"_s, u"| a |"_s},
                                {u"| a | b"_s, u"| a | bc |"_s},     {u"| a \\"_s, u"| a \\| b |"_s},
                                {u"| a \\|"_s, u"| a \\| b"_s},      {u"| a | b"_s, u"  | a | b | c"_s},
                                {u"a | b"_s, u"| a | b"_s},          {u"> | a | b"_s, u"> | a | b | c"_s},
                                {u"| a | b |"_s, u"| a | b ||"_s},   {u"| x | y | z |"_s, u"| x | q | z |"_s},
                                {u"| a | b |"_s, u"| a | b |   "_s}, {u"| a |"_s, u"| a |\t|"_s}};
    for (const auto &[first, second] : pairs) {
        // A new memo for each pair keeps the pairs independent. It is passed by address to two
        // temporary tokenizers and has to outlive both; it is the one thing the second takes over
        // from the first.
        Tokenizer::RowMemo memo;
        BlockTokens tokens;
        Tokenizer(Tokenizer::FenceState{}, &memo).complete(first, tokens);
        EXPECT_EQ(test::join(tokens), alone(first));
        // Emptied so that the second comparison sees the second row's tokens alone.
        tokens.clear();
        Tokenizer(Tokenizer::FenceState{}, &memo).complete(second, tokens);
        EXPECT_EQ(test::join(tokens), alone(second))
            << first.toStdString() << " then " << second.toStdString();
    }
    // Rows that grow, lose their end or change, one memo across them all.
    QRandomGenerator random(61);
    // A lone backslash and an escaped pipe are separate pieces, so an escape can also arise across
    // two rounds, when a pipe is added after a backslash that ended the line. Dashes and colons
    // let a row turn into a separator and back.
    const QString pieces[] = {u"|"_s,   u" "_s, u"a"_s, u"bc"_s, u"\\"_s,
                              u"\\|"_s, u"-"_s, u":"_s, u"*"_s,  u"\t"_s};
    // Declared outside the loop so that every round meets what earlier lines left behind. The
    // generator has a fixed seed, so a failing line comes up again on the next run.
    Tokenizer::RowMemo memo;
    QString line = u"|"_s;
    for (int round = 0; round < 20000; ++round) {
        // Of the ten values, 0 restarts the line, 1 cuts off anything from no unit to the whole
        // line, and 2 overwrites one unit with a pipe, which needs a line that isn't empty. The
        // other seven leave the line as it is, so that growth is the usual change.
        const int edit = int(random.bounded(10));
        if (edit == 0)
            line = u"|"_s;
        else if (edit == 1)
            line.chop(random.bounded(int(line.size()) + 1));
        else if (edit == 2 && !line.isEmpty())
            line[random.bounded(int(line.size()))] = u'|';
        // Adds zero to three pieces. With zero and no edit the same line is read twice in a row,
        // which tests a memo that matches the row completely.
        for (int n = int(random.bounded(4)); n > 0; --n)
            line += pieces[random.bounded(int(std::size(pieces)))];
        BlockTokens tokens;
        Tokenizer(Tokenizer::FenceState{}, &memo).complete(line, tokens);
        // Stops at the first mismatch, as the later rounds build on the same line and memo and
        // would bury the line that first went wrong.
        ASSERT_EQ(test::join(tokens), alone(line)) << line.toStdString();
    }
}

// Equality has to look at every part that carries meaning: the level as well as the text of a
// heading, and the order of a row's cells, not just which cells it has.
TEST(Tokenizer, TokensCompareByValue)
{
    EXPECT_EQ(BlockToken(HeadingToken{2, u"A"_s}), BlockToken(HeadingToken{2, u"A"_s}));
    EXPECT_NE(BlockToken(HeadingToken{2, u"A"_s}), BlockToken(HeadingToken{1, u"A"_s}));
    EXPECT_EQ(BlockToken(TableRowToken{{u"a"_s, u"b"_s}}), BlockToken(TableRowToken{{u"a"_s, u"b"_s}}));
    EXPECT_NE(BlockToken(TableRowToken{{u"a"_s, u"b"_s}}), BlockToken(TableRowToken{{u"b"_s, u"a"_s}}));
    // Quotes inside a text are escaped in the debug form, so they can't be taken for its end. The
    // table above shows that a backslash in a cell and a carriage return in a line are written as
    // they are.
    EXPECT_EQ(toDebugString(TextLineToken{u"say \"hi\""_s}), u"TextLineToken(\"say \\\"hi\\\"\")"_s);
}

} // namespace
