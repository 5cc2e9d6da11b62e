#include "qml_test.h"
#include "render/block_items_model.h"
#include "render/entry_repeater.h"
#include "render/inline_object_source.h"
#include "render/rillmark_document.h"
#include "wait.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQuickImageProvider>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString screenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

const QByteArray kView = R"(
import QtQuick
import Rillmark
Rectangle {
    width: 760; height: 1400
    color: "#16181C"
    property alias view: view
    property var opened: []
    Rillmark {
        id: view
        objectName: "view"
        x: 20; y: 20
        width: 720
        onLinkActivated: url => parent.opened.push(url)
    }
}
)";

class RillmarkView : public osvara::test::QmlTest {
protected:
    rillmark::RillmarkDocument *show(const QString &markdown)
    {
        QQuickItem *root = load(kView);
        EXPECT_NE(root, nullptr);
        auto *view = find<QQuickItem>(u"view"_s);
        view->setProperty("markdown", markdown);
        auto *doc = qvariant_cast<rillmark::RillmarkDocument *>(view->property("document"));
        QCoreApplication::processEvents();
        return doc;
    }

    // A view fed through its document, as a streamed answer is.
    rillmark::RillmarkDocument *streamed()
    {
        if (load(kView) == nullptr)
            return nullptr;
        auto *view = find<QQuickItem>(u"view"_s);
        view->setProperty("useMarkdown", false);
        return qvariant_cast<rillmark::RillmarkDocument *>(view->property("document"));
    }

    QStringList texts(const QString &name)
    {
        QStringList out;
        for (QQuickItem *item : all(name))
            out << item->property("text").toString();
        return out;
    }
};

TEST_F(RillmarkView, TableCellsFollowTheirColumnsAlignment)
{
    show(u"| Name | Qty | Note |\n|:--|:-:|--:|\n| pear | 3 | ripe |\n| fig |\n"_s);
    const auto cells = all(u"tableCell"_s);
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells[0]->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
    EXPECT_EQ(cells[1]->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
    EXPECT_EQ(cells[2]->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
    // The short row shows empty cells up to the header's length.
    EXPECT_EQ(cells[5]->property("text").toString(), QString());
    EXPECT_EQ(all(u"tableHeaderCell"_s).size(), 3);
}

// A row is its cells' texts, one per column, padded, with no box or model of its own.
TEST_F(RillmarkView, TableRowsAreTheirCellsTexts)
{
    QString markdown = u"| Step | Value | Notes |\n|:--|--:|:-:|\n"_s;
    for (int row = 1; row <= 12; ++row)
        markdown += u"| step "_s + QString::number(row) + u" | "_s + QString::number(row * 37) +
                    u" | **measured** with `probe` |\n"_s;
    show(markdown);
    const auto rows = all(u"tableRow"_s);
    ASSERT_EQ(rows.size(), 13);
    for (QQuickItem *row : rows) {
        const bool header = row == rows.first();
        QList<QQuickItem *> cells;
        for (QQuickItem *child : row->childItems())
            if (!child->inherits("QQuickRepeater"))
                cells << child;
        ASSERT_EQ(cells.size(), 3);
        for (qsizetype k = 0; k < cells.size(); ++k) {
            EXPECT_EQ(cells[k]->objectName(), header ? u"tableHeaderCell"_s : u"tableCell"_s);
            EXPECT_DOUBLE_EQ(cells[k]->x(), double(k) * cells[0]->width());
            EXPECT_GT(cells[k]->property("leftPadding").toReal(), 0);
        }
    }
    // The header's cells are the table's only model of its own; the rows come from the document's.
    int models = 0;
    std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
        models += int(item->findChildren<rillmark::BlockItemsModel *>(Qt::FindDirectChildrenOnly).size());
        for (QQuickItem *child : item->childItems())
            count(child);
    };
    count(all(u"tableBlock"_s).value(0));
    EXPECT_EQ(models, 1);
}

// A body row is one item holding its cells and nothing else: no box, positioner or repeater of its
// own between the rows' column and the cells.
TEST_F(RillmarkView, ATableBodyRowIsOneItemHoldingItsCells)
{
    show(u"| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |\n| 4 | 5 |\n"_s);
    const auto rows = all(u"tableRow"_s);
    ASSERT_EQ(rows.size(), 3);
    QQuickItem *column = rows[1]->parentItem();
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->inherits("rillmark::BlockColumn")) << column->metaObject()->className();
    for (QQuickItem *row : rows.mid(1)) {
        EXPECT_EQ(row->parentItem(), column);
        const auto children = row->childItems();
        ASSERT_EQ(children.size(), 3);
        for (QQuickItem *child : children)
            EXPECT_EQ(child->objectName(), u"tableCell"_s);
    }
}

// The body rows stand beside the EntryRepeater that makes them, with no Repeater or delegate model of
// their own: a chunk into a long table hands its entry to the last row only, and no earlier row hears
// of it.
TEST_F(RillmarkView, AGrowingTableHandsItsChunkToTheLastRowOnly)
{
    auto *doc = streamed();
    ASSERT_NE(doc, nullptr);
    QString text = u"| Step | Value |\n|:--|--:|\n"_s;
    for (int row = 1; row <= 40; ++row)
        text += u"| step "_s + QString::number(row) + u" | "_s + QString::number(row * 7) + u" |\n"_s;
    doc->append(text);
    doc->flush();
    QQuickItem *repeater = all(u"tableRows"_s).value(0);
    ASSERT_NE(repeater, nullptr);
    ASSERT_TRUE(repeater->inherits("rillmark::EntryRepeater")) << repeater->metaObject()->className();
    auto *model = qvariant_cast<rillmark::BlockItemsModel *>(repeater->property("model"));
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return all(u"tableRow"_s).size() == 41; }));
    for (QQuickItem *child : repeater->parentItem()->childItems())
        EXPECT_FALSE(child->inherits("QQuickRepeater")) << "the rows' column holds a Repeater";
    const auto entriesSet = [&] { return qobject_cast<rillmark::EntryRepeater *>(repeater)->entriesSet(); };
    const auto cellTexts = [](QQuickItem *row) {
        QStringList out;
        for (QQuickItem *cell : row->childItems())
            out << cell->property("text").toString();
        return out;
    };
    const int before = entriesSet();
    const auto rows = all(u"tableRow"_s);
    const char *chunks[] = {"| step 41 | 2", "8", "7 |\n", "| step 42", " | 294 |\n"};
    int changes = 0;
    for (const char *chunk : chunks) {
        SCOPED_TRACE(chunk);
        QQuickItem *last = all(u"tableRow"_s).last();
        const QStringList was = cellTexts(last);
        doc->append(QString::fromUtf8(chunk));
        doc->flush();
        ASSERT_TRUE(osvara::test::waitFor([&] { return !model->waitsForFrame(); }));
        changes += cellTexts(last) != was ? 1 : 0;
    }
    // Each chunk that changed the last row handed it that row's entry, and no other row any.
    EXPECT_GE(changes, 3);
    EXPECT_EQ(entriesSet() - before, changes);
    EXPECT_EQ(all(u"tableRow"_s).mid(0, rows.size()), rows);
    EXPECT_EQ(cellTexts(all(u"tableRow"_s).last()), (QStringList{u"step 42"_s, u"294"_s}));
}

// A growing last row shows its entries in its cells, and only the cells whose entry changed hear of a
// change; the row stands as tall as its tallest cell below its rule, and the rows are stacked without
// gaps.
TEST_F(RillmarkView, AGrowingRowUpdatesOnlyItsChangedCells)
{
    auto *doc = streamed();
    ASSERT_NE(doc, nullptr);
    doc->append(u"| Step | Value | Notes |\n|:--|--:|:-:|\n| one | 1 | first |\n"_s);
    doc->flush();
    QCoreApplication::processEvents();
    const char *chunks[] = {
        "| two | 22 | a",  "b",   " and a longer note that wraps over several lines of its narrow column",
        " |\n| three | 3", "3 |", " |\n",
    };
    // The header fixes the columns: no row moves or resizes them.
    const auto headers = all(u"tableHeaderCell"_s);
    ASSERT_EQ(headers.size(), 3);
    QList<QRectF> columns;
    for (QQuickItem *header : headers)
        columns << QRectF(header->x(), 0, header->width(), 1);
    int changed = 0, kept = 0;
    for (const char *chunk : chunks) {
        SCOPED_TRACE(chunk);
        QList<QQuickItem *> cells = all(u"tableRow"_s).last()->childItems();
        QStringList before;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QQuickItem *cell : cells) {
            before << cell->property("text").toString();
            spies.push_back(std::make_unique<QSignalSpy>(cell, SIGNAL(entryChanged())));
            ASSERT_TRUE(spies.back()->isValid()) << "a cell has no entry";
        }
        doc->append(QString::fromUtf8(chunk));
        doc->flush();
        QCoreApplication::processEvents();
        const auto rows = all(u"tableRow"_s);
        if (rows.last()->childItems() == cells) {
            for (qsizetype k = 0; k < cells.size(); ++k) {
                const bool differs = cells[k]->property("text").toString() != before[k];
                EXPECT_EQ(spies[size_t(k)]->count(), differs ? 1 : 0) << "cell " << k;
                (differs ? changed : kept) += 1;
            }
        }
        // The rows' column places them when it is next polished.
        const auto stacked = [&] {
            for (qsizetype r = 2; r < rows.size(); ++r)
                if (!qFuzzyCompare(rows[r]->y(), rows[r - 1]->y() + rows[r - 1]->height()))
                    return false;
            return true;
        };
        EXPECT_TRUE(osvara::test::waitFor(stacked)) << "the rows overlap or leave gaps";
        for (qsizetype r = 1; r < rows.size(); ++r) {
            qreal tallest = 0;
            const auto rowCells = rows[r]->childItems();
            ASSERT_EQ(rowCells.size(), 3);
            for (qsizetype k = 0; k < rowCells.size(); ++k) {
                tallest = std::max(tallest, rowCells[k]->height());
                EXPECT_DOUBLE_EQ(rowCells[k]->y(), 1.0);
                EXPECT_DOUBLE_EQ(rowCells[k]->x(), columns[k].x()) << "row " << r << ", cell " << k;
                EXPECT_DOUBLE_EQ(rowCells[k]->width(), columns[k].width()) << "row " << r << ", cell " << k;
            }
            EXPECT_DOUBLE_EQ(rows[r]->height(), tallest + 1) << "row " << r;
        }
    }
    EXPECT_GT(changed, 0);
    EXPECT_GT(kept, 0);
    for (qsizetype k = 0; k < headers.size(); ++k)
        EXPECT_EQ(QRectF(headers[k]->x(), 0, headers[k]->width(), 1), columns[k]) << "header " << k;
    const auto rows = all(u"tableRow"_s);
    ASSERT_EQ(rows.size(), 4);
    QStringList last;
    for (QQuickItem *cell : rows.last()->childItems())
        last << cell->property("text").toString();
    EXPECT_EQ(last, (QStringList{u"three"_s, u"33"_s, QString()}));
    const auto notes = rows[2]->childItems();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_GT(notes[2]->height(), notes[0]->height()) << "the long note does not wrap";
}

TEST_F(RillmarkView, TableCopyMenuPutsTheChosenFormatOnTheClipboard)
{
    show(u"| a | b |\n|---|---|\n| 1, 2 | x |\n"_s);
    auto *button = all(u"tableCopyButton"_s).value(0);
    ASSERT_NE(button, nullptr);
    QMetaObject::invokeMethod(button, "copyNow");
    QObject *menu = nullptr;
    for (QObject *o : all(u"tableBlock"_s).value(0)->findChildren<QObject *>())
        if (o->objectName() == u"tableCopyMenu")
            menu = o;
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(osvara::test::waitFor([&] { return menu->property("opened").toBool(); }));
    QQuickItem *csv = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, csv), Q_ARG(int, 1));
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(csv->property("text").toString(), u"Copy CSV"_s);
    QMetaObject::invokeMethod(csv, "triggered");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a,b\n\"1, 2\",x"_s);
    EXPECT_EQ(button->property("tip").toString(), u"Copied"_s);
}

// Chips for links whose text is "site" while switched on; their pictures come from ChipPictures.
class SwitchableChips : public rillmark::InlineObjectSource {
public:
    std::optional<rillmark::InlineObject> linkChip(const QString &text, const QUrl &) override
    {
        if (!on || text != u"site")
            return std::nullopt;
        return rillmark::InlineObject{u"image://testchips/site"_s, {40, 16}, u"Open source: site"_s};
    }
    bool on = true;
};

class ChipPictures : public QQuickImageProvider {
public:
    ChipPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        QImage image(40, 16, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        *size = image.size();
        return image;
    }
};

TEST_F(RillmarkView, CellsNameTheirChipsAsTheyComeAndGo)
{
    engine().addImageProvider(u"testchips"_s, new ChipPictures);
    SwitchableChips chips;
    QQuickItem *root = load(kView);
    ASSERT_NE(root, nullptr);
    auto *view = find<QQuickItem>(u"view"_s);
    view->setProperty("inlineObjects", QVariant::fromValue<rillmark::InlineObjectSource *>(&chips));
    view->setProperty("markdown",
                      u"| Who | Said |\n|---|---|\n| per [site](https://site.example/a) | yes |\n"_s);
    QCoreApplication::processEvents();
    auto *doc = qvariant_cast<rillmark::RillmarkDocument *>(view->property("document"));
    auto chipsInCells = [&] {
        QStringList names;
        for (QQuickItem *cell : all(u"tableCell"_s))
            for (QQuickItem *object : visualDescendants(cell, u"inlineObject"_s))
                names << QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
        return names;
    };
    const QStringList named{u"Open source: site"_s};
    // Made with the chip; the chip goes; it comes back to cells made without it.
    EXPECT_EQ(chipsInCells(), named);
    chips.on = false;
    emit chips.changed();
    doc->flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(chipsInCells(), QStringList());
    view->setProperty("inlineObjects", QVariant::fromValue<rillmark::InlineObjectSource *>(nullptr));
    doc->flush();
    chips.on = true;
    view->setProperty("inlineObjects", QVariant::fromValue<rillmark::InlineObjectSource *>(&chips));
    doc->flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(chipsInCells(), named);
    // Pressed, it goes to the view's link handling.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(
        visualDescendants(all(u"tableCell"_s).value(0), u"inlineObject"_s).value(0));
    ASSERT_NE(iface, nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(root->property("opened").toStringList(), QStringList{u"https://site.example/a"_s});
}

TEST_F(RillmarkView, PythonBlockIsHighlightedAndCopyTurnsIntoCopied)
{
    show(u"```python\ndef greet(name):\n    return \"hi \" + name  # say hi\n```\n"_s);
    auto *code = all(u"codeText"_s).value(0);
    ASSERT_NE(code, nullptr);
    // Highlighted off the UI thread: plain text first, the coloured runs arrive later.
    EXPECT_TRUE(
        osvara::test::waitFor([&] { return code->property("text").toString().contains(u"<span"_s); }));
    const QString html = code->property("text").toString();
    EXPECT_TRUE(html.contains(u"color:#c678dd"_s)) << html.toStdString(); // keyword
    EXPECT_TRUE(html.contains(u"color:#98c379"_s));                       // string
    EXPECT_TRUE(html.contains(u"color:#5c6370"_s));                       // comment
    EXPECT_EQ(texts(u"codeLanguage"_s).value(0), u"python"_s);
    auto *copy = all(u"codeCopyButton"_s).value(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->property("tip").toString(), u"Copy"_s);
    QTest::mouseClick(&window(), Qt::LeftButton, {}, copy->mapToScene(QPointF(16, 16)).toPoint());
    EXPECT_EQ(copy->property("tip").toString(), u"Copied"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"def greet(name):\n    return \"hi \" + name  # say hi"_s);
}

TEST_F(RillmarkView, UnknownLanguageShowsPlainText)
{
    show(u"```klingon\nqapla' batlh\n```\n\n```\nno fence language\n```\n"_s);
    const auto codes = all(u"codeText"_s);
    ASSERT_EQ(codes.size(), 2);
    for (QQuickItem *code : codes)
        EXPECT_FALSE(code->property("text").toString().contains(u"<span"_s));
    EXPECT_EQ(texts(u"codeLanguage"_s), (QStringList{u"klingon"_s, u"Plain text"_s}));
}

// A list item is its marker holding its blocks; its paragraph is its text itself, with no block view
// or loader of its own, and it keeps that text while the item grows.
TEST_F(RillmarkView, ListItemParagraphsAreTheirTexts)
{
    auto *doc = streamed();
    ASSERT_NE(doc, nullptr);
    doc->append(u"- one **bold**\n- two"_s);
    doc->flush();
    QCoreApplication::processEvents();
    QQuickItem *list = all(u"listBlock"_s).value(0);
    ASSERT_NE(list, nullptr);
    const auto loaders = [&] {
        int count = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            count += item->inherits("QQuickLoader") ? 1 : 0;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(list);
        return count;
    };
    const auto before = visualDescendants(list, u"blockText"_s);
    ASSERT_EQ(before.size(), 2);
    EXPECT_TRUE(visualDescendants(list, u"block-paragraph"_s).isEmpty());
    EXPECT_EQ(loaders(), 0);
    // An item is its marker, which holds the item's blocks.
    const auto markers = visualDescendants(list, u"listMarker"_s);
    ASSERT_EQ(markers.size(), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(markers[k]->parentItem(), list);
        EXPECT_EQ(visualDescendants(markers[k], u"blockText"_s), QList<QQuickItem *>{before[k]});
    }

    doc->append(u" and *three*\n- four\n"_s);
    doc->flush();
    QCoreApplication::processEvents();
    const auto after = visualDescendants(list, u"blockText"_s);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_TRUE(after[1]->property("text").toString().contains(u"three"_s));
    EXPECT_EQ(loaders(), 0);
}

// An item that is one paragraph is its marker holding that paragraph's text, with no column of blocks
// between them, while it grows and once it is settled.
TEST_F(RillmarkView, AOneParagraphItemIsItsMarkerHoldingItsText)
{
    auto *doc = streamed();
    ASSERT_NE(doc, nullptr);
    const auto check = [&](const QStringList &words) {
        QQuickItem *list = all(u"listBlock"_s).value(0);
        ASSERT_NE(list, nullptr);
        const auto markers = visualDescendants(list, u"listMarker"_s);
        ASSERT_EQ(markers.size(), words.size());
        for (qsizetype k = 0; k < words.size(); ++k) {
            SCOPED_TRACE(k);
            const auto texts = visualDescendants(markers[k], u"blockText"_s);
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts[0]->property("text").toString().contains(words[k]));
            // The text's pieces stand in the paragraph's own column, which the marker holds.
            ASSERT_NE(texts[0]->parentItem(), nullptr);
            EXPECT_EQ(texts[0]->parentItem()->parentItem(), markers[k]);
        }
    };
    doc->append(u"- one *a*\n- tw"_s);
    doc->flush();
    QCoreApplication::processEvents();
    check({u"one"_s, u"tw"_s});
    doc->append(u"o **b**\n- three"_s);
    doc->flush();
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return visualDescendants(all(u"listBlock"_s).value(0), u"blockText"_s).size() == 3; }));
    check({u"one"_s, u"two"_s, u"three"_s});
}

// The pointer over a link in a paragraph shows the pointing hand, elsewhere the arrow, with the view's
// own hover handlers however many text pieces it shows.
TEST_F(RillmarkView, TheLinkCursorFollowsThePointerWithTheViewsOwnHandlers)
{
    QString markdown;
    for (int i = 0; i < 30; ++i)
        markdown += u"Paragraph %1 says [a link](https://example.com/%1) and more words.\n\n"_s.arg(i);
    show(markdown);
    auto *view = find<QQuickItem>(u"view"_s);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(all(u"blockText"_s).size(), 30);
    int hoverHandlers = 0;
    const std::function<void(QObject *)> count = [&](QObject *object) {
        hoverHandlers += object->inherits("QQuickHoverHandler") ? 1 : 0;
        for (QObject *child : object->children())
            count(child);
        if (auto *item = qobject_cast<QQuickItem *>(object))
            for (QQuickItem *child : item->childItems())
                if (child->parent() != object)
                    count(child);
    };
    count(view);
    EXPECT_EQ(hoverHandlers, 2);

    QQuickItem *third = all(u"blockText"_s).value(2);
    ASSERT_NE(third, nullptr);
    // The pointer comes to the point and moves on by a pixel, as a hand moving over the text does.
    const auto cursorAt = [&](QPointF inText) {
        const QPoint at = third->mapToScene(inText).toPoint();
        QTest::mouseMove(&window(), at);
        QTest::mouseMove(&window(), at + QPoint(1, 0));
        QCoreApplication::processEvents();
        return window().cursor().shape();
    };
    // The link stands after "Paragraph 2 says ": find a point on it and one on the plain words.
    QPointF onLink(-1, -1);
    QPointF onWords(-1, -1);
    const qreal midLine = 10;
    for (qreal x = 1; x < third->width() && (onLink.x() < 0 || onWords.x() < 0); x += 2) {
        QString found;
        QMetaObject::invokeMethod(third, "linkAt", Q_RETURN_ARG(QString, found), Q_ARG(qreal, x),
                                  Q_ARG(qreal, midLine));
        if (found.isEmpty() && onWords.x() < 0)
            onWords = QPointF(x, midLine);
        if (!found.isEmpty() && onLink.x() < 0)
            onLink = QPointF(x, midLine);
    }
    ASSERT_GE(onLink.x(), 0);
    ASSERT_GE(onWords.x(), 0);
    EXPECT_TRUE(osvara::test::waitFor([&] { return cursorAt(onLink) == Qt::PointingHandCursor; }));
    EXPECT_TRUE(osvara::test::waitFor([&] { return cursorAt(onWords) == Qt::ArrowCursor; }));
    EXPECT_TRUE(osvara::test::waitFor([&] { return cursorAt(onLink) == Qt::PointingHandCursor; }));
}

// A list that grows by many items at once makes a few of them per frame until all show; so does a
// table's rows.
TEST_F(RillmarkView, ABurstOfNewItemsIsMadeAFewPerFrame)
{
    for (const char *kind : {"list", "table"}) {
        SCOPED_TRACE(kind);
        const bool list = QByteArray(kind) == "list";
        auto *doc = streamed();
        ASSERT_NE(doc, nullptr);
        const auto line = [&](int k) -> QString {
            if (list)
                return u"- item "_s + QString::number(k) + u'\n';
            return u"| row "_s + QString::number(k) + u" | "_s + QString::number(k) + u" |\n"_s;
        };
        QString first = list ? QString() : u"| a | b |\n|---|---|\n"_s;
        for (int k = 0; k < 2; ++k)
            first += line(k);
        doc->append(first);
        doc->flush();
        QCoreApplication::processEvents();
        QQuickItem *block = all(list ? u"listBlock"_s : u"tableBlock"_s).value(0);
        ASSERT_NE(block, nullptr);
        auto *model = qobject_cast<rillmark::BlockItemsModel *>(
            block->property(list ? "itemsModel" : "rowsModel").value<QObject *>());
        ASSERT_NE(model, nullptr);
        const int perFrame = model->newPerFrame();
        ASSERT_GT(perFrame, 0);
        // New rows made for each frame: between two frames' synchronizations.
        QList<int> made{0};
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                         [&](const QModelIndex &, int from, int to) { made.last() += to - from + 1; });
        QObject::connect(
            &window(), &QQuickWindow::beforeSynchronizing, model, [&] { made << 0; }, Qt::DirectConnection);
        QString burst;
        for (int k = 2; k < 14; ++k)
            burst += line(k);
        doc->append(burst);
        doc->flush();
        ASSERT_TRUE(osvara::test::waitFor([&] { return model->count() == 14 && !model->waitsForFrame(); }));
        EXPECT_GT(made.size(), 12 / perFrame);
        for (int n : made)
            EXPECT_LE(n, perFrame) << ::testing::PrintToString(made);
        const QString name = list ? u"listMarker"_s : u"tableCell"_s;
        EXPECT_EQ(visualDescendants(block, name).size(), list ? 14 : 28);
        TearDown();
        SetUp();
    }
}

// A long list's items and a long table's rows, streamed in, stand in columns of 64 past the first
// 64: the block's own column holds a few children at any length, and the items read top to bottom
// in their order, each below the one before.
TEST_F(RillmarkView, ALongBlocksItemsStandInColumnsOfSixtyFourInTheirOrder)
{
    for (const char *kind : {"list", "table"}) {
        SCOPED_TRACE(kind);
        const bool list = QByteArray(kind) == "list";
        auto *doc = streamed();
        ASSERT_NE(doc, nullptr);
        constexpr int kItems = 300;
        QString text = list ? QString() : u"| a | b |\n|---|---|\n"_s;
        for (int k = 1; k <= kItems; ++k) {
            if (list)
                text += QString::number(k) + u". item "_s + QString::number(k) + u'\n';
            else
                text += u"| row "_s + QString::number(k) + u" | "_s + QString::number(k) + u" |\n"_s;
            if (k % 25 == 0) {
                doc->append(text);
                doc->flush();
                text.clear();
            }
        }
        const QString name = list ? u"listMarker"_s : u"tableRow"_s;
        QQuickItem *block = all(list ? u"listBlock"_s : u"tableBlock"_s).value(0);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(osvara::test::waitFor(
            [&] { return visualDescendants(block, name).size() == kItems + (list ? 0 : 1); }));
        const auto items = visualDescendants(block, name).mid(list ? 0 : 1);
        QQuickItem *column = list ? block : items.first()->parentItem();
        ASSERT_NE(column, nullptr);
        EXPECT_LE(column->childItems().size(), 8 + 64 + kItems / 64) << "children of the block's column";
        ASSERT_TRUE(osvara::test::waitFor([&] {
            qreal last = -1;
            for (QQuickItem *item : items) {
                const qreal y = item->mapToItem(column, QPointF(0, 0)).y();
                if (y <= last)
                    return false;
                last = y + item->height() - 1;
            }
            return true;
        })) << "items overlap or stand out of order";
        for (int k = 0; k < kItems; k += 37) {
            const QString shown = list ? items[k]->property("text").toString()
                                       : items[k]->childItems().value(0)->property("text").toString();
            const QString expected =
                list ? QString::number(k + 1) + u"."_s : u"row "_s + QString::number(k + 1);
            EXPECT_TRUE(shown.contains(expected)) << k << ": " << qPrintable(shown);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(RillmarkView, QuoteShowsEveryChildBlock)
{
    show(u"> Before\n> - one\n> - two\n>\n> ```js\n> let x = 1\n> ```\n"_s);
    ASSERT_EQ(all(u"quoteBlock"_s).size(), 1);
    EXPECT_EQ(texts(u"listMarker"_s), (QStringList{u"\u2022"_s, u"\u2022"_s}));
    EXPECT_EQ(all(u"codeBlock"_s).size(), 1);
    const QStringList paragraphs = texts(u"blockText"_s);
    EXPECT_TRUE(paragraphs.join(u' ').contains(u"two"_s));
}

TEST_F(RillmarkView, ImageGroupGoesToTheGroupDelegate)
{
    const QByteArray qml = R"(
import QtQuick
import Rillmark
Rillmark {
    width: 700
    imageGroupDelegate: Component {
        Item {
            objectName: "group"
            property var items: []
            property bool complete: false
            width: 700; height: 40
        }
    }
})";
    load(qml);
    auto *view = window().contentItem()->childItems().value(0);
    ASSERT_NE(view, nullptr);
    view->setProperty(
        "markdown",
        u"**Bridge**\n\n![bridge](https://example.com/a.png)\n\n![](https://example.com/b.png)\n\nAfter."_s);
    QCoreApplication::processEvents();
    const auto groups = all(u"group"_s);
    ASSERT_EQ(groups.size(), 1);
    const QVariantList items = groups[0]->property("items").toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toMap().value(u"title"_s).toString(), u"Bridge"_s);
    EXPECT_EQ(items[1].toMap().value(u"url"_s).toString(), u"https://example.com/b.png"_s);
    EXPECT_TRUE(groups[0]->property("complete").toBool());
}

// Without an image delegate the view draws the image itself, with its alt text when it cannot load.
TEST_F(RillmarkView, ImageParagraphWithoutADelegateShowsItsAltTextWhenTheImageFails)
{
    // Nothing listens on the discard port, so the image fails at once.
    expectLogLine(u"Connection refused"_s);
    show(u"Before.\n\n![A bridge at dusk](http://127.0.0.1:9/bridge.png)\n\nAfter.\n"_s);
    const auto blocks = all(u"imageBlock"_s);
    ASSERT_EQ(blocks.size(), 1);
    QQuickItem *fallback = findVisual(blocks[0], u"imageFallback"_s);
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(osvara::test::waitFor([&] { return fallback->isVisible(); }));
    EXPECT_EQ(fallback->property("text").toString(), u"A bridge at dusk"_s);
    EXPECT_GE(blocks[0]->height(), fallback->height() + 16);
}

TEST_F(RillmarkView, ImageGroupDelegateTakesTheViewsWidth)
{
    const QByteArray qml = R"(
import QtQuick
import Rillmark
Rillmark {
    imageGroupDelegate: Component {
        Item {
            objectName: "group"
            property var items: []
            height: 40
        }
    }
})";
    load(qml);
    auto *view = window().contentItem()->childItems().value(0);
    ASSERT_NE(view, nullptr);
    view->setProperty("markdown", u"![a](https://example.com/a.png)\n\n![b](https://example.com/b.png)\n"_s);
    QCoreApplication::processEvents();
    const auto groups = all(u"group"_s);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->width(), view->width());
    view->setWidth(500);
    EXPECT_EQ(groups[0]->width(), 500);
}

TEST_F(RillmarkView, OrderedListNumbersFromItsStart)
{
    show(u"3. a\n7. b\n1. c\n\n- [x] done\n- [ ] open\n"_s);
    EXPECT_EQ(texts(u"listMarker"_s), (QStringList{u"3."_s, u"4."_s, u"5."_s, u"\u2611"_s, u"\u2610"_s}));
}

// A line height is a factor of the font size (14 and 1.5 by default: 21 px from line to line), not of
// the font's own line spacing, in every kind of block that draws lines of text.
struct LinePitchCase {
    const char *name;
    const char *markdown;
    const char *objectName;
    int index;    // which of the items of that name
    int lines;    // lines it holds
    double pitch; // expected distance from line to line
    // Allowed error per line; below the gap to the font's own line spacing where that is near the pitch.
    double slack = 1.5;
};

class RillmarkLinePitch : public RillmarkView, public ::testing::WithParamInterface<LinePitchCase> {};

TEST_P(RillmarkLinePitch, LinesAreTheFontSizeTimesTheLineHeightApart)
{
    const LinePitchCase &c = GetParam();
    show(QString::fromUtf8(c.markdown));
    const auto items = all(QString::fromLatin1(c.objectName));
    ASSERT_GT(items.size(), c.index);
    const auto single = all(QString::fromLatin1(c.objectName)).value(0);
    QQuickItem *item = items[c.index];
    if (c.index > 0) {
        // Against a one-line block of the same kind: the extra lines cost a pitch each.
        EXPECT_NEAR(item->height() - single->height(), (c.lines - 1) * c.pitch, c.slack * c.lines);
    } else {
        EXPECT_NEAR(item->height(), c.lines * c.pitch, c.slack * c.lines);
    }
}

const LinePitchCase kLinePitches[] = {
    {"paragraph", "one\n\nfirst  \nsecond  \nthird\n", "blockText", 1, 3, 14 * 1.5},
    {"listItemMarker", "- one\n", "listMarker", 0, 1, 14 * 1.5},
    {"listItemText", "- one\n\nx\n\n- first  \n  second  \n  third\n", "blockText", 2, 3, 14 * 1.5},
    {"code", "```\na\nb\nc\n```\n", "codeText", 0, 3, 13 * 1.45},
    {"codeAgainstOneLine", "```\na\n```\n\n```\na\nb\nc\nd\ne\n```\n", "codeText", 1, 5, 13 * 1.45, 0.6},
};

INSTANTIATE_TEST_SUITE_P(Blocks, RillmarkLinePitch, ::testing::ValuesIn(kLinePitches),
                         [](const auto &param) { return std::string(param.param.name); });

// A "<" that a finished line leaves unclosed (a comparison, not a tag) hides none of the later
// paragraphs while the answer streams.
TEST_F(RillmarkView, AComparisonOnAnEarlierLineKeepsTheLaterParagraphsVisible)
{
    auto *doc = streamed();
    ASSERT_NE(doc, nullptr);
    const QString answer = u"if a<b then swap them\n\nSecond paragraph here.\n\n"
                           "| x | y |\n|---|---|\n| 1 | 2 |\n\nThird paragraph"_s;
    const qsizetype second = answer.indexOf(u"here."_s) + 5;
    for (qsizetype i = 0; i < answer.size(); i += 6) {
        doc->append(answer.mid(i, 6));
        doc->flush();
        QCoreApplication::processEvents();
        if (i + 6 <= second)
            continue;
        SCOPED_TRACE(i);
        const QString shown = texts(u"blockText"_s).join(u'\n');
        ASSERT_TRUE(shown.contains(u"if a&lt;b then"_s) || shown.contains(u"if a<b then"_s))
            << shown.toStdString();
        ASSERT_TRUE(shown.contains(u"Second paragraph here."_s)) << shown.toStdString();
    }
    EXPECT_EQ(all(u"tableBlock"_s).size(), 1);
    EXPECT_TRUE(texts(u"blockText"_s).join(u'\n').contains(u"Third paragraph"_s));
}

// A long answer streamed in small pieces; pictures of it half-way and finished.
TEST_F(RillmarkView, StreamedAnswerScreenshots)
{
    const QString answer =
        u"# Trip plan\n\nHere is a **short plan** with *a few* notes and `code`, plus a "
        "[link](https://example.com).\n\n## Steps\n\n1. Pack the **bags**\n2. Check the "
        "~~old~~ new tickets\n   - nested note\n\n> A quote with a list:\n> - first\n> - second\n\n"
        "```python\ndef pack(items):\n    return [i for i in items if i]  # keep truthy\n```\n\n"
        "| City | Days | Cost |\n|:--|:-:|--:|\n| Lisbon | 3 | 420 |\n| Porto | 2 | 260 |\n\n"
        "---\n\nThat is **all for now**, enjoy the trip."_s;
    for (bool dark : {true, false}) {
        QQuickItem *root = load(kView, {}, {760, 900});
        ASSERT_NE(root, nullptr);
        root->setProperty("color", dark ? u"#16181C"_s : u"#FAFAFA"_s);
        auto *view = find<QQuickItem>(u"view"_s);
        view->setProperty("useMarkdown", false);
        view->setProperty("textColor", dark ? QColor(0xC5, 0xC9, 0xD2) : QColor(0x22, 0x24, 0x28));
        view->setProperty("linkColor", dark ? QColor(0x7C, 0xC4, 0xFF) : QColor(0x1A, 0x5F, 0xB4));
        auto *doc = qvariant_cast<rillmark::RillmarkDocument *>(view->property("document"));
        ASSERT_NE(doc, nullptr);
        const qsizetype half = answer.indexOf(u"| Porto"_s) - 20;
        for (qsizetype i = 0; i < half; i += 7)
            doc->append(answer.mid(i, std::min<qsizetype>(7, half - i)));
        doc->flush();
        QCoreApplication::processEvents();
        const QString mid = texts(u"blockText"_s).join(u'\n');
        EXPECT_FALSE(mid.contains(u"**"_s)) << mid.toStdString();
        EXPECT_TRUE(screenshot(screenshotPath(dark ? u"stream-mid-dark"_s : u"stream-mid-light"_s)));
        doc->append(answer.mid(half));
        doc->finish();
        doc->flush();
        QCoreApplication::processEvents();
        EXPECT_EQ(all(u"tableBlock"_s).size(), 1);
        EXPECT_TRUE(osvara::test::waitFor([&] {
            const auto codes = all(u"codeText"_s);
            return !codes.isEmpty() && codes.first()->property("text").toString().contains(u"<span"_s);
        }));
        EXPECT_TRUE(screenshot(screenshotPath(dark ? u"stream-done-dark"_s : u"stream-done-light"_s)));
        TearDown();
        SetUp();
    }
}

TEST_F(RillmarkView, FirstViewWarmsUpEveryBlockKindOffScreenOnceAndDropsIt)
{
    rillmark::RillmarkDocument::setWarmUpOnFirstView(true);
    show(u"Just a line.\n"_s);
    auto *warmUp = find<QQuickItem>(u"rillmarkWarmUp"_s);
    ASSERT_NE(warmUp, nullptr);
    EXPECT_TRUE(warmUp->property("active").toBool());
    QQuickItem *inside = qvariant_cast<QQuickItem *>(warmUp->property("item"));
    ASSERT_NE(inside, nullptr);
    for (const QString &name :
         {u"codeBlock"_s, u"tableBlock"_s, u"listBlock"_s, u"quoteBlock"_s, u"tableCell"_s})
        EXPECT_FALSE(visualDescendants(inside, name).isEmpty()) << name.toStdString();
    // Out of the window, and the view's column holds only the real block.
    EXPECT_LT(warmUp->mapToScene({0, 0}).x() + inside->width(), 0);
    auto *view = find<QQuickItem>(u"view"_s);
    EXPECT_EQ(all(u"block-paragraph"_s).size() - visualDescendants(inside, u"block-paragraph"_s).size(), 1);
    EXPECT_LT(view->height(), 100);
    // A selection of everything holds the real block only.
    QObject *selection = qvariant_cast<QObject *>(view->property("selection"));
    ASSERT_NE(selection, nullptr);
    QMetaObject::invokeMethod(selection, "selectAll");
    EXPECT_EQ(selection->property("selectedText").toString(), u"Just a line."_s);
    // Asked once per program: a later view does not warm up.
    rillmark::RillmarkDocument doc;
    EXPECT_FALSE(doc.takeWarmUp());
    EXPECT_TRUE(osvara::test::waitFor([&] { return !warmUp->property("active").toBool(); }));
}

} // namespace
