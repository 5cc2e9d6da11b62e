// The incremental path must give the full-rebuild path's tree after every chunk, for every prefix of a
// corpus and any chunking; and the same completed tree at the end.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/tree_dump.h"
#include "samples/hostile_text.h"
#include "samples/sample_text.h"
#include "test_text.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

QString corpus(const QString &name)
{
    QFile f(QStringLiteral(RILLMARK_CORPUS_DIR) + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Feeds `text` in chunks of the sizes `nextSize` gives and compares the trees after each chunk.
::testing::AssertionResult sameTreesInChunks(const QString &text, const std::function<qsizetype()> &nextSize)
{
    FullRebuildStream full;
    IncrementalStream incremental;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype size = nextSize();
        const QStringView chunk = QStringView(text).mid(at, size);
        full.append(chunk);
        incremental.append(chunk);
        at += chunk.size();
        const QString expected = dumpTree(full.document());
        const QString actual = dumpTree(incremental.document());
        if (expected != actual)
            return ::testing::AssertionFailure()
                   << "after " << at << " units of «" << text.left(at).toStdString() << "»\nfull:\n"
                   << expected.toStdString() << "incremental:\n"
                   << actual.toStdString();
    }
    full.finish();
    incremental.finish();
    const QString expected = dumpTree(full.document());
    const QString actual = dumpTree(incremental.document());
    if (expected != actual)
        return ::testing::AssertionFailure()
               << "completed trees of «" << text.toStdString() << "» differ\nfull:\n"
               << expected.toStdString() << "incremental:\n"
               << actual.toStdString();
    return ::testing::AssertionSuccess();
}

// Feeds `text` in random chunks of 1..maxChunk units and compares the trees after each chunk.
::testing::AssertionResult sameTreesWhileStreaming(const QString &text, QRandomGenerator &random,
                                                   int maxChunk)
{
    return sameTreesInChunks(text, [&] { return 1 + qsizetype(random.bounded(maxChunk)); });
}

class CorpusPrefixes : public ::testing::TestWithParam<const char *> {};

TEST_P(CorpusPrefixes, IncrementalEqualsFullRebuildForRandomPrefixes)
{
    const QString text = corpus(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(text.isEmpty());
    QRandomGenerator random(20261215);
    for (int round = 0; round < 12; ++round) {
        const qsizetype length = round == 0 ? text.size() : 1 + random.bounded(int(text.size()));
        const qsizetype start = round % 3 == 2 ? random.bounded(int(text.size() - length + 1)) : 0;
        ASSERT_TRUE(sameTreesWhileStreaming(text.mid(start, length), random, round % 2 ? 80 : 20))
            << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPrefixes, ::testing::Values("realistic.md", "hostile.md"));

// Random text drawn from the pieces of syntax that the repair and the parser react to.
QString randomMarkdown(QRandomGenerator &random, int length)
{
    static const QStringList pieces = {
        u"*"_s,    u"**"_s,     u"***"_s,         u"_"_s,     u"__"_s,  u"~"_s,  u"~~"_s,   u"`"_s,
        u"``"_s,   u"```"_s,    u"$"_s,           u"$$"_s,    u"["_s,   u"]"_s,  u"]("_s,   u"("_s,
        u")"_s,    u"!["_s,     u"<"_s,           u"<b"_s,    u">"_s,   u"> "_s, u"- "_s,   u"1. "_s,
        u"- >5"_s, u"|"_s,      u"|---|"_s,       u"# "_s,    u"---"_s, u"-"_s,  u"="_s,    u"\\"_s,
        u"\n"_s,   u"\n"_s,     u"\n\n"_s,        u" "_s,     u"  "_s,  u"a"_s,  u"word"_s, u"x~y"_s,
        u"😀"_s,    u"\u00a0"_s, u"http://a.io"_s, u"[t](u)"_s};
    QString out;
    while (out.size() < length)
        out += pieces[random.bounded(int(pieces.size()))];
    return out;
}

TEST(RandomMarkdown, IncrementalEqualsFullRebuild)
{
    QRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        const QString text = randomMarkdown(random, 20 + random.bounded(300));
        ASSERT_TRUE(sameTreesWhileStreaming(text, random, 1 + random.bounded(30))) << "round " << round;
    }
}

// Emphasis markers and backtick runs of every length over many short lines: code spans that cross line
// ends, closed lines later or never, and runs cut by a chunk's end that grow into another length.
TEST(RandomBackticks, IncrementalEqualsFullRebuild)
{
    static const QStringList pieces = {u"`"_s, u"`"_s, u"``"_s, u"```"_s, u"*"_s,  u"**"_s, u"_"_s, u"~~"_s,
                                       u"$"_s, u" "_s, u"a"_s,  u"\n"_s,  u"\n"_s, u"<b"_s, u"["_s, u"]"_s};
    QRandomGenerator random(13);
    for (int round = 0; round < 300; ++round) {
        QString text;
        for (int n = 10 + random.bounded(200); n > 0; --n)
            text += pieces[random.bounded(int(pieces.size()))];
        ASSERT_TRUE(sameTreesWhileStreaming(text, random, 1 + random.bounded(12))) << "round " << round;
    }
}

// The trees of `text` fed in `chunks` (their lengths), compared with the full rebuild after each chunk
// and once finished.
::testing::AssertionResult sameTreesForChunks(const QString &text, const std::vector<qsizetype> &chunks)
{
    FullRebuildStream full;
    IncrementalStream incremental;
    qsizetype at = 0;
    for (const qsizetype size : chunks) {
        const QStringView chunk = QStringView(text).mid(at, size);
        full.append(chunk);
        incremental.append(chunk);
        at += chunk.size();
        if (dumpTree(full.document()) != dumpTree(incremental.document()))
            return ::testing::AssertionFailure()
                   << "after " << at << " units of «" << text.toStdString() << "»\nfull:\n"
                   << dumpTree(full.document()).toStdString() << "incremental:\n"
                   << dumpTree(incremental.document()).toStdString();
    }
    full.finish();
    incremental.finish();
    if (dumpTree(full.document()) != dumpTree(incremental.document()))
        return ::testing::AssertionFailure() << "completed trees of «" << text.toStdString() << "» differ";
    return ::testing::AssertionSuccess();
}

// Runs of one and two backticks left open over lines of emphasis markers and tildes between words,
// closed lines later, by a run that grows, or never: each text cut in two at every place, and fed unit
// by unit.
TEST(OpenRunsSplitEverywhere, IncrementalEqualsFullRebuild)
{
    static const QStringList pieces = {u"`"_s,  u"``"_s, u"```"_s, u"*"_s,  u"**"_s, u"_"_s,
                                       u"__"_s, u"~~"_s, u"a"_s,   u"ab"_s, u" "_s,  u"a~b"_s,
                                       u"\n"_s, u"\n"_s, u"$"_s,   u"- "_s};
    QRandomGenerator random(29);
    for (int round = 0; round < 60; ++round) {
        QString text;
        for (int n = 20 + random.bounded(60); n > 0; --n)
            text += pieces[random.bounded(int(pieces.size()))];
        for (qsizetype cut = 1; cut < text.size(); ++cut)
            ASSERT_TRUE(sameTreesForChunks(text, {cut, text.size() - cut}))
                << "round " << round << ", cut " << cut;
        ASSERT_TRUE(sameTreesForChunks(text, std::vector<qsizetype>(size_t(text.size()), 1)))
            << "round " << round;
    }
}

// A code span that crosses a line end and closes only after a tag start on the open last line: the
// repair cuts the tag, and with it the closing run that the summary of the settled lines had read.
TEST(SpanClosedInACutTag, IncrementalEqualsFullRebuild)
{
    static const QStringList texts = {
        u"```\n```a` `~``\n``_\n]<b`</"_s, u"x `y\n_z <b` c"_s,      u"a ``b\n*c <i`` d"_s,
        u"- `a\n__b <a href=`x"_s,         u"> `a\n> ~~b <p` q\n"_s, u"`a\n_b\n<b` c"_s,
    };
    for (const QString &text : texts) {
        for (qsizetype cut = 1; cut < text.size(); ++cut)
            ASSERT_TRUE(sameTreesForChunks(text, {cut, text.size() - cut})) << "cut " << cut;
        ASSERT_TRUE(sameTreesForChunks(text, std::vector<qsizetype>(size_t(text.size()), 1)));
    }
}

// Lines that open, continue and end blocks (tables, lists, fences, quotes) with random inline text:
// long blocks cut at random places, the fast path's cases.
QString randomLines(QRandomGenerator &random, int lines)
{
    static const QStringList starts = {u""_s,     u"> "_s,   u">"_s,      u"> > "_s, u"- "_s,  u"  - "_s,
                                       u"1. "_s,  u"2) "_s,  u"- [ ] "_s, u"| "_s,   u"|"_s,   u"```"_s,
                                       u"````"_s, u"~~~"_s,  u"# "_s,     u"    "_s, u"---"_s, u"|-|-|"_s,
                                       u"> - "_s, u"> | "_s, u"* "_s};
    static const QStringList pieces = {u"a"_s,  u" word"_s, u" | "_s, u"|"_s,  u"*"_s,   u"**"_s,  u"_"_s,
                                       u"__"_s, u"`"_s,     u"``"_s,  u"~~"_s, u"~"_s,   u"["_s,   u"]("_s,
                                       u")"_s,  u"<b"_s,    u">"_s,   u"$"_s,  u"\\|"_s, u"x~y"_s, u"😀"_s};
    QString out;
    for (int line = 0; line < lines; ++line) {
        if (random.bounded(12) == 0) {
            out += u'\n';
            continue;
        }
        out += starts[random.bounded(int(starts.size()))];
        for (int n = random.bounded(6); n > 0; --n)
            out += pieces[random.bounded(int(pieces.size()))];
        out += u'\n';
    }
    return out;
}

TEST(RandomLines, IncrementalEqualsFullRebuild)
{
    QRandomGenerator random(11);
    for (int round = 0; round < 400; ++round) {
        const QString text = randomLines(random, 2 + random.bounded(40));
        ASSERT_TRUE(sameTreesWhileStreaming(text, random, 1 + random.bounded(30))) << "round " << round;
    }
}

// One block that grows for the whole text, its lines varied the way answers vary them; a stray line
// now and then (a row without pipes, a lazy line, a fence of another length) re-opens or ends it.
class LongBlocks : public ::testing::TestWithParam<const char *> {};

QString longBlock(const QString &kind, QRandomGenerator &random, int lines)
{
    static const QStringList inlines = {u"text"_s,    u" *em*"_s, u" **b**"_s, u" `c`"_s, u" ~~s~~"_s,
                                        u" [l](u)"_s, u" <b>"_s,  u" x~y"_s,   u" *"_s,   u" `"_s,
                                        u" ["_s,      u" _"_s,    u" |"_s,     u"\\|"_s};
    const auto inlineText = [&] {
        QString t;
        for (int n = 1 + random.bounded(4); n > 0; --n)
            t += inlines[random.bounded(int(inlines.size()))];
        return t;
    };
    QString out;
    if (kind == u"table")
        out = u"| a | b | c |\n|:--|--:|:-:|\n"_s;
    if (kind == u"code")
        out = u"```js\n"_s;
    for (int line = 0; line < lines; ++line) {
        const bool stray = random.bounded(25) == 0;
        if (kind == u"table")
            out += stray ? inlineText() : u"| "_s + inlineText() + u" | "_s + inlineText() + u" |"_s;
        else if (kind == u"list")
            out += stray ? inlineText() : (random.bounded(4) == 0 ? u"  - "_s : u"- "_s) + inlineText();
        else if (kind == u"code")
            out += stray ? QString(3 + random.bounded(3), u'`') : u"  let x = "_s + inlineText();
        else
            out += stray ? inlineText() : u"> "_s + inlineText();
        out += random.bounded(40) == 0 ? u"\n\n"_s : u"\n"_s;
    }
    return out;
}

TEST_P(LongBlocks, IncrementalEqualsFullRebuild)
{
    QRandomGenerator random(5);
    for (int round = 0; round < 40; ++round) {
        const QString text = longBlock(QString::fromLatin1(GetParam()), random, 10 + random.bounded(60));
        ASSERT_TRUE(sameTreesWhileStreaming(text, random, 1 + random.bounded(40))) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongBlocks, ::testing::Values("table", "list", "code", "quote"));

// The benchmark's long blocks and adversarial texts (one table, list, code block or quote growing for
// the whole text; random emphasis markers and backticks, fence lines of many lengths, a table of many
// pipes), streamed in random chunk sizes: at points along the way the tree equals one full parse of the
// text so far, and the completed tree the full parse of the whole text.
QString growingBlock(const QString &kind, qsizetype size)
{
    const auto sample = samples::SampleText::named(kind);
    return sample ? samples::SampleText::make(*sample, size) : QString();
}

class GrowingBlocks : public ::testing::TestWithParam<const char *> {};

TEST_P(GrowingBlocks, StreamEqualsOneFullParse)
{
    const QString text = growingBlock(QString::fromLatin1(GetParam()), 24 * 1024);
    ASSERT_EQ(text.size(), 24 * 1024);
    QRandomGenerator random(17);
    for (int maxChunk : {7, 64}) {
        IncrementalStream stream;
        qsizetype nextCheck = 0;
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype size = 1 + random.bounded(maxChunk);
            stream.append(QStringView(text).mid(at, size));
            at = std::min(text.size(), at + size);
            if (at < nextCheck && at < text.size())
                continue;
            nextCheck = at + 1000 + random.bounded(1000);
            FullRebuildStream full;
            full.append(QStringView(text).left(at));
            ASSERT_EQ(dumpTree(stream.document()).toStdString(), dumpTree(full.document()).toStdString())
                << "after " << at << " units in chunks of up to " << maxChunk;
        }
        stream.finish();
        FullRebuildStream full;
        full.append(text);
        full.finish();
        ASSERT_EQ(dumpTree(stream.document()).toStdString(), dumpTree(full.document()).toStdString())
            << "completed, chunks of up to " << maxChunk;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GrowingBlocks,
                         ::testing::Values("table", "list", "code", "quote", "emphasis", "fences", "pipes"));

// Lines that grow unit by unit into something else ("-" into an item, "1." into a numbered one, "--"
// into a rule, "|" into a row, "<" into a tag start), plain prose in every kind of block, and the
// repair's closers after it.
QString linesThatChangeKind(QRandomGenerator &random, int lines)
{
    static const QStringList starts = {u""_s,     u"- "_s,     u"1. "_s,   u"> "_s,    u"> - "_s, u"  "_s,
                                       u"    "_s, u"-"_s,      u"1"_s,     u"1."_s,    u"--"_s,   u"#"_s,
                                       u"##"_s,   u"|"_s,      u"| a |"_s, u"- [ ]"_s, u"~~"_s,   u"**"_s,
                                       u"```"_s,  u"\u00a0"_s, u"*"_s,     u"="_s,     u"+"_s,    u"_"_s,
                                       u"a"_s,    u"word "_s,  u"<"_s,     u"<<"_s,    u"< "_s};
    static const QStringList words = {u"word"_s, u"the"_s,    u"a.b"_s,
                                      u"x=1"_s,  u"-"_s,      u" "_s,
                                      u"  "_s,   u"|"_s,      u"https://a.io/p?q=1"_s,
                                      u"+"_s,    u"!"_s,      u"("_s,
                                      u"1."_s,   u"--"_s,     u"**"_s,
                                      u"`a`"_s,  u"~"_s,      u"<b"_s,
                                      u"[t"_s,   u"\u00e9"_s, u"="_s,
                                      u"a-"_s,   u"<"_s,      u"<<"_s,
                                      u"/"_s};
    QString out;
    for (int line = 0; line < lines; ++line) {
        out += starts[random.bounded(int(starts.size()))];
        for (int n = int(random.bounded(30)); n > 0; --n)
            out += words[random.bounded(int(words.size()))];
        out += random.bounded(6) == 0 ? u"\n\n"_s : u"\n"_s;
    }
    return out;
}

// Long lines that begin with a word, of markers, brackets, links and images among the words, with the
// line-start shapes (an item's marker, a rule, a setext underline, a comparison) in their middle, and now
// and then a unit after which the line is repaired from its start again (a backtick, a tilde, a tag, a
// line break).
QString longProseLines(QRandomGenerator &random, int lines)
{
    static const QStringList words = {u"word"_s, u"the"_s,    u" "_s,   u" "_s,
                                      u" "_s,    u"\u00e9"_s, u"x_y"_s, u"a*b"_s};
    static const QStringList marks = {
        u"*"_s,     u"**"_s,  u"***"_s, u"_"_s,       u"__"_s,    u"*a*"_s,    u"["_s,       u"]"_s,
        u"]("_s,    u"("_s,   u")"_s,   u"!["_s,      u"!"_s,     u"[b](c)"_s, u"![i](u)"_s, u"- "_s,
        u"* * *"_s, u"1. "_s, u"-"_s,   u"="_s,       u"=="_s,    u"+"_s,      u"|"_s,       u"- >5"_s,
        u"___"_s,   u"[a]"_s, u"a]("_s, u"*\u00a0"_s, u"- **b"_s, u"_a"_s};
    static const QStringList rare = {u"`"_s, u"~"_s, u"<b"_s, u"\n"_s, u"$"_s, u">"_s};
    QString out;
    for (int line = 0; line < lines; ++line) {
        out += u"word "_s;
        const qsizetype length = 300 + random.bounded(1200);
        const qsizetype lineStart = out.size();
        while (out.size() - lineStart < length) {
            const int draw = int(random.bounded(400));
            out += draw == 0   ? rare[random.bounded(int(rare.size()))]
                   : draw < 40 ? marks[random.bounded(int(marks.size()))]
                               : words[random.bounded(int(words.size()))];
        }
        out += u"\n"_s;
    }
    return out;
}

// Long lines of one marker: dashes (a rule) or quote markers with spaces, after lines that leave
// emphasis, a list, a quote or a table open, some ending in a unit that makes them something else.
QString markerLines(QRandomGenerator &random, int lines)
{
    static const QStringList before = {u""_s,         u"a paragraph\n"_s, u"**open bold\n"_s,
                                       u"- item\n"_s, u"> quote\n"_s,     u"|a|b|\n|-|-|\n"_s,
                                       u"_a\n\n"_s,   u"text\n\n"_s};
    static const QStringList dashes = {u"- "_s, u"-"_s, u"--"_s, u" "_s, u"  "_s};
    static const QStringList quotes = {u"> "_s, u">"_s, u">>"_s, u" "_s, u"  "_s};
    static const QStringList ends = {u""_s,    u""_s,   u"x"_s,  u"*"_s, u" 5"_s,
                                     u"- x"_s, u"**"_s, u"<b"_s, u"|"_s};
    QString out;
    for (int line = 0; line < lines; ++line) {
        out += before[random.bounded(int(before.size()))];
        out += QString(int(random.bounded(5)), u' ');
        const QStringList &units = random.bounded(2) ? dashes : quotes;
        for (int n = 1 + int(random.bounded(300)); n > 0; --n)
            out += units[random.bounded(int(units.size()))];
        out += ends[random.bounded(int(ends.size()))] + u"\n"_s;
    }
    return out;
}

// Short lines that begin with a word or with units a word may follow ("**", "`", "#", "1", a task box),
// in paragraphs, items and quotes, growing by every unit the repair reacts to (emphasis, code spans,
// links, images, tags, comparisons, pipes, dollars, escapes, tabs), and ending in line breaks with and
// without a carriage return before them or in a blank line.
QString wordLinesWithMarkers(QRandomGenerator &random, int lines)
{
    static const QStringList starts = {u""_s, u""_s, u"- "_s, u"1. "_s, u"> "_s, u"  "_s, u"- [ ] "_s};
    static const QStringList leads = {u"word"_s, u"word"_s, u"**"_s,  u"*"_s,  u"`a` "_s,  u"`"_s,
                                      u"#"_s,    u"##"_s,   u"1"_s,   u"12"_s, u"-"_s,     u"_"_s,
                                      u"~~"_s,   u"[x]"_s,  u"[ ]"_s, u"!"_s,  u"\u00e9"_s};
    static const QStringList units = {
        u"word "_s, u"the "_s, u"x"_s,    u" "_s, u"*"_s,      u"**"_s, u"***"_s, u"_"_s,       u"__"_s,
        u"`"_s,     u"``"_s,   u"`a` "_s, u"["_s, u"]"_s,      u"]("_s, u")"_s,   u"[a](b) "_s, u"!["_s,
        u"<b"_s,    u"a<b "_s, u"</"_s,   u">"_s, u"|"_s,      u"$"_s,  u"$$"_s,  u"\\"_s,      u"~"_s,
        u"~~"_s,    u"\t"_s,   u"-"_s,    u"="_s, u"\u00e9"_s, u"\r"_s, u"."_s,   u") "_s};
    static const QStringList ends = {u"\n"_s, u"\n"_s, u"\n"_s, u"\r\n"_s, u"\n\n"_s};
    QString out;
    for (int line = 0; line < lines; ++line) {
        out += starts[random.bounded(int(starts.size()))] + leads[random.bounded(int(leads.size()))];
        for (int n = int(random.bounded(24)); n > 0; --n)
            out += units[random.bounded(int(units.size()))];
        out += ends[random.bounded(int(ends.size()))];
    }
    return out;
}

// Fenced code in the document, an item and a quote, with lines that begin with white space, with the
// fence's unit or another, that grow by every unit the repair reacts to (a closing run among them), and
// now and then the closing fence, whole or growing into one unit by unit.
QString codeLinesInFences(QRandomGenerator &random, int blocks)
{
    static const QStringList openings = {u"```"_s,   u"````"_s,    u"~~~"_s,   u"```python"_s,
                                         u"  ```"_s, u"- ```js"_s, u"> ```"_s, u"**open\n```"_s};
    static const QStringList starts = {u""_s,  u""_s,    u"  "_s,   u"    "_s, u"`"_s, u"``"_s,     u"```"_s,
                                       u"~"_s, u"~~~"_s, u" ```"_s, u"\t"_s,   u"x"_s, u"\u00a0"_s, u"def"_s};
    static const QStringList units = {u"x"_s,  u" "_s,  u"word "_s,  u"`"_s,  u"``"_s,  u"~"_s, u"*"_s,
                                      u"_"_s,  u"**"_s, u"[a](b)"_s, u"[a"_s, u"<b"_s,  u"|"_s, u"$"_s,
                                      u"$$"_s, u"\\"_s, u"\r"_s,     u"("_s,  u" = "_s, u"-"_s, u"\u00e9"_s};
    QString out;
    for (int block = 0; block < blocks; ++block) {
        const QString &opening = openings[random.bounded(int(openings.size()))];
        out += opening + u"\n"_s;
        const QChar fence = opening.contains(u'~') ? u'~' : u'`';
        for (int line = int(random.bounded(8)); line > 0; --line) {
            out += starts[random.bounded(int(starts.size()))];
            for (int n = int(random.bounded(20)); n > 0; --n)
                out += units[random.bounded(int(units.size()))];
            out += u"\n"_s;
        }
        if (random.bounded(4) > 0)
            out += QString(3 + int(random.bounded(2)), fence) + u"\n"_s;
        out += random.bounded(2) ? u"text after\n\n"_s : u"\n"_s;
    }
    return out;
}

// The open line is tokenized and parsed again from where it starts while chunks only grow it: for the
// kinds of text that models write and for lines that turn into another block as they grow, streamed
// unit by unit, in chunks of 20 and 64 and of random sizes, the tree equals the full rebuild's.
struct ChunkingCase {
    const char *name;
    int fixed; // 0: random sizes of 1 to 80 units
};

class OpenLineChunkings : public ::testing::TestWithParam<ChunkingCase> {};

TEST_P(OpenLineChunkings, IncrementalEqualsFullRebuild)
{
    QRandomGenerator random(29);
    const auto nextSize = [&] {
        return qsizetype(GetParam().fixed > 0 ? GetParam().fixed : 1 + random.bounded(80));
    };
    for (const samples::HostileKind kind : samples::HostileText::kinds) {
        const QString text = samples::HostileText::make(kind, 3 * 1024, 7 + quint32(GetParam().fixed));
        EXPECT_TRUE(sameTreesInChunks(text, nextSize)) << samples::HostileText::name(kind);
    }
    for (int round = 0; round < 60; ++round)
        ASSERT_TRUE(sameTreesInChunks(linesThatChangeKind(random, 20), nextSize)) << "round " << round;
    for (int round = 0; round < 16; ++round)
        ASSERT_TRUE(sameTreesInChunks(longProseLines(random, 3), nextSize)) << "long lines, round " << round;
    for (int round = 0; round < 16; ++round)
        ASSERT_TRUE(sameTreesInChunks(markerLines(random, 6), nextSize)) << "marker lines, round " << round;
    for (int round = 0; round < 40; ++round)
        ASSERT_TRUE(sameTreesInChunks(wordLinesWithMarkers(random, 16), nextSize))
            << "word lines, round " << round;
    for (int round = 0; round < 40; ++round)
        ASSERT_TRUE(sameTreesInChunks(codeLinesInFences(random, 6), nextSize))
            << "code lines, round " << round;
}

INSTANTIATE_TEST_SUITE_P(Sizes, OpenLineChunkings,
                         ::testing::Values(ChunkingCase{"units", 1}, ChunkingCase{"twenty", 20},
                                           ChunkingCase{"sixtyfour", 64}, ChunkingCase{"random", 0}),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// A reader that holds the tree of one chunk (as the view does) sees it unchanged after the next chunk,
// while the open line grows and the stream's own tree follows the full rebuild's.
TEST(IncrementalStream, AHeldTreeStaysAsItWasWhileTheOpenLineGrows)
{
    QRandomGenerator random(31);
    const QString texts[] = {samples::HostileText::make(samples::HostileKind::longLine, 4096),
                             linesThatChangeKind(random, 40)};
    for (const QString &text : texts) {
        IncrementalStream stream;
        FullRebuildStream full;
        std::shared_ptr<const DocumentNode> held;
        QString heldDump;
        for (qsizetype at = 0; at < text.size(); at += 20) {
            const QStringView chunk = QStringView(text).mid(at, 20);
            stream.append(chunk);
            full.append(chunk);
            if (held) {
                ASSERT_EQ(dumpTree(*held).toStdString(), heldDump.toStdString()) << "after " << at + 20;
            }
            ASSERT_EQ(dumpTree(stream.document()).toStdString(), dumpTree(full.document()).toStdString())
                << "after " << at + 20;
            held = stream.sharedDocument();
            heldDump = dumpTree(*held);
        }
    }
}

// A paragraph closed by an open line that looks like a fence goes on when the line turns out to be text:
// a reader holding the closed paragraph (as a view holds its blocks, without the document) still sees
// it closed and as it was, and one holding nothing sees the same tree as the full rebuild.
TEST(IncrementalStream, AHeldClosedParagraphStaysAsItWasWhenItsLineGoesOn)
{
    struct Case {
        QString before, after;
    };
    const Case cases[] = {
        {u"Some words\nmore words\n```"_s, u"a` b\nend"_s},
        {u"- item words\n  ```"_s, u"x` y"_s},
        {u"> quoted words\n> ```"_s, u"`y` z\n> more"_s},
        {u"one\n\ntwo words\n````"_s, u" a`b` c"_s},
    };
    for (const Case &c : cases) {
        for (const bool holding : {true, false}) {
            IncrementalStream stream;
            FullRebuildStream full;
            stream.append(c.before);
            full.append(c.before);
            std::vector<std::pair<AstNodePtr, QString>> held;
            std::function<void(const AstNodePtr &)> collect = [&](const AstNodePtr &node) {
                if (node->kind() == NodeKind::Paragraph && node->closed())
                    held.emplace_back(node, static_cast<const ParagraphNode &>(*node).text());
                if (const auto *container = dynamic_cast<const ContainerNode *>(node.get()))
                    for (const AstNodePtr &child : container->children())
                        collect(child);
                if (const auto *list = dynamic_cast<const ListNode *>(node.get()))
                    for (qsizetype i = 0; i < list->items().size(); ++i)
                        collect(list->items()[i]);
            };
            for (const AstNodePtr &child : stream.document().children())
                collect(child);
            ASSERT_FALSE(held.empty()) << c.before.toStdString();
            if (!holding)
                held.clear();
            for (qsizetype at = 0; at < c.after.size(); ++at) {
                const QStringView unit = QStringView(c.after).mid(at, 1);
                stream.append(unit);
                full.append(unit);
                for (const auto &[node, text] : held) {
                    ASSERT_TRUE(node->closed()) << c.before.toStdString() << " + " << at + 1;
                    ASSERT_EQ(static_cast<const ParagraphNode &>(*node).text().toStdString(),
                              text.toStdString());
                }
                ASSERT_EQ(dumpTree(stream.document()).toStdString(), dumpTree(full.document()).toStdString())
                    << c.before.toStdString() << " + " << at + 1;
            }
        }
    }
}

// A bracket that nothing closes only appends a link ending: the lines after it settle, so a chunk reads
// its own line again and not everything since the bracket, and the tree is still the full rebuild's.
TEST(IncrementalStream, LinesAfterAnUnclosedBracketSettle)
{
    for (const QString &opening : {u"See [the note\n"_s, u"- a [b](c) and [d\n"_s, u"> quoted [x\n\n"_s}) {
        const QString text = opening + u"a plain line of text\n"_s.repeated(200) + u"and ] at last\n"_s;
        IncrementalStream stream;
        FullRebuildStream full;
        qsizetype longest = 0;
        for (qsizetype at = 0; at < text.size(); at += 20) {
            const QStringView chunk = QStringView(text).mid(at, 20);
            stream.append(chunk);
            full.append(chunk);
            if (at > 200)
                longest = std::max(longest, stream.lastReparsedLength());
        }
        EXPECT_LE(longest, 64) << opening.toStdString();
        EXPECT_EQ(dumpTree(stream.document()).toStdString(), dumpTree(full.document()).toStdString());
    }
}

TEST(FuzzSeeds, IncrementalEqualsFullRebuild)
{
    const QDir dir(QStringLiteral(RILLMARK_FUZZ_CORPUS_DIR));
    const QStringList seeds = dir.entryList(QDir::Files);
    ASSERT_FALSE(seeds.isEmpty());
    QRandomGenerator random(3);
    for (const QString &seed : seeds) {
        QFile f(dir.filePath(seed));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text =
            QString::fromUtf8(f.readAll().mid(1)); // the first byte seeds the fuzzer's chunking
        // A long seed compares its trees at every chunk: one-character chunks would make that
        // quadratic, and longer ones still cut it everywhere a short seed does.
        const QList<int> chunks = text.size() > 2048 ? QList<int>{40, 256} : QList<int>{1, 5, 40};
        for (int maxChunk : chunks)
            EXPECT_TRUE(sameTreesWhileStreaming(text, random, maxChunk)) << seed.toStdString();
    }
}

TEST(IncrementalStream, KeepsTheSameNodesForSettledBlocks)
{
    IncrementalStream stream;
    stream.append(u"# Title\n\nFirst paragraph.\n\n- item"_s);
    const AstNode *heading = stream.document().children()[0].get();
    const AstNode *paragraph = stream.document().children()[1].get();
    stream.append(u" one\n- item two **bold"_s);
    ASSERT_EQ(stream.document().children().size(), 3u);
    EXPECT_EQ(stream.document().children()[0].get(), heading);
    EXPECT_EQ(stream.document().children()[1].get(), paragraph);
    EXPECT_EQ(stream.document().children()[2]->id(), 3);
}

void collectClosed(const AstNodePtr &node, std::map<int, const AstNode *> &closed)
{
    if (node->closed())
        closed[node->id()] = node.get();
    if (node->kind() == NodeKind::List) {
        for (const auto &item : static_cast<const ListNode &>(*node).items())
            collectClosed(item, closed);
    } else if (node->kind() == NodeKind::Blockquote || node->kind() == NodeKind::ListItem) {
        for (const AstNodePtr &child : static_cast<const ContainerNode &>(*node).children())
            collectClosed(child, closed);
    }
}

// Inside a growing block, what is closed keeps its object from chunk to chunk: list items (with their
// paragraphs), a quote's paragraphs, and the blocks before.
TEST_P(LongBlocks, ClosedNodesKeepTheirObjects)
{
    QRandomGenerator random(9);
    for (int round = 0; round < 10; ++round) {
        const QString text = longBlock(QString::fromLatin1(GetParam()), random, 40);
        IncrementalStream stream;
        std::map<int, const AstNode *> seen;
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype size = 1 + random.bounded(30);
            stream.append(QStringView(text).mid(at, size));
            at += size;
            std::map<int, const AstNode *> closed;
            for (const AstNodePtr &child : stream.document().children())
                collectClosed(child, closed);
            for (const auto &[id, node] : closed) {
                const auto before = seen.find(id);
                if (before != seen.end()) {
                    ASSERT_EQ(before->second, node) << "node " << id << " after " << at << " units of «"
                                                    << text.left(at).toStdString() << "»\n"
                                                    << dumpTree(stream.document()).toStdString();
                }
            }
            seen = std::move(closed);
        }
    }
}

// The completed parse reads the text unrepaired: an escape the stream made (a single tilde between
// words) is gone from every block it touched, a table's header row included; blocks that read alike
// keep their objects.
TEST(IncrementalStream, FinishReadsTheTextUnrepaired)
{
    const QString text = u"# Title\n\n|x~y|b|\n|-|-|\n|a|c|\n\nword~word and *open\n\n- a~b\n"_s;
    for (int chunk : {1, 3, 7, 40}) {
        IncrementalStream stream;
        for (qsizetype at = 0; at < text.size(); at += chunk)
            stream.append(QStringView(text).mid(at, chunk));
        const AstNode *heading = stream.document().children()[0].get();
        stream.finish();
        FullRebuildStream full;
        full.append(text);
        full.finish();
        EXPECT_EQ(dumpTree(stream.document()).toStdString(), dumpTree(full.document()).toStdString())
            << "chunk " << chunk;
        EXPECT_EQ(stream.document().children()[0].get(), heading) << "chunk " << chunk;
        EXPECT_TRUE(stream.document().closed());
    }
}

TEST(IncrementalStream, ReparsesOnlyTheOpenTail)
{
    const QString text = corpus(u"realistic.md"_s);
    IncrementalStream stream;
    for (qsizetype at = 0; at < text.size(); at += 20)
        stream.append(QStringView(text).mid(at, 20));
    // The last paragraph follows a blank line: only it is repaired and parsed again.
    EXPECT_LT(stream.lastReparsedLength(), 400);
}

// Grows both streams by each word in turn: the trees stay equal, and only the word and the closers the
// repair appends are parsed again.
void growByWordsAlone(FullRebuildStream &full, IncrementalStream &stream, const QStringList &words,
                      int closers, const char *name)
{
    for (const QString &chunk : words) {
        full.append(chunk);
        stream.append(chunk);
        EXPECT_EQ(dumpTree(stream.document()).toStdString(), dumpTree(full.document()).toStdString()) << name;
        EXPECT_EQ(stream.lastReparsedLength(), chunk.size() + closers)
            << name << ", after «" << chunk.toStdString();
    }
}

// A line that settles in the chunk that ends it hands its repair on: the next chunks of plain words grow
// the open line after it by themselves and the closers the repair appends (an emphasis open since an
// earlier line), not by the whole line again, and the tree stays the full rebuild's.
TEST(IncrementalStream, TheLineAfterASettledOneGrowsByItsNewWordsAlone)
{
    struct Case {
        const char *name;
        QString settled; // the line that settles, without its line break
        QString opening; // its line break and the next line's first units
        int closers;
    };
    const Case cases[] = {
        {"paragraph", u"Some words on a line."_s, u"\nAnd the next"_s, 0},
        {"item", u"- the first item"_s, u"\n- the second"_s, 0},
        {"quote", u"> a quoted line"_s, u"\n> and more"_s, 0},
        {"after a heading", u"# Title\n"_s, u"\nThe body"_s, 0},
        {"bold start", u"A line with **bold** in it"_s, u"\n**Note** that"_s, 0},
        {"after an open emphasis", u"It is *very"_s, u"\nclear that"_s, 1},
        {"escaped tilde", u"a~b and c"_s, u"\nthen d"_s, 0},
    };
    const QStringList words = {u" it goes"_s, u" on and on"_s, u" with words"_s};
    for (const Case &c : cases) {
        FullRebuildStream full;
        IncrementalStream stream;
        for (const QString &chunk : {c.settled, c.opening}) {
            full.append(chunk);
            stream.append(chunk);
        }
        growByWordsAlone(full, stream, words, c.closers, c.name);
    }
}

// A code line after a settled one grows in its block by the chunk alone: chunks of plain text that
// leave it a code line are neither repaired nor parsed with the line again, in a fence of the document,
// after a paragraph, of a quote and of tildes with an indent (whose run the repair closes as a
// strikethrough after the code), and the tree stays the full rebuild's.
TEST(IncrementalStream, ACodeLineGrowsByItsNewUnitsAlone)
{
    struct Case {
        const char *name;
        QString opening; // the fence, a settled code line and the next line's first units
        int closers;
    };
    const Case cases[] = {
        {"document", u"```\nfirst = 1\nvalue"_s, 0},
        {"after a paragraph", u"Text.\n\n```js\n  first = 1;\n  value"_s, 0},
        {"quote", u"> ```\nfirst = 1\nvalue"_s, 0},
        {"tildes, indented", u"  ~~~\n  first\n    value"_s, 2},
    };
    const QStringList words = {u" is set"_s, u" to one"_s, u" and two"_s};
    for (const Case &c : cases) {
        FullRebuildStream full;
        IncrementalStream stream;
        full.append(c.opening);
        stream.append(c.opening);
        growByWordsAlone(full, stream, words, c.closers, c.name);
    }
}

} // namespace
