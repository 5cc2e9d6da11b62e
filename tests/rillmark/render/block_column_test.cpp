// BlockColumn stacks its children as a Column does, through every change a growing block makes.
#include "qml_test.h"
#include "wait.h"

#include <QQmlProperty>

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

} // namespace
