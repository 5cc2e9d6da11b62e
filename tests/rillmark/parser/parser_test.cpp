/*
 * Checks the trees the parser builds from block tokens, and the block storage that lets successive
 * trees share entries. Most parser cases go from text through the tokenizer to a dumped tree; one
 * feeds tokens by hand to reach sequences outside a code block. Others feed a parser in steps and
 * look at it between them, since closed nodes must stay as they are. The storage tests change a
 * copy and check both sides, and the last test measures the same sharing between the trees of a
 * growing stream.
 */
#include "parser/incremental_stream.h"
#include "parser/parser.h"
#include "parser/shared_blocks.h"
#include "parser/table_rows.h"
#include "parser/tokenizer.h"
#include "parser/tree_dump.h"
#include "test_text.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

// The tokenizer is completed even when the parser is not, so a last line without a line end still
// reaches the tree. With complete set to false only the parser stays unfinished, and its open
// blocks show as [open] in the dump.
QString treeOf(const QString &text, bool complete = true)
{
    Tokenizer tokenizer;
    Parser parser;
    parser.feed(tokenizer.feed(text));
    parser.feed(tokenizer.complete());
    if (complete)
        parser.complete();
    return dumpTree(parser.document());
}

struct TreeCase {
    const char *name;
    QString input;
    QString expected;
    // Last and with a default, so that a row of the table names it only when the tree is wanted
    // before the end of the document.
    bool complete = true;
};

class ParserTrees : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ParserTrees, TreeInDebugForm)
{
    EXPECT_EQ(treeOf(GetParam().input, GetParam().complete), GetParam().expected);
}

// The number after # is given in order of creation, with the document as 0, so an extra or
// discarded node shifts the numbers after it. A table row stays pending until the next line
// decides: "| a | b |" followed by "more" becomes the paragraph text "a | b\nmore", without the
// outer pipes. After text, a row is ordinary text too, which is why "| b |" after "text" joins
// that paragraph as "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTrees,
    ::testing::Values(
        TreeCase{"linesJoin", u"a\nb\n"_s, u"Document#0(1 child)\n  Paragraph#1(\"a\\nb\")\n"_s},
        TreeCase{"blankSplits", u"a\n\nb\n"_s,
                 u"Document#0(2 children)\n  Paragraph#1(\"a\")\n  Paragraph#2(\"b\")\n"_s},
        TreeCase{"table", u"| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n"_s,
                 u"Document#0(1 child)\n  Table#1(2 cols, 2 rows)\n    header [\"a\", \"b\"]\n    align "
                 u"[none, center]\n"
                 u"    row [\"1\", \"2\"]\n    row [\"3\", \"4\"]\n"_s},
        TreeCase{"rowThenText", u"| a | b |\nmore\n"_s,
                 u"Document#0(1 child)\n  Paragraph#1(\"a | b\\nmore\")\n"_s},
        TreeCase{"textEndsTable", u"| a |\n|---|\ntext\n| b |\n"_s,
                 u"Document#0(2 children)\n  Table#1(1 cols, 0 rows)\n    header [\"a\"]\n    align [none]\n"
                 u"  Paragraph#2(\"text\\nb\")\n"_s},
        TreeCase{"rowThenBlankOpen", u"| a |\n\n"_s, u"Document#0(1 child) [open]\n  Paragraph#1(\"a\")\n"_s,
                 false},
        TreeCase{"listsByKind", u"- a\n- b\n1. c\n"_s,
                 u"Document#0(2 children)\n  List#1(ul, 2 items)\n    ListItem#2(indent 0, 1 child)\n"
                 u"      Paragraph#3(\"a\")\n    ListItem#4(indent 0, 1 child)\n      Paragraph#5(\"b\")\n"
                 u"  List#6(ol, 1 item)\n    ListItem#7(indent 0, 1 child)\n      Paragraph#8(\"c\")\n"_s},
        TreeCase{
            "indentDoesNotNest", u"- a\n  - b\n"_s,
            u"Document#0(1 child)\n  List#1(ul, 2 items)\n    ListItem#2(indent 0, 1 child)\n"
            u"      Paragraph#3(\"a\")\n    ListItem#4(indent 2, 1 child)\n      Paragraph#5(\"b\")\n"_s},
        TreeCase{"numberedAfterBlank", u"1. a\n\n2. b\n"_s,
                 u"Document#0(2 children)\n  List#1(ol, 1 item)\n    ListItem#2(indent 0, 1 child)\n"
                 u"      Paragraph#3(\"a\")\n  List#4(ol, 1 item)\n    ListItem#5(indent 0, 1 child)\n"
                 u"      Paragraph#6(\"b\")\n"_s},
        TreeCase{"itemContinues", u"- a\nmore\n"_s,
                 u"Document#0(1 child)\n  List#1(ul, 1 item)\n    ListItem#2(indent 0, 1 child)\n"
                 u"      Paragraph#3(\"a\\nmore\")\n"_s},
        TreeCase{"taskItem", u"- [ ] todo\n"_s,
                 u"Document#0(1 child)\n  List#1(ul, 1 item)\n    ListItem#2(indent 0, [ ] 1 child)\n"
                 u"      Paragraph#3(\"todo\")\n"_s},
        TreeCase{"quoteContinues", u"> a\nb\n"_s,
                 u"Document#0(1 child)\n  Blockquote#1(depth 1, 1 child)\n    Paragraph#2(\"a\\nb\")\n"_s},
        TreeCase{"quotesSplitByBlank", u"> a\n\n> b\n"_s,
                 u"Document#0(2 children)\n  Blockquote#1(depth 1, 1 child)\n    Paragraph#2(\"a\")\n"
                 u"  Blockquote#3(depth 1, 1 child)\n    Paragraph#4(\"b\")\n"_s},
        TreeCase{"quotesNeverNest", u"> > a\n"_s,
                 u"Document#0(1 child)\n  Blockquote#1(depth 1, 1 child)\n    Paragraph#2(\"a\")\n"_s},
        TreeCase{"quotedHeading", u"> # T\n"_s,
                 u"Document#0(1 child)\n  Blockquote#1(depth 1, 1 child)\n    Heading#2(l1 \"T\")\n"_s},
        TreeCase{"quoteThenRule", u"> a\n---\n"_s,
                 u"Document#0(1 child)\n  Blockquote#1(depth 1, 2 children)\n    Paragraph#2(\"a\")\n"
                 u"    HorizontalRule#3\n"_s},
        TreeCase{"unclosedFenceStaysOpen", u"```\nx\n"_s,
                 u"Document#0(1 child)\n  CodeBlock#1(null, 1 line) [open]\n    line \"x\"\n"_s},
        TreeCase{"unclosedFenceInQuoteCloses", u"> ```\nx\n"_s,
                 u"Document#0(1 child)\n  Blockquote#1(depth 1, 1 child)\n    CodeBlock#2(null, 1 line)\n"
                 u"      line \"x\"\n"_s},
        TreeCase{"strayFenceTokens", u"a\n"_s, u"Document#0(1 child)\n  Paragraph#1(\"a\")\n"_s},
        TreeCase{"separatorAfterTextDropped", u"text\n|---|---|\nmore\n"_s,
                 u"Document#0(1 child)\n  Paragraph#1(\"text\\nmore\")\n"_s},
        TreeCase{"empty", u""_s, u"Document#0(0 children)\n"_s},
        TreeCase{"openWhileStreaming", u"# T\n- a\n- b"_s,
                 u"Document#0(2 children) [open]\n  Heading#1(l1 \"T\")\n  List#2(ul, 2 items) [open]\n"
                 u"    ListItem#3(indent 0, 1 child)\n      Paragraph#4(\"a\")\n"
                 u"    ListItem#5(indent 0, 1 child) [open]\n      Paragraph#6(\"b\") [open]\n"_s,
                 false}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(Parser, StrayCodeTokensChangeNothing)
{
    Parser parser;
    // A code line and a fence close arrive with no code block open. They must not end the
    // paragraph either: "a" and "b" still join into one node, which stays open because complete()
    // is not called.
    parser.feed(
        BlockTokens{TextLineToken{u"a"_s}, CodeLineToken{u"x"_s}, FenceCloseToken{}, TextLineToken{u"b"_s}});
    EXPECT_EQ(dumpTree(parser.document()),
              u"Document#0(1 child) [open]\n  Paragraph#1(\"a\\nb\") [open]\n"_s);
}

TEST(Parser, ClosedNodesDoNotChangeWhenMoreArrives)
{
    Tokenizer tokenizer;
    Parser parser;
    parser.feed(tokenizer.feed(u"# T\n\npara\n\n"_s));
    // The children are held by pointer, so these references do not depend on the child list
    // staying in place when it grows. They do rely on the parser keeping the same nodes.
    const AstNode &heading = *parser.document().children()[0];
    const AstNode &paragraph = *parser.document().children()[1];
    // Stops the test here if the blank line did not close the paragraph, since the comparison
    // below only means something for a closed node.
    ASSERT_TRUE(paragraph.closed());
    const QString before = paragraph.debugText();
    parser.feed(tokenizer.feed(u"more\n- x\n"_s));
    EXPECT_EQ(paragraph.debugText(), before);
    EXPECT_TRUE(heading.closed());
    // The heading and the first paragraph, then the new paragraph "more" and the list.
    EXPECT_EQ(parser.document().children().size(), 4u);
}

TEST(Parser, QuietOnlyWhenEveryBlockIsClosed)
{
    Tokenizer tokenizer;
    Parser parser;
    EXPECT_TRUE(parser.isQuiet());
    // A paragraph stays open after its line end, because the next line may continue it.
    parser.feed(tokenizer.feed(u"para\n"_s));
    EXPECT_FALSE(parser.isQuiet());
    // The blank line closes the paragraph, and a heading is complete with its own line, so nothing
    // is left open.
    parser.feed(tokenizer.feed(u"\n# H\n"_s));
    EXPECT_TRUE(parser.isQuiet());
    parser.feed(tokenizer.feed(u"| a |\n"_s));
    EXPECT_FALSE(parser.isQuiet()); // a header row is pending
}

// A copy of a table's rows shares them, and either side changes without changing the other, across
// the blocks the rows are kept in.
TEST(TableRows, CopiesChangeApart)
{
    // The number makes each row distinct, and the negative ones used below cannot match a row from
    // the loop.
    const auto row = [](int i) { return QStringList{QString::number(i), u"x"_s}; };
    TableRows original;
    for (int i = 0; i < 130; ++i)
        original.append(row(i));
    TableRows copy = original;
    EXPECT_EQ(copy, original);
    // Cuts at 100, which is not a multiple of 64, and then writes at index 100, where the original
    // still has its own row. If the append wrote into shared storage, original[100] would change.
    copy.truncate(100);
    copy.append(row(-1));
    ASSERT_EQ(original.size(), 130);
    // ASSERT stops at the first wrong row instead of reporting each of the 130.
    for (int i = 0; i < 130; ++i)
        ASSERT_EQ(original[i], row(i)) << i;
    ASSERT_EQ(copy.size(), 101);
    EXPECT_EQ(copy[99], row(99));
    EXPECT_EQ(copy[100], row(-1));
    EXPECT_FALSE(copy == original);
    // Now the original changes while the copy must hold still. The cut falls on 128, a multiple of
    // 64, so the append is tried at such an edge as well.
    original.truncate(128);
    original.append(row(-2));
    EXPECT_EQ(copy.size(), 101);
    EXPECT_EQ(original[128], row(-2));
    TableRows again = original;
    again.truncate(0);
    EXPECT_TRUE(again.isEmpty());
    // 128 rows kept and one appended; emptying the second copy took none of them.
    EXPECT_EQ(original.size(), 129);
    // Iteration must visit the same rows in the same order as indexing, and the count shows that
    // it neither stops early nor runs on.
    qsizetype seen = 0;
    for (const QStringList &r : copy)
        EXPECT_EQ(r, copy[seen++]);
    EXPECT_EQ(seen, 101);
}

// Which leading entries a changed copy still shares with its original, by block of 64: a change to a
// copy copies its own block only, and leaves the original as it was.
TEST(SharedBlocks, ChangedCopySharesTheBlocksBeforeTheChange)
{
    struct Case {
        const char *name;
        qsizetype size;
        std::function<void(SharedBlocks<int> &)> change;
        // The number of leading entries expected to be shared, not merely equal. A changed block
        // drops out as a whole: replacing entry 127 changes the block of 64 to 127, so only the
        // first 64 stay shared, and truncating to 100 also leaves 64. An append at size 128 begins
        // a new block and leaves all 128 shared.
        qsizetype shared;
    };
    const std::vector<Case> cases = {
        {"unchanged", 130, [](SharedBlocks<int> &) {}, 130},
        {"appended", 130, [](SharedBlocks<int> &c) { c.append(-1); }, 128},
        {"appended at a block's start", 128, [](SharedBlocks<int> &c) { c.append(-1); }, 128},
        {"replaced in the last block", 130, [](SharedBlocks<int> &c) { c.replace(129, -1); }, 128},
        {"replaced in the first block", 130, [](SharedBlocks<int> &c) { c.replace(3, -1); }, 0},
        {"replaced at a block's end", 130, [](SharedBlocks<int> &c) { c.replace(127, -1); }, 64},
        {"truncated inside a block", 130, [](SharedBlocks<int> &c) { c.truncate(100); }, 64},
        {"truncated at a block's end", 130, [](SharedBlocks<int> &c) { c.truncate(64); }, 64},
        {"truncated to nothing", 130, [](SharedBlocks<int> &c) { c.truncate(0); }, 0},
        {"empty", 0, [](SharedBlocks<int> &c) { c.append(1); }, 0},
    };
    for (const Case &c : cases) {
        SharedBlocks<int> original;
        // Each entry equals its index, so a later check can tell an untouched entry from a
        // replaced one without a second list.
        for (int i = 0; i < c.size; ++i)
            original.append(i);
        SharedBlocks<int> copy = original;
        c.change(copy);
        EXPECT_EQ(copy.sharedPrefix(original), c.shared) << c.name;
        // The answer must not depend on which side is asked, even when the two differ in length.
        EXPECT_EQ(original.sharedPrefix(copy), c.shared) << c.name;
        ASSERT_EQ(original.size(), c.size) << c.name;
        for (int i = 0; i < c.size; ++i)
            ASSERT_EQ(original[i], i) << c.name << " at " << i;
        // Only the indexes that both lists have are compared, as a truncated copy is shorter and
        // an appended one longer.
        for (qsizetype i = 0; i < std::min(copy.size(), original.size()); ++i) {
            if (copy[i] != i) {
                // A change may put only its own -1 where an index was; another value would mean
                // that a block was copied wrongly.
                EXPECT_EQ(copy[i], -1) << c.name << " at " << i;
            }
        }
        // The size check is needed beside the shared count: after an append at size 128 all 128
        // original entries are shared, yet the copy has 129 and is not equal.
        EXPECT_EQ(copy == original, c.shared == c.size && copy.size() == c.size) << c.name;
    }
}

// A list's settled items stay in blocks the parse before still holds: the new tree after a chunk shares
// a long open list's items with the tree before it up to the block of the item the parse resumed in
// (the last or the one before, open at the last line's end).
TEST(IncrementalStreamList, OpenListSharesItsSettledItemsWithTheTreeBefore)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += u"- item "_s + QString::number(i) + u" with *some* text\n"_s;
    IncrementalStream stream;
    // A line has at least 26 units, so a chunk of 25 ends at most one line, and the cuts move
    // through the lines from chunk to chunk.
    for (qsizetype at = 0; at < text.size(); at += 25) {
        // Holding this pointer keeps the earlier tree alive across the append, so that its items
        // can be compared with those of the new one.
        const std::shared_ptr<const DocumentNode> before = stream.sharedDocument();
        stream.append(QStringView(text).mid(at, 25));
        const std::shared_ptr<const DocumentNode> after = stream.sharedDocument();
        // Before the first chunk there is no list to compare with.
        if (before->children().empty() || after->children().size() != 1)
            continue;
        // Must come before the casts below, which do not check the kind themselves.
        ASSERT_EQ(after->children()[0]->kind(), NodeKind::List);
        const auto &was = static_cast<const ListNode &>(*before->children()[0]).items();
        const auto &now = static_cast<const ListNode &>(*after->children()[0]).items();
        ASSERT_GE(now.size(), was.size());
        // The last two items may be parsed again, so they are left out, and the rest is rounded
        // down to whole blocks of 64. With 200 items before the chunk, 198 rounds down to 192 that
        // must be shared; with 65 items, 63 rounds down to none.
        EXPECT_GE(now.sharedPrefix(was), std::max<qsizetype>(0, was.size() - 2) / 64 * 64)
            << "after " << at << " units";
    }
}

} // namespace
