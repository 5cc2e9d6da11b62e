// Hostile input: nothing may crash or hang. Each case runs every stage (repair, tokenizer, parser,
// inline tokenizer, the streaming path) and bounds the streaming path's work: the units it repairs and
// parses again over the whole stream, per unit of text, stay within the case's budget, so a chunk that
// goes back to the start of a long block (a quadratic stream) fails the case.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/inline_tokenizer.h"
#include "parser/parser.h"
#include "parser/repair.h"
#include "parser/tokenizer.h"
#include "parser/tree_dump.h"
#include "samples/hostile_text.h"
#include "test_text.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

void inlineAll(const AstNode &node, qsizetype &tokens)
{
    if (node.kind() == NodeKind::Paragraph)
        tokens += InlineTokenizer::tokenize(static_cast<const ParagraphNode &>(node).text()).size();
    if (node.kind() == NodeKind::Heading)
        tokens += InlineTokenizer::tokenize(static_cast<const HeadingNode &>(node).text()).size();
    if (node.kind() == NodeKind::Document || node.kind() == NodeKind::Blockquote ||
        node.kind() == NodeKind::ListItem)
        for (const AstNodePtr &child : static_cast<const ContainerNode &>(node).children())
            inlineAll(*child, tokens);
    if (node.kind() == NodeKind::List)
        for (const auto &item : static_cast<const ListNode &>(node).items())
            inlineAll(*item, tokens);
}

// The completed parse of the whole text at once.
QString parsedAtOnce(const QString &text)
{
    Tokenizer tokenizer;
    Parser parser;
    parser.feed(tokenizer.feed(text));
    parser.feed(tokenizer.complete());
    parser.complete();
    return dumpTree(parser.document());
}

// Units repaired and parsed again by the streaming path, over the text's length. The finished stream's
// tree is the one parse of the whole text.
double runEveryStage(const QString &text, qsizetype chunk)
{
    const QString repaired = repairMarkdown(text);
    Tokenizer tokenizer;
    Parser parser;
    parser.feed(tokenizer.feed(repaired));
    parser.feed(tokenizer.complete());
    parser.complete();
    qsizetype tokens = 0;
    inlineAll(parser.document(), tokens);
    IncrementalStream stream;
    for (qsizetype at = 0; at < text.size(); at += chunk)
        stream.append(QStringView(text).mid(at, chunk));
    const double work = double(stream.totalReparsedLength()) / double(std::max<qsizetype>(1, text.size()));
    stream.finish();
    EXPECT_TRUE(stream.document().closed());
    // Not EXPECT_EQ: a megabyte tree printed on failure says nothing.
    EXPECT_TRUE(dumpTree(stream.document()) == parsedAtOnce(text)) << "the finished tree differs";
    return work;
}

struct HostileCase {
    const char *name;
    QString text;
    qsizetype chunk;
    double budget; // units repaired and parsed again per unit of text
};

QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

QString longTable()
{
    QString out = u"| a | b | c |\n|:--|--:|:-:|\n"_s;
    for (int row = 0; row < 500; ++row)
        out += u"| row "_s + QString::number(row) + u" | **b** `c` | [l](u) ~~s~~ |\n"_s;
    return out;
}

QString fenceLines()
{
    QRandomGenerator random(4);
    QString out;
    for (int line = 0; line < 3000; ++line)
        out += QString(3 + random.bounded(6), random.bounded(4) ? u'`' : u'~') + u'\n';
    return out;
}

// Emphasis markers and backticks: the code spans it opens cross line ends, and a line end inside one
// settles once the run that closes it has arrived.
QString randomMarks()
{
    QRandomGenerator random(6);
    static const QString marks = u"*_`~ ab"_s;
    QString out;
    while (out.size() < 8000)
        out += random.bounded(60) == 0 ? QChar(u'\n') : marks[random.bounded(int(marks.size()))];
    return out;
}

// Units per unit of text that a realistic answer's stream repairs and parses again, with room.
constexpr double kSmallChunkBudget = 12;

class Pathological : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Pathological, FinishesWithinItsWork)
{
    const double work = runEveryStage(GetParam().text, GetParam().chunk);
    EXPECT_LE(work, GetParam().budget);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pathological,
    ::testing::Values(
        HostileCase{"tenThousandBackticks", repeated(u"`"_s, 10000), 1000, 16},
        HostileCase{"megabyteLine", repeated(u"word *a* [b](c) "_s, 65536), 1 << 18, 8},
        HostileCase{"megabyteOfBrackets", repeated(u"["_s, 1 << 20), 1 << 18, 8},
        HostileCase{"megabyteOfLinkStarts", repeated(u"[a](b"_s, 200000), 1 << 18, 8},
        HostileCase{"megabyteOfTagStarts", repeated(u"<a"_s, 500000), 1 << 18, 8},
        HostileCase{"megabyteOfAngles", repeated(u"<"_s, 1 << 20), 1 << 18, 8},
        HostileCase{"megabyteOfAnglesInSmallChunks", repeated(u"<"_s, 1 << 20), 20, 4},
        HostileCase{"listMarkersOnOneLine", repeated(u"- "_s, 100000) + u"x\n"_s, 20, kSmallChunkBudget},
        HostileCase{"quoteMarkersOnOneLine", repeated(u"> "_s, 10000) + u"x\n"_s, 20, kSmallChunkBudget},
        HostileCase{"megabyteLineInSmallChunks", repeated(u"word *a* [b](c) "_s, 65536), 20,
                    kSmallChunkBudget},
        HostileCase{"megabyteLineInOneChunk", repeated(u"word *a* [b](c) "_s, 65536), 1 << 20, 2},
        HostileCase{"megabyteOfLinesInOneChunk",
                    rillmark::samples::HostileText::make(rillmark::samples::HostileKind::nesting, 1 << 20),
                    1 << 20, 2},
        HostileCase{"megabyteOfStars", repeated(u"*"_s, 1 << 20), 1 << 18, 8},
        HostileCase{"spacesBeforeHash", u"# x"_s + repeated(u" "_s, 1 << 20) + u"y"_s, 1 << 18, 10},
        HostileCase{"blankLines", repeated(u"\n"_s, 1 << 20) + u"- >5"_s, 1 << 18, 4},
        HostileCase{"deepQuotes", repeated(u">  "_s, 200000) + u"x\n"_s, 1 << 18, 8},
        HostileCase{"nestedQuoteLines", repeated(u"> > > > > a\n"_s, 20000), 4096, 4},
        HostileCase{"deepLists", repeated(u"  "_s, 1) + repeated(u"- "_s, 100000) + u"x\n"_s, 1 << 16, 8},
        HostileCase{"manyListLines", repeated(u"- a\n  - b\n    1. c\n"_s, 20000), 4096, 4},
        HostileCase{"unbalancedEverything", repeated(u"**_~~`$$[<(![*"_s, 50000), 1 << 16, 18},
        HostileCase{"mixedTicks", repeated(u"`` ` ``` "_s, 50000), 1 << 16, 12},
        HostileCase{"pipes", repeated(u"|"_s, 1 << 20), 1 << 18, 8},
        HostileCase{"tableRows", u"|a|b|\n|-|-|\n"_s + repeated(u"|1|2|\n"_s, 50000), 4096, 4},
        HostileCase{"longTable", longTable(), 20, 6},
        HostileCase{"longList", repeated(u"- item with *some* `code` text\n  - nested [l](u)\n"_s, 400), 20,
                    6},
        HostileCase{"longCodeBlock", u"```js\n"_s + repeated(u"  f(`x`, *p, a_b, <b>);\n"_s, 800), 20, 6},
        HostileCase{"longQuote", repeated(u"> a line of the quote with *em* and `c`\n"_s, 500), 20, 8},
        HostileCase{"fenceLinesOfManyLengths", fenceLines(), 20, 40},
        HostileCase{"tableOfManyPipes", u"|a|b|c|\n|-|-|-|\n"_s + repeated(u"|x||xx|||\\||\n"_s, 1500), 20,
                    4},
        HostileCase{"randomEmphasisAndBackticks", randomMarks(), 20, 12},
        HostileCase{"openFence", u"```\n"_s + repeated(u"code line\n"_s, 100000), 1 << 16, 4}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// Text that models do write, streamed in the small chunks an answer arrives in: the work per unit
// stays that of a realistic answer whatever the kind.
struct SmallChunkCase {
    rillmark::samples::HostileKind kind;
    qsizetype chunk;
    qsizetype size = 48 * 1024;
    bool perLine = false; // the budget grows by the longest line over the chunk
};

class PathologicalSmallChunks : public ::testing::TestWithParam<SmallChunkCase> {};

qsizetype longestLine(const QString &text)
{
    qsizetype longest = 0;
    for (QStringView line : QStringView(text).split(u'\n'))
        longest = std::max(longest, line.size());
    return longest;
}

TEST_P(PathologicalSmallChunks, FinishesWithinItsWork)
{
    const QString text = rillmark::samples::HostileText::make(GetParam().kind, GetParam().size);
    const double work = runEveryStage(text, GetParam().chunk);
    // Kinds of long lines read their open line again on a chunk that the repair reacts to: that is
    // bounded by the line, not by the text before it.
    const double budget = GetParam().perLine
                              ? kSmallChunkBudget + double(longestLine(text)) / double(GetParam().chunk)
                              : kSmallChunkBudget;
    EXPECT_LE(work, budget);
}

std::vector<SmallChunkCase> smallChunkCases()
{
    using rillmark::samples::HostileKind;
    std::vector<SmallChunkCase> out;
    // Kinds of short lines, where a line read again per chunk stays short, and one long line, which
    // grows in place.
    for (auto kind : {HostileKind::angles, HostileKind::longLine, HostileKind::backticks,
                      HostileKind::emphasisRuns, HostileKind::nesting, HostileKind::fenceLines})
        for (qsizetype chunk : {20, 64})
            out.push_back({kind, chunk});
    for (auto kind : {HostileKind::tableRows, HostileKind::brackets})
        for (qsizetype chunk : {20, 64})
            out.push_back({kind, chunk, 48 * 1024, true});
    // A hundred thousand chunks of one unit each.
    for (auto kind : {HostileKind::longLine, HostileKind::angles, HostileKind::nesting})
        out.push_back({kind, 1, 100000, true});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PathologicalSmallChunks, ::testing::ValuesIn(smallChunkCases()),
                         [](const auto &caseInfo) {
                             return std::string(rillmark::samples::HostileText::name(caseInfo.param.kind)) +
                                    "_chunk" + std::to_string(caseInfo.param.chunk);
                         });

TEST(Pathological, RandomBytesWithRandomChunks)
{
    QRandomGenerator random(99);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(random.bounded(2000), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        runEveryStage(QString::fromUtf8(bytes), 1 + random.bounded(64));
    }
}

} // namespace
