// BlockColumn stacks its children as a Column does, through every change a growing block makes.
#include "qml_test.h"
#include "render/block_column.h"
#include "wait.h"

#include <QQmlProperty>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The same children in a Column and in a BlockColumn, driven by one model of heights.
const QByteArray kColumns = R"(
import QtQuick
import Rillmark
Item {
    width: 400; height: 800
    property var heights: [20, 30, 0, 15]
    property var hidden: []
    property real gap: 4
    Column {
        objectName: "column"
        spacing: parent.gap
        Repeater {
            model: heights.length
            delegate: Rectangle {
                required property int index
                objectName: "reference"
                width: 100
                height: heights[index]
                visible: hidden.indexOf(index) < 0
            }
        }
    }
    BlockColumn {
        objectName: "blockColumn"
        x: 200
        width: 100
        spacing: parent.gap
        Repeater {
            model: heights.length
            delegate: Rectangle {
                required property int index
                objectName: "placed"
                width: 100
                height: heights[index]
                visible: hidden.indexOf(index) < 0
            }
        }
    }
}
)";

struct ColumnStep {
    const char *name;
    const char *property; // heights, hidden or gap
    QVariant value;
};

class BlockColumnPlaces : public osvara::test::QmlTest, public ::testing::WithParamInterface<ColumnStep> {
protected:
    QList<qreal> ys(const QString &name)
    {
        QList<qreal> out;
        for (QQuickItem *item : all(name))
            out << (item->isVisible() ? item->y() : -1);
        return out;
    }
    bool same()
    {
        QQuickItem *column = find(u"column"_s);
        QQuickItem *blocks = find(u"blockColumn"_s);
        return ys(u"reference"_s) == ys(u"placed"_s) && column->height() == blocks->height();
    }
};

TEST_P(BlockColumnPlaces, LikeAColumn)
{
    QQuickItem *root = load(kColumns, {}, {400, 800});
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return same(); }));
    EXPECT_EQ(ys(u"placed"_s), (QList<qreal>{0, 24, 0, 58})); // the empty one takes no place
    root->setProperty(GetParam().property, GetParam().value);
    ASSERT_TRUE(osvara::test::waitFor([&] { return same(); }))
        << "Column " << QString::number(find(u"column"_s)->height()).toStdString() << " BlockColumn "
        << QString::number(find(u"blockColumn"_s)->height()).toStdString();
    EXPECT_GT(find(u"blockColumn"_s)->height(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BlockColumnPlaces,
    ::testing::Values(ColumnStep{"last_grows", "heights", QVariantList{20, 30, 0, 55}},
                      ColumnStep{"middle_grows", "heights", QVariantList{20, 70, 0, 15}},
                      ColumnStep{"empty_one_fills", "heights", QVariantList{20, 30, 9, 15}},
                      ColumnStep{"rows_added", "heights", QVariantList{20, 30, 0, 15, 8, 12, 40}},
                      ColumnStep{"rows_removed", "heights", QVariantList{20}},
                      ColumnStep{"one_hidden", "hidden", QVariantList{1}},
                      ColumnStep{"last_hidden", "hidden", QVariantList{3}},
                      ColumnStep{"other_spacing", "gap", 11.0}),
    [](const auto &param) { return std::string(param.param.name); });

// Children that a Repeater adds after the column was placed, at its end or between placed ones, and
// children that go: the column places them as a Column does.
const QByteArray kGrowingColumns = R"(
import QtQuick
import Rillmark
Item {
    width: 400; height: 800
    property ListModel rows: ListModel {
        ListElement { size: 20 }
        ListElement { size: 30 }
    }
    function append(size) { rows.append({ size: size }) }
    function insert(at, size) { rows.insert(at, { size: size }) }
    function remove(at) { rows.remove(at) }
    function resize(at, size) { rows.setProperty(at, "size", size) }
    Column {
        objectName: "column"
        spacing: 4
        Repeater {
            model: rows
            delegate: Rectangle { required property int size; objectName: "reference"; width: 100; height: size }
        }
    }
    BlockColumn {
        objectName: "blockColumn"
        x: 200
        width: 100
        spacing: 4
        Repeater {
            model: rows
            delegate: Rectangle { required property int size; objectName: "placed"; width: 100; height: size }
        }
    }
}
)";

class BlockColumnGrows : public BlockColumnPlaces {
protected:
    // The children's sizes from top to bottom, when they stand one below the other `spacing` apart
    // from 0 and the column is as tall as they are; empty otherwise.
    QList<int> stacked(const QString &name, const QString &columnName)
    {
        QList<QQuickItem *> items = all(name);
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QList<int> sizes;
        qreal y = 0;
        for (QQuickItem *item : items) {
            if (item->y() != y)
                return {};
            sizes << int(item->height());
            y += item->height() + 4;
        }
        if (find(columnName)->height() != (items.isEmpty() ? 0 : y - 4))
            return {};
        return sizes;
    }
};

TEST_F(BlockColumnGrows, AsChildrenComeAndGoAnywhere)
{
    QQuickItem *root = load(kGrowingColumns, {}, {400, 800});
    ASSERT_NE(root, nullptr);
    QList<int> sizes{20, 30};
    ASSERT_TRUE(osvara::test::waitFor([&] { return stacked(u"placed"_s, u"blockColumn"_s) == sizes; }));
    const struct {
        const char *call;
        int at;
        int size;
    } steps[] = {
        {"append", -1, 25}, {"append", -1, 5}, {"insert", 1, 40},  {"insert", 0, 12},
        {"resize", 2, 8},   {"remove", 1, 0},  {"append", -1, 17},
    };
    for (const auto &step : steps) {
        const std::string call = step.call;
        bool called = false;
        if (call == "append") {
            called = QMetaObject::invokeMethod(root, step.call, Q_ARG(QVariant, step.size));
            sizes << step.size;
        } else if (call == "remove") {
            called = QMetaObject::invokeMethod(root, step.call, Q_ARG(QVariant, step.at));
            sizes.removeAt(step.at);
        } else {
            called = QMetaObject::invokeMethod(root, step.call, Q_ARG(QVariant, step.at),
                                               Q_ARG(QVariant, step.size));
            if (call == "insert")
                sizes.insert(step.at, step.size);
            else
                sizes[step.at] = step.size;
        }
        ASSERT_TRUE(called) << call;
        ASSERT_TRUE(osvara::test::waitFor([&] {
            return stacked(u"reference"_s, u"column"_s) == sizes &&
                   stacked(u"placed"_s, u"blockColumn"_s) == sizes;
        })) << call;
    }
}

// Forty children of 50 in a column placed 100 below the top of its viewport: those wholly more than
// the margin outside the shown part are drawn at opacity 0 and keep their places; a shown part that
// moves draws others, and an unbounded one draws all.
const QByteArray kViewportColumn = R"(
import QtQuick
import Rillmark
Item {
    id: viewport
    width: 400; height: 800
    property real shownTop: -1e9
    property real shownBottom: 1e9
    BlockColumn {
        objectName: "blockColumn"
        y: 100
        width: 100
        viewport: viewport
        viewportTop: viewport.shownTop
        viewportBottom: viewport.shownBottom
        Repeater {
            model: 40
            delegate: Rectangle { objectName: "placed"; width: 100; height: 50 }
        }
    }
}
)";

class BlockColumnDraws : public BlockColumnPlaces {
protected:
    // The children drawn, by place.
    QList<int> drawn()
    {
        QList<QQuickItem *> items = all(u"placed"_s);
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QList<int> out;
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->opacity() > 0)
                out << i;
        return out;
    }
    static QList<int> range(int first, int last)
    {
        QList<int> out;
        for (int i = first; i <= last; ++i)
            out << i;
        return out;
    }
};

TEST_F(BlockColumnDraws, OnlyTheChildrenNearTheShownPart)
{
    QQuickItem *root = load(kViewportColumn, {}, {400, 800});
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return find(u"blockColumn"_s)->height() == 2000; }));
    EXPECT_EQ(drawn(), range(0, 39));
    // Shown: 1,000 to 1,300 in the viewport, 900 to 1,200 in the column; drawn 500 to 1,600.
    root->setProperty("shownTop", 1000.0);
    root->setProperty("shownBottom", 1300.0);
    ASSERT_TRUE(osvara::test::waitFor([&] { return drawn() == range(9, 32); })) << drawn().size();
    root->setProperty("shownTop", 100.0);
    root->setProperty("shownBottom", 400.0);
    ASSERT_TRUE(osvara::test::waitFor([&] { return drawn() == range(0, 14); })) << drawn().size();
    // The column moving inside the viewport moves what is drawn with the next placement.
    find(u"blockColumn"_s)->setY(1100);
    root->setProperty("shownBottom", 720.0);
    ASSERT_TRUE(osvara::test::waitFor([&] { return drawn() == range(0, 0); })) << drawn().size();
    EXPECT_EQ(find(u"blockColumn"_s)->height(), 2000);
    root->setProperty("shownTop", -1e9);
    root->setProperty("shownBottom", 1e9);
    ASSERT_TRUE(osvara::test::waitFor([&] { return drawn() == range(0, 39); })) << drawn().size();
}

// A long column in a shown part near its top, growing at its end: each polish looks at the children
// placed anew and those drawn, not at every child, and the new ones far below are not drawn.
const QByteArray kGrowingViewportColumn = R"(
import QtQuick
import Rillmark
Item {
    id: viewport
    width: 400; height: 800
    property ListModel rows: ListModel {}
    function append(size) { rows.append({ size: size }) }
    function resize(at, size) { rows.setProperty(at, "size", size) }
    BlockColumn {
        objectName: "blockColumn"
        y: 100
        width: 100
        viewport: viewport
        viewportTop: 100
        viewportBottom: 400
        Repeater {
            model: viewport.rows
            delegate: Rectangle { required property int size; objectName: "placed"; width: 100; height: size }
        }
    }
}
)";

TEST_F(BlockColumnDraws, AGrowingEndLooksAtItsOwnChildrenOnly)
{
    QQuickItem *root = load(kGrowingViewportColumn, {}, {400, 800});
    ASSERT_NE(root, nullptr);
    auto *column = find<rillmark::BlockColumn>(u"blockColumn"_s);
    ASSERT_NE(column, nullptr);
    for (int k = 0; k < 200; ++k)
        ASSERT_TRUE(QMetaObject::invokeMethod(root, "append", Q_ARG(QVariant, 50)));
    ASSERT_TRUE(osvara::test::waitFor([&] { return column->height() == 200 * 50; }));
    // Shown: 100 to 400 in the viewport, 0 to 300 in the column; drawn down to 700.
    EXPECT_EQ(drawn(), range(0, 14));
    for (int step = 0; step < 10; ++step) {
        SCOPED_TRACE(step);
        const int count = 200 + step;
        ASSERT_TRUE(QMetaObject::invokeMethod(root, "append", Q_ARG(QVariant, 20)));
        ASSERT_TRUE(QMetaObject::invokeMethod(root, "resize", Q_ARG(QVariant, count), Q_ARG(QVariant, 50)));
        ASSERT_TRUE(osvara::test::waitFor([&] { return column->height() == (count + 1) * 50; }));
        EXPECT_EQ(drawn(), range(0, 14));
        EXPECT_LE(column->lastPolishReach(), 20);
    }
    // The shown part moving to the end draws the end's children, and the top's no longer.
    column->setViewportTop(100 + 200 * 50);
    column->setViewportBottom(400 + 200 * 50);
    ASSERT_TRUE(osvara::test::waitFor([&] { return drawn() == range(191, 209); })) << drawn().size();
}

} // namespace
