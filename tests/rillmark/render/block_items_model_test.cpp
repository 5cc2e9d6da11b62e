#include "render/block_items_model.h"
#include "render/code_lines_model.h"
#include "render/rich_text_lines.h"
#include "wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

TEST(BlockItemsModel, AGrowingListUpdatesItsChangedTailAndInsertsTheRest)
{
    BlockItemsModel model;
    model.setItems({u"a"_s, u"b"_s});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setItems({u"a"_s, u"b2"_s, u"c"_s});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(model.data(model.index(1), BlockItemsModel::EntryRole).toString(), u"b2"_s);

    model.setItems({u"a"_s, u"b2"_s, u"c"_s}); // the same list: nothing at all
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);

    model.setItems({u"a"_s});
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 2);
    EXPECT_EQ(model.count(), 1);
    EXPECT_TRUE(reset.isEmpty());
}

// A tail after kept entries: the kept ones are neither compared nor signalled, even when the tail's
// first entries equal them, and the tail is compared with what stands after them.
TEST(BlockItemsModel, ATailAfterKeptEntriesSignalsOnlyWhereItDiffers)
{
    BlockItemsModel model;
    model.setItems({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    model.setTail(2, {u"c2"_s, u"d"_s, u"e"_s});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 4);
    EXPECT_EQ(inserted[0][2].toInt(), 4);
    EXPECT_EQ(model.items(), (QVariantList{u"a"_s, u"b"_s, u"c2"_s, u"d"_s, u"e"_s}));

    model.setTail(9, {u"f"_s}); // past the end: every shown entry stays, the tail follows
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 5);
    EXPECT_EQ(model.count(), 6);

    model.setTail(1, {});
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 5);
    EXPECT_EQ(model.items(), (QVariantList{u"a"_s}));
}

// A block entry that changes its kind is replaced, so that a view choosing its delegate by kind makes
// one for the new kind; one that keeps its kind is updated in place.
TEST(BlockItemsModel, AnEntryThatChangesKindIsRemovedAndInsertedAgain)
{
    const auto block = [](const QString &kind, const QString &html) {
        return QVariant(QVariantMap{{u"kind"_s, kind}, {u"html"_s, html}});
    };
    BlockItemsModel model;
    model.setItems({block(u"paragraph"_s, u"a"_s), block(u"paragraph"_s, u"b"_s)});
    EXPECT_EQ(model.data(model.index(1), BlockItemsModel::KindRole).toString(), u"paragraph"_s);
    EXPECT_EQ(model.roleNames().value(BlockItemsModel::KindRole), "kind");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    model.setItems({block(u"paragraph"_s, u"a2"_s), block(u"heading"_s, u"b"_s)});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.data(model.index(1), BlockItemsModel::KindRole).toString(), u"heading"_s);
    // Entries without a kind (a row's cells) have none and are updated in place.
    model.setItems({QVariant(QVariantList{u"x"_s}), QVariant(QVariantList{u"y"_s})});
    model.setItems({QVariant(QVariantList{u"x"_s}), QVariant(QVariantList{u"z"_s})});
    EXPECT_EQ(model.data(model.index(1), BlockItemsModel::KindRole).toString(), QString());
    EXPECT_EQ(changed.last()[0].toModelIndex().row(), 1);
}

// With a budget per frame, a model that shows entries shows that many new ones per frame and keeps the
// rest waiting; a new list replaces what waits; an empty model shows what it is first given at once.
TEST(BlockItemsModel, NewEntriesBeyondTheFramesBudgetWaitForTheNextFrames)
{
    const auto entries = [](int from, int to) {
        QVariantList out;
        for (int i = from; i < to; ++i)
            out << QString::number(i);
        return out;
    };
    BlockItemsModel model;
    model.setNewPerFrame(2);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setItems(entries(0, 5));
    EXPECT_EQ(model.count(), 5);
    EXPECT_TRUE(model.waitingEntries().isEmpty());
    model.nextFrame();
    EXPECT_FALSE(model.waitsForFrame());

    model.setItems(entries(0, 10));
    EXPECT_EQ(model.count(), 7);
    EXPECT_EQ(model.waitingEntries(), entries(7, 10));
    EXPECT_TRUE(model.waitsForFrame());
    model.setItems(entries(0, 11)); // the same frame: nothing more is shown, the new list waits
    EXPECT_EQ(model.count(), 7);
    EXPECT_EQ(model.waitingEntries(), entries(7, 11));

    model.nextFrame();
    EXPECT_EQ(model.items(), entries(0, 9));
    model.setTail(9, {u"9"_s, u"x"_s});
    EXPECT_EQ(model.count(), 9);
    EXPECT_EQ(model.waitingEntries(), (QVariantList{u"9"_s, u"x"_s}));
    model.nextFrame();
    EXPECT_EQ(model.items(), (entries(0, 9) + QVariantList{u"9"_s, u"x"_s}));
    EXPECT_TRUE(model.waitsForFrame()); // made entries in this frame
    model.nextFrame();
    EXPECT_FALSE(model.waitsForFrame());
    // Every insertion held at most the frame's budget, beside the first fill.
    ASSERT_EQ(inserted.size(), 4);
    for (qsizetype i = 1; i < inserted.size(); ++i)
        EXPECT_LE(inserted[i][2].toInt() - inserted[i][1].toInt() + 1, 2) << i;

    // A shorter list drops what waits.
    model.setItems(entries(0, 14));
    ASSERT_FALSE(model.waitingEntries().isEmpty());
    model.setItems(entries(0, 3));
    EXPECT_EQ(model.count(), 3);
    EXPECT_TRUE(model.waitingEntries().isEmpty());
}

// A tail after kept entries that still wait for a frame: the waiting ones before the tail go on
// waiting as they were given, the tail follows them, and nothing more shows before the next frame.
TEST(BlockItemsModel, ATailPastTheShownEntriesKeepsTheWaitingOnesBeforeIt)
{
    struct Case {
        const char *name;
        qsizetype kept;
        QVariantList tail;
        QVariantList waiting;
    };
    const std::vector<Case> cases = {
        {"inside the waiting ones", 4, {u"x"_s}, {u"3"_s, u"x"_s}},
        {"at their end", 6, {u"x"_s}, {u"3"_s, u"4"_s, u"5"_s, u"x"_s}},
        {"past every entry given", 9, {u"x"_s}, {u"3"_s, u"4"_s, u"5"_s, u"x"_s}},
        {"at the shown ones' end", 3, {u"x"_s, u"y"_s}, {u"x"_s, u"y"_s}},
        {"inside the shown ones", 2, {u"x"_s}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BlockItemsModel model;
        model.setNewPerFrame(1);
        model.setItems({u"0"_s, u"1"_s});
        model.nextFrame();
        model.setItems({u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s});
        ASSERT_EQ(model.count(), 3);
        ASSERT_EQ(model.waitingEntries(), (QVariantList{u"3"_s, u"4"_s, u"5"_s}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setTail(c.kept, c.tail);
        EXPECT_EQ(model.waitingEntries(), c.waiting);
        EXPECT_TRUE(inserted.isEmpty());
        if (c.kept >= 3) {
            EXPECT_EQ(model.items(), (QVariantList{u"0"_s, u"1"_s, u"2"_s}));
            EXPECT_TRUE(changed.isEmpty());
        } else {
            EXPECT_EQ(model.items(), (QVariantList{u"0"_s, u"1"_s, u"x"_s}));
        }
    }
}

struct SplitCase {
    const char *name;
    QString html;
    int lines;
    QStringList pieces;
};

class SplitRichTextLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRichTextLines, CutsEveryFewLinesAndKeepsRunsOpenAcrossCuts)
{
    EXPECT_EQ(splitRichTextLines(GetParam().html, GetParam().lines), GetParam().pieces);
}

const QString kTop = u"<pre style=\"margin-bottom:0px\">"_s;
const QString kMiddle = u"<pre style=\"margin-top:0px; margin-bottom:0px\">"_s;
const QString kBottom = u"<pre style=\"margin-top:0px\">"_s;

INSTANTIATE_TEST_SUITE_P(
    Pieces, SplitRichTextLines,
    ::testing::Values(
        SplitCase{"short", u"<pre>a\nb</pre>"_s, 3, {u"<pre>a\nb</pre>"_s}},
        SplitCase{"empty", u"<pre></pre>"_s, 3, {u"<pre></pre>"_s}},
        SplitCase{"two", u"<pre>a\nb\nc</pre>"_s, 2, {kTop + u"a\nb</pre>"_s, kBottom + u"c</pre>"_s}},
        SplitCase{"three",
                  u"<pre>1\n2\n3</pre>"_s,
                  1,
                  {kTop + u"1</pre>"_s, kMiddle + u"2</pre>"_s, kBottom + u"3</pre>"_s}},
        SplitCase{"run across the cut",
                  u"<pre>x <span style=\"color:#5c6370\">/* a\nb */</span> y</pre>"_s,
                  1,
                  {kTop + u"x <span style=\"color:#5c6370\">/* a</span></pre>"_s,
                   kBottom + u"<span style=\"color:#5c6370\">b */</span> y</pre>"_s}},
        SplitCase{"nested runs",
                  u"<span a><span b>p\nq</span>r</span>"_s,
                  1,
                  {kTop + u"<span a><span b>p</span></span></pre>"_s,
                   kBottom + u"<span a><span b>q</span>r</span></pre>"_s}},
        SplitCase{"escapes stay whole",
                  u"<pre>a &lt; b\n&amp;</pre>"_s,
                  1,
                  {kTop + u"a &lt; b</pre>"_s, kBottom + u"&amp;</pre>"_s}}),
    [](const ::testing::TestParamInfo<SplitCase> &param) {
        std::string n = param.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(CodeLinesModel, AGrowingBlockChangesOnlyItsLastPieceUntilANewPieceBegins)
{
    CodeLinesModel model;
    model.setLinesPerPiece(2);
    model.setHtml(u"<pre>a\nb\nc</pre>"_s);
    ASSERT_EQ(model.count(), 2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    model.setHtml(u"<pre>a\nb\nc and more</pre>"_s);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_TRUE(inserted.isEmpty());

    model.setHtml(u"<pre>a\nb\nc and more\nd\ne</pre>"_s);
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(inserted.size(), 1);
    // The first piece never changed.
    for (const auto &args : changed)
        EXPECT_NE(args[0].toModelIndex().row(), 0);
}

} // namespace

namespace {

// Rich text of n lines, the first `coloured` of them in a run.
QString lines(int n, int coloured, const QString &tail = {})
{
    QString out = u"<pre>"_s;
    for (int i = 0; i < n; ++i) {
        const QString line = u"line "_s + QString::number(i);
        out += i < coloured ? u"<span style=\"color:#c678dd;\">"_s + line + u"</span>"_s : line;
        out += u'\n';
    }
    return out + tail + u"</pre>"_s;
}

TEST(CodeLinesModel, LateColoursReachOnePieceAFrameNewestFirstWhileNewTextShowsAtOnce)
{
    CodeLinesModel model;
    model.setLinesPerPiece(2);
    model.setHtml(lines(8, 0, u"tail"_s)); // 5 pieces, all plain
    ASSERT_EQ(model.count(), 5);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Runs arrive for every line, and the last line grows: its piece and one recoloured piece show now.
    model.setHtml(lines(8, 8, u"tail more"_s));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 3); // the newest recoloured piece
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 4); // the text change
    EXPECT_TRUE(model.items()[4].toString().contains(u"tail more"_s));
    EXPECT_FALSE(model.items()[0].toString().contains(u"<span"_s));
    EXPECT_TRUE(model.recolourPending());

    // The rest follow, one per frame, until the pieces are exactly the new text's.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !model.recolourPending(); }));
    EXPECT_EQ(changed.size(), 5);
    const QStringList target = splitRichTextLines(lines(8, 8, u"tail more"_s), 2);
    for (int i = 0; i < model.count(); ++i)
        EXPECT_EQ(model.items()[i].toString(), target[i]) << i;
}

TEST(CodeLinesModel, ChangedTextIsNeverHeldBackEvenWithColoursWaiting)
{
    CodeLinesModel model;
    model.setLinesPerPiece(2);
    model.setHtml(lines(6, 0));
    model.setHtml(lines(6, 6)); // colours waiting for two pieces
    ASSERT_TRUE(model.recolourPending());
    // A whole new text (other words on every line) shows in full at once.
    model.setHtml(u"<pre>x\ny\nz\nw\nv\nu\n</pre>"_s);
    const QStringList target = splitRichTextLines(u"<pre>x\ny\nz\nw\nv\nu\n</pre>"_s, 2);
    ASSERT_EQ(model.count(), int(target.size()));
    for (int i = 0; i < model.count(); ++i)
        EXPECT_EQ(model.items()[i].toString(), target[i]) << i;
    EXPECT_FALSE(model.recolourPending());
}

} // namespace
