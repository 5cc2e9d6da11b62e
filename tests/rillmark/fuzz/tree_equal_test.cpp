/*
 * Checks that sameTree() finds two trees built alike equal and tells them apart after a single
 * change. build() turns a TreeFields into a document of several block kinds; its defaults give the
 * reference tree, and each Change alters one field before a second tree is built. Trees are
 * compared in both directions, so a difference noticed from one side only is caught. To cover a
 * new node property, add a field, use it in build() and add a Change for it.
 */
#include "fuzz/tree_equal.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// Everything the test tree is built from: each case changes one of these.
struct TreeFields {
    int headingId = 1;
    int headingLevel = 2;
    QString headingText = u"Title"_s;
    QString paragraphText = u"one\ntwo"_s;
    bool paragraphClosed = true;
    // An absent language and an empty one are different values here, and each has a case that
    // compares it with "cpp".
    std::optional<QString> codeLang = u"cpp"_s;
    // CodeLine writes to the second entry, so at least two lines must stay; the same holds for the
    // headers and alignments.
    QStringList codeLines{u"int x;"_s, u""_s};
    QStringList headers{u"a"_s, u"b"_s};
    QList<TableAlignment> alignments{TableAlignment::left, TableAlignment::none};
    // TableCell and TableCellMissing work on the second row. The latter shortens that row alone,
    // so build() must accept rows of unequal length.
    QList<QStringList> rows{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}};
    bool ordered = true;
    std::optional<int> listNumber = 3;
    int itemIndent = 2;
    bool itemTask = true;
    bool itemChecked = false;
    QString itemText = u"item"_s;
    // Starting from one child leaves room for a change in either direction, to two and to none.
    int quoteChildren = 1;
    bool ruleAtEnd = true;
};

// Each call makes new nodes, so two trees share none and cannot be found equal by comparing
// pointers.
std::shared_ptr<DocumentNode> build(const TreeFields &f)
{
    auto document = std::make_shared<DocumentNode>();
    document->appendChild(std::make_shared<HeadingNode>(f.headingId, f.headingLevel, f.headingText));
    auto paragraph = std::make_shared<ParagraphNode>(2, f.paragraphText);
    // The text is the same whether or not the paragraph is closed, so ParagraphLeftOpen differs in
    // that state alone.
    if (f.paragraphClosed)
        paragraph->close();
    document->appendChild(paragraph);
    auto code = std::make_shared<CodeBlockNode>(3, f.codeLang);
    for (const QString &line : f.codeLines)
        code->appendLine(line);
    document->appendChild(code);
    auto table = std::make_shared<TableNode>(4, f.headers, f.alignments);
    for (const QStringList &row : f.rows)
        table->appendRow(row);
    document->appendChild(table);
    auto list = std::make_shared<ListNode>(5, f.ordered, f.listNumber);
    auto item = std::make_shared<ListItemNode>(6, f.itemIndent, f.itemTask, f.itemChecked);
    item->appendChild(std::make_shared<ParagraphNode>(7, f.itemText));
    list->appendItem(item);
    document->appendChild(list);
    auto quote = std::make_shared<BlockquoteNode>(8);
    // The ids count up from 9, so up to 11 children fit before the rule's 20.
    for (int n = 0; n < f.quoteChildren; ++n)
        quote->appendChild(std::make_shared<ParagraphNode>(9 + n, u"quoted"_s));
    document->appendChild(quote);
    // The rule comes last, so without it one tree is the beginning of the other, a difference that
    // a walk over the shorter child list alone would miss.
    if (f.ruleAtEnd)
        document->appendChild(std::make_shared<HorizontalRuleNode>(20));
    return document;
}

TEST(SameTree, HoldsForTwoTreesBuiltAlike)
{
    const TreeFields fields;
    EXPECT_TRUE(sameTree(*build(fields), *build(fields)));
}

struct Change {
    const char *name;
    std::function<void(TreeFields &)> apply;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter by name instead of as raw bytes.
void PrintTo(const Change &change, std::ostream *out)
{
    *out << change.name;
}

class SameTreeChange : public testing::TestWithParam<Change> {};

TEST_P(SameTreeChange, TellsTheTreesApart)
{
    // Every case starts from fresh defaults, so changes do not add up.
    TreeFields changed;
    GetParam().apply(changed);
    const auto before = build(TreeFields{});
    const auto after = build(changed);
    // For QuoteChildMore this compares one child with two, and the next line two with one.
    EXPECT_FALSE(sameTree(*before, *after));
    EXPECT_FALSE(sameTree(*after, *before));
}

INSTANTIATE_TEST_SUITE_P(
    EveryField, SameTreeChange,
    testing::Values(Change{"HeadingId", [](TreeFields &f) { f.headingId = 11; }},
                    Change{"HeadingLevel", [](TreeFields &f) { f.headingLevel = 3; }},
                    Change{"HeadingText", [](TreeFields &f) { f.headingText = u"Titel"_s; }},
                    Change{"ParagraphText", [](TreeFields &f) { f.paragraphText = u"one\ntwo "_s; }},
                    Change{"ParagraphLeftOpen", [](TreeFields &f) { f.paragraphClosed = false; }},
                    Change{"CodeLanguage", [](TreeFields &f) { f.codeLang = u"c"_s; }},
                    Change{"CodeWithoutLanguage", [](TreeFields &f) { f.codeLang.reset(); }},
                    Change{"CodeEmptyLanguage", [](TreeFields &f) { f.codeLang = QString(); }},
                    Change{"CodeLine", [](TreeFields &f) { f.codeLines[1] = u" "_s; }},
                    Change{"CodeLineMissing", [](TreeFields &f) { f.codeLines.removeLast(); }},
                    Change{"TableHeader", [](TreeFields &f) { f.headers[1] = u"c"_s; }},
                    Change{"TableAlignment", [](TreeFields &f) { f.alignments[1] = TableAlignment::right; }},
                    Change{"TableCell", [](TreeFields &f) { f.rows[1][1] = u"5"_s; }},
                    Change{"TableCellMissing", [](TreeFields &f) { f.rows[1].removeLast(); }},
                    Change{"TableRowMissing", [](TreeFields &f) { f.rows.removeLast(); }},
                    Change{"ListKind", [](TreeFields &f) { f.ordered = false; }},
                    Change{"ListNumber", [](TreeFields &f) { f.listNumber = 4; }},
                    Change{"ListWithoutNumber", [](TreeFields &f) { f.listNumber.reset(); }},
                    Change{"ItemIndent", [](TreeFields &f) { f.itemIndent = 4; }},
                    Change{"ItemTask", [](TreeFields &f) { f.itemTask = false; }},
                    Change{"ItemChecked", [](TreeFields &f) { f.itemChecked = true; }},
                    Change{"ItemChildText", [](TreeFields &f) { f.itemText = u"Item"_s; }},
                    Change{"QuoteChildMore", [](TreeFields &f) { f.quoteChildren = 2; }},
                    Change{"QuoteChildMissing", [](TreeFields &f) { f.quoteChildren = 0; }},
                    Change{"DocumentChildMissing", [](TreeFields &f) { f.ruleAtEnd = false; }}),
    [](const testing::TestParamInfo<Change> &change) { return std::string(change.param.name); });

// Both nodes have the id 1 and no children, so the kind is what must separate them, whichever of
// the two comes first.
TEST(SameTree, TellsAKindFromAnotherOfTheSameId)
{
    DocumentNode a;
    a.appendChild(std::make_shared<HorizontalRuleNode>(1));
    DocumentNode b;
    b.appendChild(std::make_shared<HeadingNode>(1, 1, QString()));
    EXPECT_FALSE(sameTree(a, b));
    EXPECT_FALSE(sameTree(b, a));
}

} // namespace
} // namespace rillmark
