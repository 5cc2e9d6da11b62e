/*
 * Drives text selection in a Rillmark view with synthetic mouse and key events in a window, then
 * checks the selected text, the clipboard and the drawn marks. The main fixture loads a scene,
 * hands it markdown and waits for a frame, because item positions mean nothing before layout.
 * Tests then look up texts by object name, map points in them to window coordinates, drag between
 * those points and read the result. Table drags and link clicks run as parameterised cases, while
 * a scene of its own puts two views inside a scroller.
 */
#include "qml_test.h"
#include "render/rillmark_document.h"
#include "render/text_selection.h"
#include "wait.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJSValue>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The root gathers each activated URL in `opened`, so a test can read which links were opened, and
// how often, from the item that load() returns. The view sits at 20, 20, so item coordinates
// differ from window coordinates and must be mapped.
const QByteArray kSelectionView = R"(
import QtQuick
import Rillmark
Rectangle {
    width: 760; height: 900
    color: "#16181C"
    property alias view: view
    property var opened: []
    Rillmark {
        id: view
        objectName: "view"
        x: 20; y: 20
        width: 720
        selectable: true
        onLinkActivated: url => parent.opened.push(url)
    }
}
)";

class RillmarkSelection : public osvara::test::QmlTest {
protected:
    // Must run before anything that uses _view or selection(). Width and selectability are set
    // ahead of the markdown, and the frame comes after it, so that callers measure texts already
    // laid out at the requested width. Each call loads the scene again, so items found earlier
    // should not be used afterwards.
    QQuickItem *show(const QString &markdown, bool selectable = true, qreal width = 720)
    {
        QQuickItem *root = load(kSelectionView);
        EXPECT_NE(root, nullptr);
        _view = find<QQuickItem>(u"view"_s);
        _view->setProperty("selectable", selectable);
        _view->setWidth(width);
        _view->setProperty("markdown", markdown);
        nextFrame();
        window().requestActivate();
        // Key shortcuts and, on some platforms, clipboard access depend on the window being
        // active. The result is not checked: without focus the test goes on, and its own
        // expectations decide.
        osvara::test::waitFor([this] { return QGuiApplication::focusWindow() == &window(); }, 2000);
        // A known text rather than an empty clipboard: tests where Ctrl+C must do nothing expect
        // to find it again, which also tells "not copied" from "copied an empty string".
        QGuiApplication::clipboard()->setText(u"untouched"_s);
        return root;
    }

    // The blocks are placed when the window polishes before its next frame.
    void nextFrame()
    {
        // The connection is made before the update is requested, so the swap cannot be missed.
        // With the window as context object the lambda runs in the window's thread even if the
        // signal comes from a render thread. It captures a local by reference, hence the
        // disconnect before returning.
        bool drawn = false;
        const auto connection =
            QObject::connect(&window(), &QQuickWindow::frameSwapped, &window(), [&] { drawn = true; });
        window().update();
        osvara::test::waitFor([&] { return drawn; }, 2000);
        QObject::disconnect(connection);
    }

    // A point of a block text, in the window.
    static QPoint at(QQuickItem *item, qreal x, qreal y) { return item->mapToScene(QPointF(x, y)).toPoint(); }

    // Both points are in window coordinates. The moves go in eight steps, so the view sees a
    // gradual drag instead of a jump.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&window(), Qt::LeftButton, {}, from);
        // Multiplying before dividing keeps the rounding error from adding up: for a distance of
        // 100 the first step is 12.5, rounded to 13, and the eighth is exactly 100, so the last
        // move lands on the release point.
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(&window(), from + (to - from) * step / 8);
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, to);
    }

    // Reads the object through the view's QML property each time, so it follows the view that
    // show() set last. The cast gives null if the property holds another type.
    rillmark::TextSelection *selection() const
    {
        return qvariant_cast<rillmark::TextSelection *>(_view->property("selection"));
    }

    // Null until show() has run; not owned here.
    QQuickItem *_view = nullptr;
};

TEST_F(RillmarkSelection, DragAcrossTwoParagraphsThenCtrlCCopiesBothParts)
{
    show(u"Alpha bravo charlie delta.\n\nEcho foxtrot golf hotel india.\n\nJuliet kilo.\n"_s);
    // The indices used below rely on the texts coming back in document order.
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 3);
    // From the start of the first paragraph to the middle of the second.
    drag(at(texts[0], 1, texts[0]->height() / 2),
         at(texts[1], texts[1]->implicitWidth() / 2, texts[1]->height() / 2));
    // The end point used implicitWidth, the width of the words themselves. The item may be as wide
    // as the view, and half of that could lie past the last word.
    ASSERT_TRUE(selection()->hasSelection());
    // Both paragraphs show their part (the second's made on the drag's last step), the third none.
    const auto marks = all(u"selectionMarks"_s);
    ASSERT_EQ(marks.size(), 2);
    for (QQuickItem *mark : marks)
        EXPECT_GT(mark->childItems().size(), 1) << "no rectangle drawn"; // its Repeater and a rectangle

    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    const QString first = u"Alpha bravo charlie delta.\n\n"_s;
    ASSERT_TRUE(copied.startsWith(first)) << qPrintable(copied);
    const QString second = copied.mid(first.size());
    EXPECT_FALSE(second.isEmpty());
    // Where the middle of the line falls depends on the font, so only a prefix is required. The
    // whole sentence has 30 characters, so a size below 30 proves that the selection stopped
    // inside it.
    EXPECT_TRUE(u"Echo foxtrot golf hotel india."_s.startsWith(second)) << qPrintable(second);
    EXPECT_LT(second.size(), 30);
}

TEST_F(RillmarkSelection, DraggingUpwardsSelectsTheSameTextAndAClickClearsIt)
{
    show(u"One two three.\n\nFour five six.\n"_s);
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 2);
    // From past the end of the second paragraph up to the start of the first.
    drag(at(texts[1], texts[1]->width() - 2, texts[1]->height() / 2),
         at(texts[0], 1, texts[0]->height() / 2));
    // The drag began in the later paragraph, yet the text comes out in document order.
    EXPECT_EQ(selection()->selectedText(), u"One two three.\n\nFour five six."_s);

    QTest::mouseClick(&window(), Qt::LeftButton, {}, at(texts[0], 5, texts[0]->height() / 2));
    EXPECT_FALSE(selection()->hasSelection());
    // Polled because the marks may outlive the selection for a moment, whereas hasSelection() must
    // be false right after the click.
    EXPECT_TRUE(osvara::test::waitFor([&] { return all(u"selectionMarks"_s).isEmpty(); }));
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"untouched"_s);
}

TEST_F(RillmarkSelection, ContextMenuSelectsAllBlocksAndCopiesThemJoinedByBlankLines)
{
    show(
        u"# Title\n\nSome *text*.\n\n- first item\n- second item\n\n> quoted\n\n```python\nx = 1\ny = 2\n```\n"_s);
    const auto texts = all(u"blockText"_s);
    ASSERT_FALSE(texts.isEmpty());
    // The menu entries are looked up only after this click, and by polling, so they may be created
    // on demand.
    QTest::mouseClick(&window(), Qt::RightButton, {}, at(texts[0], 4, texts[0]->height() / 2));
    QObject *selectAll = nullptr;
    QObject *copy = nullptr;
    osvara::test::waitFor([&] {
        for (QObject *o : _view->findChildren<QObject *>()) {
            if (o->objectName() == u"selectionSelectAll")
                selectAll = o;
            if (o->objectName() == u"selectionCopy")
                copy = o;
        }
        return selectAll && copy;
    });
    ASSERT_NE(selectAll, nullptr);
    ASSERT_NE(copy, nullptr);
    // With nothing selected yet, Copy must be disabled; selecting all has to enable it without the
    // menu being reopened.
    EXPECT_FALSE(copy->property("enabled").toBool());
    // Invoking the signal by name runs the entry's handler without aiming the mouse at the menu.
    // That does not depend on the entry being enabled, which is why the enabled state is checked
    // separately.
    QMetaObject::invokeMethod(selectAll, "triggered");
    EXPECT_TRUE(copy->property("enabled").toBool());
    QMetaObject::invokeMethod(copy, "triggered");
    // The markup is gone: no hash, asterisks, bullets, quote sign or fence. Each list item counts
    // as a block of its own and gets a blank line, while the line break inside the code block
    // stays single.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"Title\n\nSome text.\n\nfirst item\n\nsecond item\n\nquoted\n\nx = 1\ny = 2"_s);
}

// A click on a link opens it and selects nothing, in running text and in a table cell alike.
struct LinkCase {
    const char *name;
    const char *markdown;
    // Object name of the text item to search; the first one with that name must contain the link
    // and offer linkAt.
    const char *textName;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class RillmarkSelectionLinks : public RillmarkSelection, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(RillmarkSelectionLinks, AClickOnALinkOpensItAndSelectsNothing)
{
    QQuickItem *root = show(QString::fromUtf8(GetParam().markdown));
    // value(0) gives null for an empty list, which the assertion catches, where an index would run
    // out of range.
    QQuickItem *text = all(QString::fromUtf8(GetParam().textName)).value(0);
    ASSERT_NE(text, nullptr);
    // Find the link by walking along the line.
    QPoint link;
    // Probes the middle height every 2 pixels. The first hit can be the very edge of the link, so
    // the click goes 4 pixels further: a hit at x = 30 is clicked at 34.
    for (qreal x = 0; x < text->width(); x += 2) {
        QString hit;
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, hit), Q_ARG(qreal, x),
                                  Q_ARG(qreal, text->height() / 2));
        if (!hit.isEmpty()) {
            link = at(text, x + 4, text->height() / 2);
            break;
        }
    }
    // A null point is 0, 0 and means that no link was found. It cannot be a real hit, since the
    // view starts at 20, 20.
    ASSERT_FALSE(link.isNull());
    QTest::mouseClick(&window(), Qt::LeftButton, {}, link);
    // Comparing the whole list also fails if one click opened the link twice.
    EXPECT_EQ(root->property("opened").toStringList(), QStringList{u"https://example.com/docs"_s});
    EXPECT_FALSE(selection()->hasSelection());
}

// The table's first column is right-aligned, so its text need not start at the item's left edge;
// the walk along the line copes with that.
const LinkCase kLinkCases[] = {
    {"Paragraph", "See [the docs](https://example.com/docs) for more.\n", "blockText"},
    {"TableCell", "| Why | Where |\n|--:|---|\n| see [the docs](https://example.com/docs) | home |\n",
     "tableCell"},
};

// The generated names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, RillmarkSelectionLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(RillmarkSelection, NothingIsSelectedWhenTheViewIsNotSelectable)
{
    show(u"One two three.\n\nFour five six.\n"_s, false);
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 2);
    drag(at(texts[0], 1, texts[0]->height() / 2),
         at(texts[1], texts[1]->width() - 2, texts[1]->height() / 2));
    // The same kind of drag selects text when the view is selectable, so the flag alone makes the
    // difference here.
    EXPECT_FALSE(selection()->hasSelection());
    EXPECT_TRUE(all(u"selectionMarks"_s).isEmpty());
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"untouched"_s);
}

} // namespace

namespace {

// The content is at least 800 high in a Flickable of 400, so it can scroll vertically. Without
// that room, an unchanged contentY would prove nothing.
const QByteArray kTwoViewsInAFlickable = R"(
import QtQuick
import Rillmark
Flickable {
    width: 760; height: 400
    contentHeight: column.height + 800
    property alias first: first
    property alias second: second
    Column {
        id: column
        x: 20; y: 20
        spacing: 40
        Rillmark { id: first; objectName: "first"; width: 720; selectable: true; markdown: "One two three.\n\nFour five six." }
        Rillmark { id: second; objectName: "second"; width: 720; selectable: true; markdown: "Seven eight.\n\nNine ten." }
    }
}
)";

class RillmarkSelectionInAScroller : public osvara::test::QmlTest {};

TEST_F(RillmarkSelectionInAScroller, ADragSelectsInsteadOfScrollingAndOneViewSelectsAtATime)
{
    QQuickItem *root = load(kTwoViewsInAFlickable);
    ASSERT_NE(root, nullptr);
    bool drawn = false;
    QObject::connect(&window(), &QQuickWindow::frameSwapped, &window(), [&] { drawn = true; });
    window().update();
    osvara::test::waitFor([&] { return drawn; }, 2000);
    window().requestActivate();
    osvara::test::waitFor([this] { return QGuiApplication::focusWindow() == &window(); }, 2000);

    auto *first = root->findChild<QQuickItem *>(u"first"_s);
    auto *second = root->findChild<QQuickItem *>(u"second"_s);
    auto selectionOf = [](QQuickItem *view) {
        return qvariant_cast<rillmark::TextSelection *>(view->property("selection"));
    };
    // Collects the texts below one view only, parents before children and siblings in child order.
    // The walk is a std::function because a lambda cannot call itself by its own auto name.
    auto textsOf = [](QQuickItem *view) {
        QList<QQuickItem *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == u"blockText")
                out << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(view);
        return out;
    };
    // From the start of one text to the end of another, or from its end to the start of the other.
    auto drag = [this](QQuickItem *from, QQuickItem *to, bool fromStart) {
        // In a text 720 wide, dragging from the start goes from x = 1 in one text to its target's
        // width less 2, and the other direction from 718 to x = 1. The small insets keep both
        // points inside the items.
        const QPoint a =
            from->mapToScene(QPointF(fromStart ? 1 : from->width() - 2, from->height() / 2)).toPoint();
        const QPoint b = to->mapToScene(QPointF(fromStart ? to->width() - 2 : 1, to->height() / 2)).toPoint();
        QTest::mousePress(&window(), Qt::LeftButton, {}, a);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(&window(), a + (b - a) * step / 8);
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, b);
    };

    const auto firstTexts = textsOf(first);
    ASSERT_EQ(firstTexts.size(), 2);
    // Upwards from the second paragraph to the first: a scroller would follow such a drag.
    drag(firstTexts[1], firstTexts[0], false);
    // Checked right after the release: had the Flickable taken the drag over, its content would
    // have moved.
    EXPECT_EQ(root->property("contentY").toReal(), 0.0);
    EXPECT_EQ(selectionOf(first)->selectedText(), u"One two three.\n\nFour five six."_s);

    const auto secondTexts = textsOf(second);
    ASSERT_EQ(secondTexts.size(), 2);
    drag(secondTexts[0], secondTexts[1], true);
    // Starting a selection in the second view has to clear the first one's, although each view has
    // its own selection object.
    EXPECT_FALSE(selectionOf(first)->hasSelection());
    EXPECT_EQ(selectionOf(second)->selectedText(), u"Seven eight.\n\nNine ten."_s);

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    // Both views are in the same window, so this also shows that the shortcut reaches the view
    // holding the selection.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Seven eight.\n\nNine ten."_s);
}

} // namespace

namespace {

TEST_F(RillmarkSelection, ATextReachedInOneStepDrawsItsPartAtOnce)
{
    show(u"Alpha bravo.\n\nCharlie delta.\n"_s);
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 2);
    auto inView = [this](QQuickItem *text, qreal x) {
        return _view->mapFromItem(text, QPointF(x, text->height() / 2));
    };
    // Calls the selection directly, in view coordinates, with no mouse events in between. The
    // second text goes from untouched to selected in the single extend() call.
    selection()->begin(inView(texts[0], 1));
    selection()->extend(inView(texts[1], texts[1]->implicitWidth() / 2));
    const auto marks = all(u"selectionMarks"_s);
    ASSERT_EQ(marks.size(), 2);
    // No frame is awaited before this, so the marks and their rectangles must exist as soon as
    // extend() returns. The rectangles are a JavaScript array, hence the way through QJSValue to a
    // list.
    for (QQuickItem *mark : marks)
        EXPECT_FALSE(mark->property("rects").value<QJSValue>().toVariant().toList().isEmpty());
}

} // namespace

namespace {

// A paragraph, a table and a paragraph; the table's columns start, centre and end their text, and its
// last row has an empty cell in the middle.
constexpr const char *kTableAnswer = "Intro paragraph here.\n\n| Name | Qty | Note |\n|:--|:-:|--:|\n"
                                     "| pear | 3 | ripe |\n| fig | 12 | dried figs |\n| kiwi | | sour |\n\n"
                                     "Closing words.\n";
// Five columns of at least 148 in a view 400 wide: the table scrolls sideways.
constexpr const char *kWideTable = "Above the table.\n\n| A | B | C | D | E |\n|---|---|---|---|---|\n"
                                   "| a1 | b1 | c1 | d1 | e1 |\n| a2 | b2 | c2 | d2 | e2 |\n";

// Where a drag begins or ends: the index-th text of that object name, at a place along its line (the
// text's own start, middle or just past its end, whatever its alignment), or beside the table.
enum class Along { Start, Middle, PastEnd, BeforeTable, BeyondTable };
// The index counts within one object name, so header cells and body cells are numbered separately,
// the body row by row. In a table of three columns, tableCell 5 is the third cell of the second
// body row.
struct Spot {
    const char *textName;
    int index;
    Along along;
};

struct TableDragCase {
    const char *name;
    const char *markdown;
    qreal width;
    qreal scrolledTo; // the table's sideways scroll before the drag
    Spot from;
    Spot to;
    // What Ctrl+C copies: `before`, then (when given) a non-empty part of `partial` (its start when
    // the drag ends inside it, its end when it begins there), then `after`.
    const char *before;
    // Null when the drag ends on cell borders; then `before` and `after` together must be the
    // entire copied text.
    const char *partial;
    bool partialIsStart;
    const char *after;
    int marked; // texts that show a selected part
};

void PrintTo(const TableDragCase &c, std::ostream *os)
{
    *os << c.name;
}

class RillmarkTableSelection : public RillmarkSelection, public ::testing::WithParamInterface<TableDragCase> {
protected:
    // Gives a window point for the current layout and scroll position, so it has to be called
    // after any scrolling. A missing text records a failure and yields a null point instead of a
    // crash.
    QPoint spot(const Spot &s)
    {
        QQuickItem *text = all(QString::fromUtf8(s.textName)).value(s.index);
        EXPECT_NE(text, nullptr) << s.textName << " " << s.index;
        if (!text)
            return {};
        const qreal natural = text->implicitWidth();
        const int align = text->property("horizontalAlignment").toInt();
        // Finds where the words begin inside the item. With an item 100 wide and words 40 wide,
        // that is 60 when right-aligned, 30 when centred and 0 otherwise.
        const qreal left = align == Qt::AlignRight     ? text->width() - natural
                           : align == Qt::AlignHCenter ? (text->width() - natural) / 2
                                                       : 0;
        const qreal y = text->height() / 2;
        QQuickItem *table = all(u"tableBlock"_s).value(0);
        switch (s.along) {
        case Along::Start:
            return at(text, left + 1, y);
        case Along::Middle:
            return at(text, left + natural / 2, y);
        case Along::PastEnd:
            return at(text, left + natural + 3, y);
        case Along::BeforeTable:
            // Beside the table the named text only chooses the row through its height; the
            // horizontal place comes from the table itself. So a cell that is scrolled out of
            // sight can still name a row.
            return QPoint(int(table->mapToScene({0, 0}).x()) - 10, at(text, 0, y).y());
        case Along::BeyondTable:
            return QPoint(int(table->mapToScene({table->width(), 0}).x()) + 20, at(text, 0, y).y());
        }
        return {};
    }
};

TEST_P(RillmarkTableSelection, DragCopiesTheCellsRowByRowAndMarksTheirParts)
{
    const TableDragCase &c = GetParam();
    show(QString::fromUtf8(c.markdown), true, c.width);
    QQuickItem *scroller = all(u"tableScroller"_s).value(0);
    ASSERT_NE(scroller, nullptr);
    if (c.scrolledTo > 0) {
        // A scroller can move at most by its content width less its own width. Five columns of 148
        // make 740, which leaves 340 in a view of 400, enough for the 296 used by the cases; the 1
        // is slack for rounding.
        ASSERT_GT(scroller->property("contentWidth").toReal(), scroller->width() + c.scrolledTo - 1);
        scroller->setProperty("contentX", c.scrolledTo);
        nextFrame();
    }
    // The spots are computed here, after the frame that applied the scroll; computed earlier they
    // would point at the old cell positions.
    drag(spot(c.from), spot(c.to));
    // The table's own scrolling does not take the drag over.
    EXPECT_EQ(scroller->property("contentX").toReal(), c.scrolledTo);
    EXPECT_EQ(all(u"selectionMarks"_s).size(), c.marked);
    nextFrame();
    QDir().mkpath(u"screenshots"_s);
    EXPECT_TRUE(screenshot(u"screenshots/table-selection-"_s + QString::fromUtf8(c.name) + u".png"_s));

    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    const QString before = QString::fromUtf8(c.before), after = QString::fromUtf8(c.after);
    ASSERT_TRUE(copied.startsWith(before)) << qPrintable(copied);
    ASSERT_TRUE(copied.endsWith(after)) << qPrintable(copied);
    // The start and end matches could overlap in a short text. This makes sure that the length of
    // the middle part computed next is not negative.
    ASSERT_GE(copied.size(), before.size() + after.size()) << qPrintable(copied);
    const QString part = copied.mid(before.size(), copied.size() - before.size() - after.size());
    if (!c.partial) {
        EXPECT_EQ(part, QString()) << qPrintable(copied);
        return;
    }
    const QString whole = QString::fromUtf8(c.partial);
    EXPECT_FALSE(part.isEmpty()) << qPrintable(copied);
    // The part must be real but incomplete: the drag stopped in the middle of the cell, at a
    // character that depends on the font.
    EXPECT_LT(part.size(), whole.size()) << qPrintable(copied);
    EXPECT_TRUE(c.partialIsStart ? whole.startsWith(part) : whole.endsWith(part)) << qPrintable(copied);
}

// A wide table shows its scroll bar, and dragging the bar scrolls the table without selecting text.
TEST_F(RillmarkSelection, AWideTableScrollsByItsBarWithoutSelecting)
{
    show(QString::fromUtf8(kWideTable), true, 400);
    QQuickItem *scroller = all(u"tableScroller"_s).value(0);
    QQuickItem *bar = all(u"tableScrollBar"_s).value(0);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // The bar's handle is sized once the table has been laid out.
    ASSERT_TRUE(osvara::test::waitFor([&] {
        nextFrame();
        return bar->width() > 0 && bar->property("size").toReal() > 0 && bar->property("size").toReal() < 1;
    }));
    const qreal handle = bar->property("size").toReal() * bar->width();
    // Size is a fraction of the bar: 0.5 of a bar 400 wide is a handle of 200, grabbed at 100. The
    // table is not scrolled yet, so the handle starts at the bar's left end.
    drag(at(bar, handle / 2, bar->height() / 2), at(bar, handle / 2 + 120, bar->height() / 2));
    EXPECT_GT(scroller->property("contentX").toReal(), 0);
    EXPECT_FALSE(selection()->hasSelection());

    // A table that fits has no bar.
    show(u"| A | B |\n|---|---|\n| 1 | 2 |\n"_s, true, 720);
    // The bar item exists for a fitting table too; only its visibility differs, so it must be
    // found first.
    QQuickItem *narrow = all(u"tableScrollBar"_s).value(0);
    ASSERT_NE(narrow, nullptr);
    EXPECT_FALSE(narrow->isVisible());
}

// Cells are joined by tabs and rows by line breaks. The marked count leaves out empty cells: the
// upward case has Qty and Note, two full rows, kiwi, sour and the last paragraph, which makes 11.
// That drag ends in Qty, but in document order the selection begins there, so the end of the word
// is copied. Stopping beside a row's start adds nothing of that row, not even the line break
// before it.
const TableDragCase kTableDrags[] = {
    {"FromAParagraphIntoTheSecondRow",
     kTableAnswer,
     720,
     0,
     {"blockText", 0, Along::Start},
     {"tableCell", 2, Along::Middle},
     "Intro paragraph here.\n\nName\tQty\tNote\npear\t3\t",
     "ripe",
     true,
     "",
     7},
    {"InsideOneCell",
     kTableAnswer,
     720,
     0,
     {"tableCell", 5, Along::Start},
     {"tableCell", 5, Along::Middle},
     "",
     "dried figs",
     true,
     "",
     1},
    {"UpFromTheLastParagraphIntoTheHeader",
     kTableAnswer,
     720,
     0,
     {"blockText", 1, Along::PastEnd},
     {"tableHeaderCell", 1, Along::Middle},
     "",
     "Qty",
     false,
     "\tNote\npear\t3\tripe\nfig\t12\tdried figs\nkiwi\t\tsour\n\nClosing words.",
     11},
    {"FromACellToBeyondTheTable",
     kTableAnswer,
     720,
     0,
     {"tableCell", 0, Along::Middle},
     {"tableCell", 3, Along::BeyondTable},
     "",
     "pear",
     false,
     "\t3\tripe\nfig\t12\tdried figs",
     6},
    {"CellsScrolledOutOnTheLeftCount",
     kWideTable,
     400,
     296,
     {"blockText", 0, Along::Start},
     {"tableCell", 8, Along::Middle},
     "Above the table.\n\nA\tB\tC\tD\tE\na1\tb1\tc1\td1\te1\na2\tb2\tc2\t",
     "d2",
     true,
     "",
     15},
    {"CellsScrolledOutOnTheRightCount",
     kWideTable,
     400,
     0,
     {"tableCell", 6, Along::Start},
     {"tableCell", 6, Along::BeyondTable},
     "b2\tc2\td2\te2",
     nullptr,
     false,
     "",
     4},
    {"BesideTheTableIsTheRowsStart",
     kWideTable,
     400,
     296,
     {"blockText", 0, Along::Start},
     {"tableCell", 5, Along::BeforeTable},
     "Above the table.\n\nA\tB\tC\tD\tE\na1\tb1\tc1\td1\te1",
     nullptr,
     false,
     "",
     11},
};

INSTANTIATE_TEST_SUITE_P(Drags, RillmarkTableSelection, ::testing::ValuesIn(kTableDrags),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(RillmarkSelection, SelectAllTakesTheTableBetweenItsParagraphs)
{
    show(QString::fromUtf8(kTableAnswer));
    selection()->selectAll();
    // The empty cell keeps its place as two tabs in a row, so the columns still line up when
    // pasted, and the table is set off from both paragraphs by blank lines.
    EXPECT_EQ(selection()->selectedText(), u"Intro paragraph here.\n\nName\tQty\tNote\npear\t3\tripe\n"
                                           "fig\t12\tdried figs\nkiwi\t\tsour\n\nClosing words."_s);
    // Every text with something in it shows its part: two paragraphs, three headers, eight cells.
    EXPECT_EQ(all(u"selectionMarks"_s).size(), 13);
}

} // namespace
