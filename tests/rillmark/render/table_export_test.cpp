/*
 * Builds small tables in memory and compares their Markdown, CSV and TSV exports with exact
 * strings, which also fixes that no line break follows the last row.
 */
#include "render/table_export.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

std::unique_ptr<TableNode> table(QStringList headers, QList<QStringList> rows)
{
    // The alignment list stays empty, which the Markdown export writes as plain --- columns.
    auto t = std::make_unique<TableNode>(1, std::move(headers), QList<TableAlignment>{});
    for (QStringList &r : rows)
        t->appendRow(std::move(r));
    return t;
}

TEST(TableExport, MarkdownEscapesPipesAndBackslashesAndPadsShortRows)
{
    const auto t = table({u"a"_s, u"b"_s}, {{u"x|y"_s, u"c\\d"_s}, {u"z"_s}});
    EXPECT_EQ(tableDataToMarkdown(*t), u"| a | b |\n| --- | --- |\n| x\\|y | c\\\\d |\n| z |  |"_s);
}

TEST(TableExport, CsvQuotesCommasQuotesAndLineBreaksOnly)
{
    // A lone \r does not cause quoting, and the third cell is written although there are two
    // headers.
    const auto t = table({u"a"_s, u"b"_s}, {{u"1,2"_s, u"say \"hi\""_s}, {u"r\rx"_s, u"ok"_s, u"extra"_s}});
    EXPECT_EQ(tableDataToCSV(*t), u"a,b\n\"1,2\",\"say \"\"hi\"\"\"\nr\rx,ok,extra"_s);
}

TEST(TableExport, TsvEscapesTabsAndDropsTrailingEmptyCells)
{
    // The one-cell row comes out as just last, without tabs for its two missing columns.
    const auto t = table({u"a"_s, u"b"_s, u"c"_s}, {{u"t\tb"_s, u"x"_s, u"y"_s}, {u"last"_s}});
    EXPECT_EQ(tableDataToTSV(*t), u"a\tb\tc\nt\\tb\tx\ty\nlast"_s);
}

TEST(TableExport, NoHeaderGivesEmptyMarkdown)
{
    EXPECT_EQ(tableDataToMarkdown(*table({}, {})), QString());
}

} // namespace
