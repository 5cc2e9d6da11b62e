// The incremental path must give the full-rebuild path's tree after every chunk, for every prefix of a
// corpus and any chunking; and the same completed tree at the end.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/tree_dump.h"
#include "test_text.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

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

// Feeds `text` in random chunks of 1..maxChunk units and compares the trees after each chunk.
::testing::AssertionResult sameTreesWhileStreaming(const QString &text, QRandomGenerator &random,
                                                   int maxChunk)
{
    FullRebuildStream full;
    IncrementalStream incremental;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype size = 1 + random.bounded(maxChunk);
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
    if (dumpTree(full.document()) != dumpTree(incremental.document()))
        return ::testing::AssertionFailure() << "completed trees differ";
    return ::testing::AssertionSuccess();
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
        for (int maxChunk : {1, 5, 40})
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

TEST(IncrementalStream, ReparsesOnlyTheOpenTail)
{
    const QString text = corpus(u"realistic.md"_s);
    IncrementalStream stream;
    for (qsizetype at = 0; at < text.size(); at += 20)
        stream.append(QStringView(text).mid(at, 20));
    // The last paragraph follows a blank line: only it is repaired and parsed again.
    EXPECT_LT(stream.lastReparsedLength(), 400);
}

} // namespace
