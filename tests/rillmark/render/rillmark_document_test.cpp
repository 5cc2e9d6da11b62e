#include "fake_reveal_clock.h"
#include "render/block_items_model.h"
#include "render/rillmark_document.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using rillmark::RillmarkDocument;

namespace {

QStringList keys(const RillmarkDocument &doc)
{
    QStringList out;
    for (int i = 0; i < doc.count(); ++i)
        out << doc.blockAt(i).value(u"key"_s).toString();
    return out;
}

TEST(RillmarkDocument, DocumentsShareOneSyntaxThemeTable)
{
    RillmarkDocument first;
    RillmarkDocument second;
    EXPECT_TRUE(first.syntaxTheme().styles.isSharedWith(second.syntaxTheme().styles));
    EXPECT_EQ(first.syntaxTheme(), second.syntaxTheme());
    EXPECT_EQ(first.syntaxTheme().styles.value(u"keyword"_s).color, QColor(0xC6, 0x78, 0xDD));
}

TEST(RillmarkDocument, WholeTextIsCompletedAtOnce)
{
    RillmarkDocument doc;
    doc.setText(u"# Title\n\nSome **bold** text\n\n- a\n- b\n"_s);
    EXPECT_FALSE(doc.streaming());
    EXPECT_EQ(keys(doc), (QStringList{u"1:block:0:HeadingNode"_s, u"1:block:1:ParagraphNode"_s,
                                      u"1:block:2:ListNode"_s}));
    for (int i = 0; i < doc.count(); ++i)
        EXPECT_TRUE(doc.blockAt(i).value(u"closed"_s).toBool());
    EXPECT_TRUE(doc.blockAt(1).value(u"html"_s).toString().contains(u"font-weight:700;\">bold"_s));
}

// New words fade in from their block's own colour: a heading's from the heading colour.
TEST(RillmarkDocument, NewWordsFadeInTheirBlocksColour)
{
    RillmarkDocument doc;
    doc.setAnimate(true);
    doc.setTextColor(QColor(0x10, 0x20, 0x30));
    doc.setHeadingColor(QColor(0xE7, 0xE9, 0xEE));
    doc.append(u"# Big title\n\nSome words"_s);
    doc.flush();
    ASSERT_EQ(doc.count(), 2);
    const QString heading = doc.blockAt(0).value(u"html"_s).toString();
    const QString paragraph = doc.blockAt(1).value(u"html"_s).toString();
    EXPECT_TRUE(heading.contains(u"rgba(231,233,238,"_s)) << heading.toStdString();
    EXPECT_FALSE(heading.contains(u"rgba(16,32,48,"_s)) << heading.toStdString();
    EXPECT_TRUE(paragraph.contains(u"rgba(16,32,48,"_s)) << paragraph.toStdString();
}

// The reveal runs on the document's clock: a word's colour follows the clock's time, and the clock
// stops ticking once the last word shows in full. With covers the rich text stays as it is: a tick
// changes no row but the last, it moves the reveal time that the covers read.
struct RevealClockCase {
    const char *name;
    bool covers;
};

class RillmarkDocumentReveal : public ::testing::TestWithParam<RevealClockCase> {};

TEST_P(RillmarkDocumentReveal, RunsOnTheDocumentsClock)
{
    rillmark::test::FakeRevealClock clock;
    RillmarkDocument doc(&clock);
    doc.setAnimate(true);
    doc.setRevealCovers(GetParam().covers);
    doc.setTextColor(QColor(0x10, 0x20, 0x30));
    doc.append(u"Hello"_s);
    doc.flush();
    EXPECT_TRUE(clock.ticking());
    clock.advance(1000);
    EXPECT_FALSE(clock.ticking()) << "the first word's reveal did not end";
    doc.append(u" big new world"_s);
    doc.flush();
    ASSERT_TRUE(clock.ticking());
    const qint64 start = clock.nowMs();
    const rillmark::RevealWords fade = doc.fadeAt(0);
    QSignalSpy changed(&doc, &QAbstractItemModel::dataChanged);
    QSignalSpy times(&doc, &RillmarkDocument::revealTimeChanged);

    clock.advance(60);
    EXPECT_EQ(doc.revealTime(), start + 60);
    const QString html = doc.blockAt(0).value(u"html"_s).toString();
    if (GetParam().covers) {
        EXPECT_EQ(changed.size(), 0);
        ASSERT_EQ(fade.count(), 3);
        EXPECT_EQ(fade.startedMs, start);
        EXPECT_EQ(fade.endMs(), start + 230);
        EXPECT_DOUBLE_EQ(fade.shown(0, doc.revealTime()), 0.4);
        EXPECT_DOUBLE_EQ(fade.shown(1, doc.revealTime()), 20.0 / 150);
        EXPECT_DOUBLE_EQ(fade.shown(2, doc.revealTime()), 0.0);
        EXPECT_FALSE(html.contains(u"rgba("_s)) << html.toStdString();
    } else {
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(fade.count(), 0);
        for (const char16_t *alpha : {u"0.400", u"0.133", u"0.000"})
            EXPECT_TRUE(html.contains(u"rgba(16,32,48,"_s + QString::fromUtf16(alpha) + u')'))
                << html.toStdString();
    }

    clock.advance(169);
    EXPECT_TRUE(clock.ticking()) << "the last word ended early";
    clock.advance(1);
    EXPECT_FALSE(clock.ticking());
    EXPECT_EQ(times.size(), 3);
    EXPECT_FALSE(doc.blockAt(0).value(u"html"_s).toString().contains(u"rgba("_s));
    EXPECT_EQ(doc.fadeAt(0).count(), 0);
    // Under covers the row's fade changes once, when its words leave it; else its block on every tick.
    EXPECT_EQ(changed.size(), GetParam().covers ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(Clock, RillmarkDocumentReveal,
                         ::testing::Values(RevealClockCase{"InTheRichText", false},
                                           RevealClockCase{"UnderCovers", true}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(RillmarkDocument, ChunksCoalesceIntoOneRebuild)
{
    RillmarkDocument doc;
    for (const QString &c : {u"Hel"_s, u"lo "_s, u"world"_s})
        doc.append(c);
    EXPECT_EQ(doc.rebuildCount(), 0);
    doc.flush();
    EXPECT_EQ(doc.rebuildCount(), 1);
    EXPECT_TRUE(doc.blockAt(0).value(u"html"_s).toString().contains(u"Hello world"_s));
}

TEST(RillmarkDocument, ClosedBlocksKeepTheirRowsWhileTheTailGrows)
{
    RillmarkDocument doc;
    doc.append(u"First paragraph.\n\nSecond"_s);
    doc.flush();
    ASSERT_EQ(doc.count(), 2);
    QSignalSpy changed(&doc, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&doc, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&doc, &QAbstractItemModel::modelReset);
    doc.append(u" paragraph grows"_s);
    doc.flush();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(reset.size(), 0);
}

TEST(RillmarkDocument, CompletionLeavesRowsDrawnAlikeUntouchedAndUpdatesTheOthers)
{
    // The streamed tail was repaired ("**open" shows closed); the completed parse of the raw text differs
    // there.
    const QString text =
        u"# Title\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- one\n- two\n\n> quote\n\n```py\nx = 1\n```\n\nlast **open"_s;
    RillmarkDocument doc;
    for (qsizetype i = 0; i < text.size(); i += 7) {
        doc.append(text.mid(i, 7));
        doc.flush();
    }
    const int rows = doc.count();
    ASSERT_EQ(rows, 6);
    QList<QVariantMap> before;
    for (int i = 0; i < rows; ++i)
        before << doc.blockAt(i);
    QSignalSpy changed(&doc, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&doc, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&doc, &QAbstractItemModel::rowsInserted);
    doc.finish();
    doc.flush();
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(inserted.size(), 0);
    // Only the last paragraph changes: it is no longer repaired, and it is closed now.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), rows - 1);
    for (int i = 0; i + 1 < rows; ++i)
        EXPECT_EQ(doc.blockAt(i), before[i]) << i;
    EXPECT_TRUE(doc.blockAt(rows - 1).value(u"closed"_s).toBool());

    // The rows kept refer to the completed blocks: a whole text of the same Markdown gives the same rows.
    RillmarkDocument whole;
    whole.setText(text);
    ASSERT_EQ(whole.count(), rows);
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(doc.blockAt(i), whole.blockAt(i)) << i;
    EXPECT_EQ(doc.tableText(1, u"csv"_s), whole.tableText(1, u"csv"_s));
}

// Chips for every link; their picture address carries a version that the test raises.
class VersionedChips : public rillmark::InlineObjectSource {
public:
    std::optional<rillmark::InlineObject> linkChip(const QString &text, const QUrl &) override
    {
        ++asked;
        return rillmark::InlineObject{
            u"image://chips/"_s + text + u'/' + QString::number(version), {40, 18}, text};
    }
    int version = 1;
    int asked = 0;
};

TEST(RillmarkDocument, NewsOfInlineObjectsRebuildsOnlyTheRowsThatHoldThem)
{
    VersionedChips chips;
    RillmarkDocument doc;
    doc.setInlineObjects(&chips);
    doc.setText(
        u"Plain words.\n\nPer [Site](https://site.test).\n\n- a [Other](https://other.test) item\n\n```py\nx = 1\n```\n"_s);
    ASSERT_EQ(doc.count(), 4);
    EXPECT_TRUE(doc.blockAt(1).value(u"html"_s).toString().contains(u"image://chips/Site/1"_s));
    EXPECT_EQ(doc.blockAt(1).value(u"objects"_s).toList().size(), 1);
    QSignalSpy changed(&doc, &QAbstractItemModel::dataChanged);
    chips.version = 2;
    chips.asked = 0;
    emit chips.changed();
    doc.flush();
    QList<int> rows;
    for (const auto &args : changed)
        rows << args[0].toModelIndex().row();
    EXPECT_EQ(rows, (QList<int>{1, 2}));
    EXPECT_EQ(chips.asked, 2);
    EXPECT_TRUE(doc.blockAt(1).value(u"html"_s).toString().contains(u"image://chips/Site/2"_s));
    const QVariantList items = doc.blockAt(2).value(u"items"_s).toList();
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0]
                    .toMap()
                    .value(u"children"_s)
                    .toList()
                    .value(0)
                    .toMap()
                    .value(u"html"_s)
                    .toString()
                    .contains(u"image://chips/Other/2"_s));
}

// A growing table, list and quote take over what was built for their settled rows, items and
// children: after every chunk each row's data equals that of a document fed the same text at once.
TEST(RillmarkDocument, GrowingBlocksMatchAFreshBuildAfterEveryChunk)
{
    QString text = u"| a | b |\n|:--|--:|\n"_s;
    for (int i = 0; i < 12; ++i)
        text += u"| **r"_s + QString::number(i) + u"** | `c` [l](u) |\n"_s;
    text += u"\n"_s;
    for (int i = 0; i < 12; ++i)
        text += (i % 3 == 2 ? u"  - sub *"_s : u"- item *"_s) + QString::number(i) + u"* text\n"_s;
    text += u"\n"_s;
    for (int i = 0; i < 6; ++i)
        text += u"> line **"_s + QString::number(i) + u"**\n>\n> - point\n"_s;
    RillmarkDocument doc;
    for (qsizetype at = 0; at < text.size(); at += 7) {
        doc.append(text.mid(at, 7));
        doc.flush();
        RillmarkDocument fresh;
        fresh.append(text.left(at + 7));
        fresh.flush();
        ASSERT_EQ(doc.count(), fresh.count()) << at;
        for (int i = 0; i < doc.count(); ++i)
            ASSERT_EQ(doc.blockAt(i), fresh.blockAt(i)) << "row " << i << " after " << at + 7;
    }
}

// Chunks that open an earlier closed block again (a tag cut that takes the blank lines before it, a
// line that turns a paragraph into a heading's text) and chunks that settle it: every row reads as a
// fresh build's, and the rows before the one that changed keep the very data built for them.
TEST(RillmarkDocument, SettledRowsKeepTheirDataWhenALaterBlockOpensAgain)
{
    const QStringList chunks = {u"One.\n\nTwo.\n\n"_s, u"<di"_s,         u"v>"_s,   u"\n\nThree"_s,
                                u"\n\nFour\n"_s,       u"==="_s,         u"\n\n"_s, u"Five\n\n<b"_s,
                                u"r> six\n\n"_s,       u"- seven\n\n"_s, u"eight"_s};
    RillmarkDocument doc;
    QString text;
    for (const QString &chunk : chunks) {
        SCOPED_TRACE(chunk.toStdString());
        QList<QVariantMap> before;
        for (int i = 0; i < doc.count(); ++i)
            before << doc.blockAt(i);
        text += chunk;
        doc.append(chunk);
        doc.flush();
        RillmarkDocument fresh;
        fresh.append(text);
        fresh.flush();
        ASSERT_EQ(doc.count(), fresh.count());
        for (int i = 0; i < doc.count(); ++i)
            ASSERT_EQ(doc.blockAt(i), fresh.blockAt(i)) << "row " << i;
        // Row 0 is closed from the first chunk on and never built again.
        if (!before.isEmpty()) {
            EXPECT_TRUE(doc.blockAt(0).isSharedWith(before[0]));
        }
    }
}

// A table's text for the copy menu is found by its block id, while it streams too.
// While a list's new items wait for frames that do not come (a hidden window draws none), a chunk
// hands the items model its changed tail only: the waiting items before it keep the forms they were
// given, so a long list streamed into a hidden view is not given all its waiting items per chunk.
TEST(RillmarkDocument, WaitingListItemsKeepTheirFormsWhileTheListGrows)
{
    RillmarkDocument doc;
    doc.append(u"- item 0 says *a*\n"_s);
    doc.flush();
    auto *model = qobject_cast<rillmark::BlockItemsModel *>(
        doc.data(doc.index(0), RillmarkDocument::BlockRole).toMap().value(u"items"_s).value<QObject *>());
    ASSERT_NE(model, nullptr);
    model->setNewPerFrame(1);
    model->nextFrame();
    QVariantList waitingBefore;
    for (int i = 1; i < 30; ++i) {
        doc.append(u"- item "_s + QString::number(i) + u" says *a*\n"_s);
        doc.flush();
        ASSERT_EQ(model->count() + model->waitingEntries().size(), i + 1);
        const QVariantList &waiting = model->waitingEntries();
        // All but the last one waiting before (the item open then, closed now) are the same forms.
        for (qsizetype k = 0; k + 1 < waitingBefore.size(); ++k) {
            ASSERT_EQ(waiting[k].typeId(), QMetaType::QVariantMap);
            EXPECT_TRUE(static_cast<const QVariantMap *>(waiting[k].constData())
                            ->isSharedWith(*static_cast<const QVariantMap *>(waitingBefore[k].constData())))
                << "item " << model->count() + k << " after item " << i;
        }
        waitingBefore = waiting;
    }
    EXPECT_EQ(model->count(), 2);
}

TEST(RillmarkDocument, TableTextByIdFollowsTheStream)
{
    RillmarkDocument doc;
    doc.append(u"Intro\n\n| a | b |\n|---|---|\n| 1, 2 | x |\n| 3"_s);
    doc.flush();
    ASSERT_EQ(doc.count(), 2);
    const int id = doc.blockAt(1).value(u"id"_s).toInt();
    EXPECT_EQ(doc.tableTextOf(id, u"csv"_s), u"a,b\n\"1, 2\",x\n3,"_s);
    doc.append(u" | y |\n"_s);
    doc.finish();
    doc.flush();
    EXPECT_EQ(doc.tableTextOf(id, u"tsv"_s), u"a\tb\n1, 2\tx\n3\ty"_s);
    EXPECT_EQ(doc.tableTextOf(id + 100, u"csv"_s), QString());
}

TEST(RillmarkDocument, RepairHidesAnUnfinishedBoldWhileStreaming)
{
    RillmarkDocument doc;
    doc.append(u"This is **almost bo"_s);
    doc.flush();
    const QString html = doc.blockAt(0).value(u"html"_s).toString();
    EXPECT_FALSE(html.contains(u"**"_s));
    EXPECT_TRUE(html.contains(u"font-weight:700;\">almost bo"_s)) << html.toStdString();
}

TEST(RillmarkDocument, HalfTableRowsStayAParagraphUntilTheSeparatorArrives)
{
    RillmarkDocument doc;
    doc.append(u"Intro\n\n| a | b |\n"_s);
    doc.flush();
    EXPECT_EQ(doc.count(), 1);
    doc.append(u"|---|---|\n| 1 | 2 |\n| 3"_s);
    doc.flush();
    EXPECT_EQ(doc.blockAt(1).value(u"kind"_s).toString(), u"table"_s);
    EXPECT_EQ(doc.count(), 2);
}

TEST(RillmarkDocument, RestartBeginsANewGeneration)
{
    RillmarkDocument doc;
    doc.append(u"old text"_s);
    doc.flush();
    doc.restart();
    doc.append(u"new"_s);
    doc.finish();
    doc.flush();
    EXPECT_EQ(doc.generation(), 2);
    EXPECT_EQ(keys(doc), QStringList{u"2:block:0:ParagraphNode"_s});
    EXPECT_FALSE(doc.blockAt(0).value(u"html"_s).toString().contains(u"old"_s));
}

TEST(RillmarkDocument, QuoteKeepsEveryChildKind)
{
    RillmarkDocument doc;
    doc.setText(u"> # H\n> text\n> - item\n>\n> ```\n> code\n> ```\n"_s);
    const QVariantList children = doc.blockAt(0).value(u"children"_s).toList();
    QStringList kinds;
    for (const QVariant &c : children)
        kinds << c.toMap().value(u"kind"_s).toString();
    EXPECT_TRUE(kinds.contains(u"heading"_s));
    EXPECT_TRUE(kinds.contains(u"list"_s));
    EXPECT_TRUE(kinds.contains(u"code"_s)) << kinds.join(u',').toStdString();
}

TEST(RillmarkDocument, StandaloneImageParagraphBecomesAnImageBlock)
{
    RillmarkDocument doc;
    doc.setText(u"![cat](https://example.com/cat.png)\n\nA ![dog](https://example.com/d.png) inline"_s);
    EXPECT_EQ(doc.blockAt(0).value(u"kind"_s).toString(), u"image"_s);
    EXPECT_EQ(doc.blockAt(0).value(u"url"_s).toString(), u"https://example.com/cat.png"_s);
    EXPECT_EQ(doc.blockAt(1).value(u"kind"_s).toString(), u"paragraph"_s);
}

// The same answer moves to another place: the document made there takes the text, parse and rows
// over, goes on streaming from them and draws what one document fed the whole text draws.
TEST(RillmarkDocument, AnotherDocumentTakesTheContentOverAndGoesOnFromIt)
{
    RillmarkDocument first;
    first.setTextColor(QColor(0x10, 0x20, 0x30));
    first.append(u"# Title\n\nSome **bold** text\n\n- a\n"_s);
    first.flush();
    const int generation = first.generation();
    const QStringList firstKeys = keys(first);
    const QVariantMap heading = first.blockAt(0);
    QSignalSpy removed(&first, &QAbstractItemModel::rowsRemoved);
    RillmarkDocument::ContentPtr content = first.takeContent();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(first.count(), 0);
    EXPECT_TRUE(first.text().isEmpty());
    EXPECT_GT(first.generation(), generation);

    RillmarkDocument second;
    QSignalSpy inserted(&second, &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(RillmarkDocument::textOf(*content), u"# Title\n\nSome **bold** text\n\n- a\n"_s);
    ASSERT_TRUE(second.adoptContent(std::move(content)));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(keys(second), firstKeys);
    EXPECT_TRUE(second.blockAt(0).isSharedWith(heading));
    EXPECT_EQ(second.textColor(), QColor(0x10, 0x20, 0x30));
    EXPECT_TRUE(second.streaming());
    second.append(u"- b\n\nEnd."_s);
    second.finish();
    second.flush();

    RillmarkDocument whole;
    whole.setTextColor(QColor(0x10, 0x20, 0x30));
    whole.setText(u"# Title\n\nSome **bold** text\n\n- a\n- b\n\nEnd."_s);
    ASSERT_EQ(second.count(), whole.count());
    for (int i = 0; i < whole.count(); ++i) {
        QVariantMap a = second.blockAt(i), b = whole.blockAt(i);
        a.remove(u"key"_s);
        b.remove(u"key"_s);
        EXPECT_EQ(a.value(u"html"_s), b.value(u"html"_s)) << i;
        EXPECT_EQ(a.value(u"kind"_s), b.value(u"kind"_s)) << i;
    }
    // Other settings build the rows again, from the parse it took.
    const QVariantMap settled = second.blockAt(0);
    second.setTextColor(QColor(0x40, 0x50, 0x60));
    second.flush();
    EXPECT_FALSE(second.blockAt(0).isSharedWith(settled));
    EXPECT_EQ(second.blockAt(0).value(u"html"_s), settled.value(u"html"_s));

    // A document that holds text takes nothing.
    EXPECT_FALSE(whole.adoptContent(second.takeContent()));
}

// The list models a table's or list's view reads go with the rows they belong to: the document that
// gave the content up may be gone while the new one's views still read them.
TEST(RillmarkDocument, TakenContentKeepsTheListModelsItsRowsHold)
{
    auto first = std::make_unique<RillmarkDocument>();
    first->append(u"| A | B |\n|--|--|\n| 1 | 2 |\n\n- a\n- b\n"_s);
    first->flush();
    RillmarkDocument second;
    ASSERT_TRUE(second.adoptContent(first->takeContent()));
    first.reset();
    QList<QObject *> models;
    for (int i = 0; i < second.count(); ++i) {
        const QVariantMap view = second.data(second.index(i), RillmarkDocument::BlockRole).toMap();
        for (const QString &name : {u"rows"_s, u"items"_s})
            if (QObject *model = view.value(name).value<QObject *>())
                models << model;
    }
    ASSERT_EQ(models.size(), 2);
    for (QObject *model : models) {
        EXPECT_EQ(model->parent(), &second);
        EXPECT_EQ(qobject_cast<QAbstractItemModel *>(model)->rowCount(), model == models.first() ? 1 : 2);
    }
    // Content dropped untaken frees its models without a document.
    RillmarkDocument third;
    third.append(u"- x\n"_s);
    third.flush();
    third.takeContent().reset();
}

} // namespace

namespace {

// "* *" is a list of lists while it streams; the third "*" makes it a rule: the list's row goes, and
// with it the list models its view read.
TEST(RillmarkDocument, ARowThatGoesFreesItsListModels)
{
    RillmarkDocument doc;
    doc.append(u"Intro\n\n* *"_s);
    doc.flush();
    ASSERT_EQ(doc.count(), 2);
    ASSERT_EQ(doc.data(doc.index(1), RillmarkDocument::KindRole).toString(), u"list"_s);
    const QPointer<QObject> items =
        doc.data(doc.index(1), RillmarkDocument::BlockRole).toMap().value(u"items"_s).value<QObject *>();
    ASSERT_TRUE(items);
    doc.append(u" *"_s);
    doc.flush();
    ASSERT_EQ(doc.count(), 2);
    EXPECT_EQ(doc.data(doc.index(1), RillmarkDocument::KindRole).toString(), u"rule"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(items);
    EXPECT_TRUE(doc.findChildren<rillmark::BlockItemsModel *>().isEmpty());
    // The same place made a list again gets models of its own.
    doc.append(u"\n\n- a\n- b\n"_s);
    doc.flush();
    const QVariantMap last = doc.data(doc.index(doc.count() - 1), RillmarkDocument::BlockRole).toMap();
    auto *model = qobject_cast<QAbstractItemModel *>(last.value(u"items"_s).value<QObject *>());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rowCount(), 2);
}

} // namespace

namespace {

// A table or a list that keeps growing: its view's list model hears of the changed tail only, and the
// settled items' own models (their child blocks) hear nothing.
struct GrowingPart {
    const char *name;
    const char *model; // the view's key of the list model
    QString (*part)(int index);
    int firstChanged; // the first entry a new part may change: the one before it may close
};

QString tableRow(int index)
{
    if (index < 0)
        return u"| Step | Value |\n|:--|--:|\n"_s;
    return u"| **step "_s + QString::number(index) + u"** | `"_s + QString::number(index * 37) + u"` |\n"_s;
}

QString listItem(int index)
{
    if (index < 0)
        return {};
    if (index % 4 == 3)
        return u"- [x] task "_s + QString::number(index) + u" with `code`\n"_s;
    return u"- item "_s + QString::number(index) + u" says *something*\n"_s;
}

QString orderedItem(int index)
{
    if (index < 0)
        return {};
    return QString::number(index + 3) + u". step **"_s + QString::number(index) + u"**\n"_s;
}

// What a list model shows, with the models inside its entries (an item's child blocks) read out.
QVariantList shownEntries(const QObject *object)
{
    const auto *model = qobject_cast<const rillmark::BlockItemsModel *>(object);
    if (!model)
        return {};
    QVariantList out;
    for (const QVariant &entry : model->items()) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            out << entry;
            continue;
        }
        QVariantMap map = entry.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (QObject *inner = it.value().value<QObject *>())
                it.value() = shownEntries(inner);
        out << map;
    }
    return out;
}

class RillmarkGrowingParts : public ::testing::TestWithParam<GrowingPart> {};

TEST_P(RillmarkGrowingParts, SignalNoSettledEntry)
{
    constexpr int settled = 40;
    const GrowingPart &p = GetParam();
    QString text = u"Intro\n\n"_s + p.part(-1);
    for (int i = 0; i < settled; ++i)
        text += p.part(i);
    RillmarkDocument doc;
    doc.append(text);
    doc.flush();
    ASSERT_EQ(doc.count(), 2);
    const QVariantMap view = doc.data(doc.index(1), RillmarkDocument::BlockRole).toMap();
    auto *model = qobject_cast<rillmark::BlockItemsModel *>(
        view.value(QString::fromLatin1(p.model)).value<QObject *>());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->count(), settled);
    QList<int> touched;
    QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             touched << row;
                     });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [&](const QModelIndex &, int first, int last) {
                         for (int row = first; row <= last; ++row)
                             touched << row;
                     });
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    // The child blocks' models of the settled items.
    std::vector<std::unique_ptr<QSignalSpy>> children;
    for (int i = 0; i < p.firstChanged; ++i) {
        const QVariant entry = model->data(model->index(i), rillmark::BlockItemsModel::EntryRole);
        if (auto *childModel =
                qobject_cast<QAbstractItemModel *>(entry.toMap().value(u"children"_s).value<QObject *>()))
            children.push_back(std::make_unique<QSignalSpy>(childModel, &QAbstractItemModel::dataChanged));
    }
    const QString more = p.part(settled) + p.part(settled + 1);
    for (qsizetype at = 0; at < more.size(); at += 7) {
        doc.append(more.mid(at, 7));
        doc.flush();
    }
    ASSERT_EQ(model->count(), settled + 2);
    ASSERT_FALSE(touched.isEmpty());
    for (int row : touched)
        EXPECT_GE(row, p.firstChanged) << "entry " << row << " was settled";
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(reset.size(), 0);
    for (const auto &spy : children)
        EXPECT_EQ(spy->size(), 0);
    // What the model shows is what a document fed the whole text at once shows.
    RillmarkDocument fresh;
    fresh.append(text + more);
    fresh.flush();
    EXPECT_EQ(doc.blockAt(1), fresh.blockAt(1));
    const QVariantMap freshView = fresh.data(fresh.index(1), RillmarkDocument::BlockRole).toMap();
    const QVariantList shown = shownEntries(model);
    EXPECT_EQ(shown, shownEntries(freshView.value(QString::fromLatin1(p.model)).value<QObject *>()));
    EXPECT_EQ(shown.size(), model->count());
}

INSTANTIATE_TEST_SUITE_P(Blocks, RillmarkGrowingParts,
                         ::testing::Values(GrowingPart{"table", "rows", tableRow, 40},
                                           GrowingPart{"list", "items", listItem, 39},
                                           GrowingPart{"ordered_list", "items", orderedItem, 39}),
                         [](const auto &param) { return std::string(param.param.name); });

// The longest text among what a row's view takes as script values: the row's map and lists and the
// entries of the list models in it, but not the text sources, which the views read in C++.
qsizetype longestScriptText(const QVariant &value)
{
    qsizetype longest = 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().size();
    case QMetaType::QVariantMap:
        for (const QVariant &part : *static_cast<const QVariantMap *>(value.constData()))
            longest = std::max(longest, longestScriptText(part));
        return longest;
    case QMetaType::QVariantList:
        for (const QVariant &part : *static_cast<const QVariantList *>(value.constData()))
            longest = std::max(longest, longestScriptText(part));
        return longest;
    case QMetaType::QObjectStar:
        if (auto *model = qobject_cast<rillmark::BlockItemsModel *>(value.value<QObject *>()))
            for (const QVariant &entry : model->items())
                longest = std::max(longest, longestScriptText(entry));
        return longest;
    default:
        return 0;
    }
}

struct GrowingText {
    const char *name;
    const char *lead; // each line's beginning
    const char *open; // the block's first line, if any
};

class RillmarkDocumentGrowingBlock : public ::testing::TestWithParam<GrowingText> {};

// A block that grows to many kilobytes (a quote's paragraph, a code block, a paragraph, a list item's
// paragraph) hands its view the same few short values with every chunk: its text goes through the
// text source the view reads in C++, which holds all of it.
TEST_P(RillmarkDocumentGrowingBlock, HandsItsViewNoScriptTextThatGrowsWithIt)
{
    QString text = QString::fromUtf8(GetParam().open);
    int lines = 0;
    while (text.size() < 20000)
        text += QString::fromUtf8(GetParam().lead) +
                u"words of line %1 with *some* `code` in them\n"_s.arg(lines++);
    RillmarkDocument doc;
    doc.setAnimate(false);
    qsizetype longest = 0;
    for (qsizetype at = 0; at < text.size(); at += 80) {
        doc.append(text.mid(at, 80));
        doc.flush();
        for (int row = 0; row < doc.count(); ++row)
            longest =
                std::max(longest, longestScriptText(doc.data(doc.index(row), RillmarkDocument::BlockRole)));
    }
    ASSERT_EQ(doc.count(), 1);
    EXPECT_LT(longest, 1000);
    // The source the view reads holds the whole block.
    const QString last = u"line %1 "_s.arg(lines - 1);
    bool found = false;
    for (const auto *source : doc.findChildren<rillmark::BlockTextSource *>())
        found = found || source->text().contains(last);
    EXPECT_TRUE(found);
}

const GrowingText kGrowingBlocks[] = {
    {"quote", "> ", ""},
    {"code", "", "```cpp\n"},
    {"paragraph", "", ""},
    {"listItem", "  ", "- The item\n"},
};
INSTANTIATE_TEST_SUITE_P(Blocks, RillmarkDocumentGrowingBlock, ::testing::ValuesIn(kGrowingBlocks),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
