// Example files: examples/<name>.md is parsed and completed; its tree must equal examples/<name>.tree.
// examples/<name>.stream.tree, when present, is the tree after feeding the file in 7-unit chunks with
// repair on, before the end of the stream.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/parser.h"
#include "parser/tokenizer.h"
#include "parser/tree_dump.h"
#include "test_text.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

// A file that cannot be opened reads as an empty string, just as an empty file does. The test
// below relies on this for an absent .stream.tree. An absent .tree still fails its comparison,
// because even an empty document dumps a Document line.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Dropping the last three characters removes ".md", so the names serve both as path stems and as
// case names.
QStringList exampleNames()
{
    QStringList names;
    for (const QString &file :
         QDir(QStringLiteral(RILLMARK_EXAMPLES_DIR)).entryList({u"*.md"_s}, QDir::Files, QDir::Name))
        names.append(file.chopped(3));
    return names;
}

class ExampleFiles : public ::testing::TestWithParam<QString> {};

TEST_P(ExampleFiles, TreeMatchesTheExpectedDebugText)
{
    const QString base = QStringLiteral(RILLMARK_EXAMPLES_DIR) + u'/' + GetParam();
    const QString input = readFile(base + u".md"_s);
    Tokenizer tokenizer;
    Parser parser;
    parser.feed(tokenizer.feed(input));
    parser.feed(tokenizer.complete());
    parser.complete();
    EXPECT_EQ(dumpTree(parser.document()), readFile(base + u".tree"_s));

    const QString streamed = readFile(base + u".stream.tree"_s);
    if (!streamed.isEmpty()) {
        IncrementalStream incremental;
        FullRebuildStream full;
        // mid() stops at the end of the text, so 16 units arrive as 7, 7 and 2.
        for (qsizetype at = 0; at < input.size(); at += 7) {
            incremental.append(QStringView(input).mid(at, 7));
            full.append(QStringView(input).mid(at, 7));
        }
        EXPECT_EQ(dumpTree(full.document()), streamed);
        EXPECT_EQ(dumpTree(incremental.document()), streamed);
    }
}

// Googletest accepts only letters, digits and underscores in a case name, so an example's file
// name must keep to these.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleFiles, ::testing::ValuesIn(exampleNames()),
                         [](const auto &caseInfo) { return caseInfo.param.toStdString(); });

TEST(ExampleFilesPresent, AtLeastOneExample)
{
    // ValuesIn over an empty list generates no cases, so with a wrong or empty directory the suite
    // above would compare nothing.
    EXPECT_FALSE(exampleNames().isEmpty());
}

} // namespace
