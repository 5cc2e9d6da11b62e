#include "qml_test.h"
#include "render/rillmark_document.h"
#include "render/text_selection.h"
#include "wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSValue>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kView = R"(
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
    QQuickItem *show(const QString &markdown, bool selectable = true)
    {
        QQuickItem *root = load(kView);
        EXPECT_NE(root, nullptr);
        _view = find<QQuickItem>(u"view"_s);
        _view->setProperty("selectable", selectable);
        _view->setProperty("markdown", markdown);
        // The blocks are placed when the window polishes before its next frame.
        bool drawn = false;
        const auto connection = QObject::connect(&window(), &QQuickWindow::frameSwapped, &window(), [&] { drawn = true; });
        window().update();
        osvara::test::waitFor([&] { return drawn; }, 2000);
        QObject::disconnect(connection);
        window().requestActivate();
        osvara::test::waitFor([this] { return QGuiApplication::focusWindow() == &window(); }, 2000);
        QGuiApplication::clipboard()->setText(u"untouched"_s);
        return root;
    }

    // A point of a block text, in the window.
    static QPoint at(QQuickItem *item, qreal x, qreal y) { return item->mapToScene(QPointF(x, y)).toPoint(); }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(&window(), from + (to - from) * step / 8);
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, to);
    }

    rillmark::TextSelection *selection() const
    {
        return qvariant_cast<rillmark::TextSelection *>(_view->property("selection"));
    }

    QQuickItem *_view = nullptr;
};

TEST_F(RillmarkSelection, DragAcrossTwoParagraphsThenCtrlCCopiesBothParts)
{
    show(u"Alpha bravo charlie delta.\n\nEcho foxtrot golf hotel india.\n\nJuliet kilo.\n"_s);
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 3);
    // From the start of the first paragraph to the middle of the second.
    drag(at(texts[0], 1, texts[0]->height() / 2), at(texts[1], texts[1]->implicitWidth() / 2,
                                                          texts[1]->height() / 2));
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
    EXPECT_TRUE(u"Echo foxtrot golf hotel india."_s.startsWith(second)) << qPrintable(second);
    EXPECT_LT(second.size(), 30);
}

TEST_F(RillmarkSelection, DraggingUpwardsSelectsTheSameTextAndAClickClearsIt)
{
    show(u"One two three.\n\nFour five six.\n"_s);
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 2);
    // From past the end of the second paragraph up to the start of the first.
    drag(at(texts[1], texts[1]->width() - 2, texts[1]->height() / 2), at(texts[0], 1, texts[0]->height() / 2));
    EXPECT_EQ(selection()->selectedText(), u"One two three.\n\nFour five six."_s);

    QTest::mouseClick(&window(), Qt::LeftButton, {}, at(texts[0], 5, texts[0]->height() / 2));
    EXPECT_FALSE(selection()->hasSelection());
    EXPECT_TRUE(osvara::test::waitFor([&] { return all(u"selectionMarks"_s).isEmpty(); }, 2000));
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"untouched"_s);
}

TEST_F(RillmarkSelection, ContextMenuSelectsAllBlocksAndCopiesThemJoinedByBlankLines)
{
    show(u"# Title\n\nSome *text*.\n\n- first item\n- second item\n\n> quoted\n\n```python\nx = 1\ny = 2\n```\n"_s);
    const auto texts = all(u"blockText"_s);
    ASSERT_FALSE(texts.isEmpty());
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
    EXPECT_FALSE(copy->property("enabled").toBool());
    QMetaObject::invokeMethod(selectAll, "triggered");
    EXPECT_TRUE(copy->property("enabled").toBool());
    QMetaObject::invokeMethod(copy, "triggered");
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"Title\n\nSome text.\n\nfirst item\n\nsecond item\n\nquoted\n\nx = 1\ny = 2"_s);
}

TEST_F(RillmarkSelection, AClickOnALinkOpensItAndSelectsNothing)
{
    QQuickItem *root = show(u"See [the docs](https://example.com/docs) for more.\n"_s);
    QQuickItem *text = all(u"blockText"_s).value(0);
    ASSERT_NE(text, nullptr);
    // Find the link by walking along the line.
    QPoint link;
    for (qreal x = 0; x < text->width(); x += 2) {
        QString hit;
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, hit), Q_ARG(qreal, x), Q_ARG(qreal, text->height() / 2));
        if (!hit.isEmpty()) {
            link = at(text, x + 4, text->height() / 2);
            break;
        }
    }
    ASSERT_FALSE(link.isNull());
    QTest::mouseClick(&window(), Qt::LeftButton, {}, link);
    EXPECT_EQ(root->property("opened").toStringList(), QStringList{u"https://example.com/docs"_s});
    EXPECT_FALSE(selection()->hasSelection());
}

TEST_F(RillmarkSelection, NothingIsSelectedWhenTheViewIsNotSelectable)
{
    show(u"One two three.\n\nFour five six.\n"_s, false);
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 2);
    drag(at(texts[0], 1, texts[0]->height() / 2), at(texts[1], texts[1]->width() - 2, texts[1]->height() / 2));
    EXPECT_FALSE(selection()->hasSelection());
    EXPECT_TRUE(all(u"selectionMarks"_s).isEmpty());
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"untouched"_s);
}

} // namespace

namespace {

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
    auto selectionOf = [](QQuickItem *view) { return qvariant_cast<rillmark::TextSelection *>(view->property("selection")); };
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
        const QPoint a = from->mapToScene(QPointF(fromStart ? 1 : from->width() - 2, from->height() / 2)).toPoint();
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
    EXPECT_EQ(root->property("contentY").toReal(), 0.0);
    EXPECT_EQ(selectionOf(first)->selectedText(), u"One two three.\n\nFour five six."_s);

    const auto secondTexts = textsOf(second);
    ASSERT_EQ(secondTexts.size(), 2);
    drag(secondTexts[0], secondTexts[1], true);
    EXPECT_FALSE(selectionOf(first)->hasSelection());
    EXPECT_EQ(selectionOf(second)->selectedText(), u"Seven eight.\n\nNine ten."_s);

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Seven eight.\n\nNine ten."_s);
}

} // namespace

namespace {

TEST_F(RillmarkSelection, ATextReachedInOneStepDrawsItsPartAtOnce)
{
    show(u"Alpha bravo.\n\nCharlie delta.\n"_s);
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 2);
    auto inView = [this](QQuickItem *text, qreal x) { return _view->mapFromItem(text, QPointF(x, text->height() / 2)); };
    selection()->begin(inView(texts[0], 1));
    selection()->extend(inView(texts[1], texts[1]->implicitWidth() / 2));
    const auto marks = all(u"selectionMarks"_s);
    ASSERT_EQ(marks.size(), 2);
    for (QQuickItem *mark : marks)
        EXPECT_FALSE(mark->property("rects").value<QJSValue>().toVariant().toList().isEmpty());
}

} // namespace
