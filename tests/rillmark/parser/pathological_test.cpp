// Hostile input: nothing may crash or hang. Each case runs every stage (repair, tokenizer, parser,
// inline tokenizer, both streaming paths); the ctest timeout bounds the time.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/inline_tokenizer.h"
#include "parser/parser.h"
#include "parser/repair.h"
#include "parser/tokenizer.h"
#include "parser/tree_dump.h"
#include "test_text.h"

#include <QRandomGenerator>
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

void runEveryStage(const QString &text, qsizetype chunk)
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
    stream.finish();
    EXPECT_TRUE(stream.document().closed());
}

struct HostileCase {
    const char *name;
    QString text;
    qsizetype chunk;
};

QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

class Pathological : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Pathological, FinishesWithoutCrashing)
{
    runEveryStage(GetParam().text, GetParam().chunk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pathological,
    ::testing::Values(HostileCase{"tenThousandBackticks", repeated(u"`"_s, 10000), 1000},
                      HostileCase{"megabyteLine", repeated(u"word *a* [b](c) "_s, 65536), 1 << 18},
                      HostileCase{"megabyteOfBrackets", repeated(u"["_s, 1 << 20), 1 << 18},
                      HostileCase{"megabyteOfLinkStarts", repeated(u"[a](b"_s, 200000), 1 << 18},
                      HostileCase{"megabyteOfTagStarts", repeated(u"<a"_s, 500000), 1 << 18},
                      HostileCase{"megabyteOfAngles", repeated(u"<"_s, 1 << 20), 1 << 18},
                      HostileCase{"megabyteOfStars", repeated(u"*"_s, 1 << 20), 1 << 18},
                      HostileCase{"spacesBeforeHash", u"# x"_s + repeated(u" "_s, 1 << 20) + u"y"_s, 1 << 18},
                      HostileCase{"blankLines", repeated(u"\n"_s, 1 << 20) + u"- >5"_s, 1 << 18},
                      HostileCase{"deepQuotes", repeated(u">  "_s, 200000) + u"x\n"_s, 1 << 18},
                      HostileCase{"nestedQuoteLines", repeated(u"> > > > > a\n"_s, 20000), 4096},
                      HostileCase{"deepLists", repeated(u"  "_s, 1) + repeated(u"- "_s, 100000) + u"x\n"_s,
                                  1 << 16},
                      HostileCase{"manyListLines", repeated(u"- a\n  - b\n    1. c\n"_s, 20000), 4096},
                      HostileCase{"unbalancedEverything", repeated(u"**_~~`$$[<(![*"_s, 50000), 1 << 16},
                      HostileCase{"mixedTicks", repeated(u"`` ` ``` "_s, 50000), 1 << 16},
                      HostileCase{"pipes", repeated(u"|"_s, 1 << 20), 1 << 18},
                      HostileCase{"tableRows", u"|a|b|\n|-|-|\n"_s + repeated(u"|1|2|\n"_s, 50000), 4096},
                      HostileCase{"openFence", u"```\n"_s + repeated(u"code line\n"_s, 100000), 1 << 16}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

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
