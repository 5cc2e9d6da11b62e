// EntryRepeater makes one item per entry of a BlockItemsModel beside itself, in the model's order,
// and hands a changed entry to its own item only.
#include "qml_test.h"
#include "render/block_column.h"
#include "render/block_items_model.h"
#include "render/entry_repeater.h"
#include "wait.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kRepeater = R"(
import QtQuick
import Rillmark
Item {
    width: 400; height: 800
    property BlockItemsModel entries
    Column {
        objectName: "column"
        Rectangle { objectName: "before"; width: 10; height: 10 }
        EntryRepeater {
            objectName: "repeater"
            model: entries
            delegate: Text {
                required property var entry
                property int changes: 0
                objectName: "made"
                text: typeof entry === "object" ? entry.text : entry
                onEntryChanged: changes++
            }
        }
        Rectangle { objectName: "after"; width: 10; height: 10 }
    }
}
)";

QVariant block(const QString &kind, const QString &text)
{
    return QVariantMap{{u"kind"_s, kind}, {u"text"_s, text}};
}

class EntryRepeaterTest : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        QQuickItem *root =
            load(kRepeater, {{u"entries"_s, QVariant::fromValue<QObject *>(&_model)}}, {400, 800});
        ASSERT_NE(root, nullptr);
        _column = find(u"column"_s);
        _repeater = find<rillmark::EntryRepeater>(u"repeater"_s);
        ASSERT_NE(_column, nullptr);
        ASSERT_NE(_repeater, nullptr);
    }
    // The column's children by name and text, top to bottom in stacking order.
    // How often each item has heard of a new entry since it was made (its first entry counts once).
    QList<int> changes() const
    {
        QList<int> out;
        for (int k = 0; k < _repeater->count(); ++k)
            out << _repeater->itemAt(k)->property("changes").toInt() - 1;
        return out;
    }
    QStringList shown() const
    {
        QStringList out;
        for (QQuickItem *child : _column->childItems())
            if (child->objectName() == u"made")
                out << child->property("text").toString();
            else if (child->objectName() != u"repeater")
                out << child->objectName();
        return out;
    }

    rillmark::BlockItemsModel _model;
    QQuickItem *_column = nullptr;
    rillmark::EntryRepeater *_repeater = nullptr;
};

TEST_F(EntryRepeaterTest, MakesOneItemPerEntryBesideItselfInTheModelsOrder)
{
    _model.setItems({u"a"_s, u"b"_s, u"c"_s});
    EXPECT_EQ(shown(), (QStringList{u"before"_s, u"a"_s, u"b"_s, u"c"_s, u"after"_s}));
    EXPECT_EQ(_repeater->count(), 3);
    QQuickItem *first = _repeater->itemAt(0);
    QQuickItem *third = _repeater->itemAt(2);
    // A change and a new entry at the end: the other items stay the very ones they were.
    _model.setItems({u"a"_s, u"x"_s, u"c"_s, u"d"_s});
    EXPECT_EQ(shown(), (QStringList{u"before"_s, u"a"_s, u"x"_s, u"c"_s, u"d"_s, u"after"_s}));
    EXPECT_EQ(_repeater->itemAt(0), first);
    EXPECT_EQ(_repeater->itemAt(2), third);
    EXPECT_EQ(changes(), (QList<int>{0, 1, 0, 0}));
    _model.setItems({u"a"_s});
    EXPECT_EQ(shown(), (QStringList{u"before"_s, u"a"_s, u"after"_s}));
    EXPECT_EQ(_repeater->itemAt(0), first);
    EXPECT_EQ(_repeater->itemAt(1), nullptr);
}

// An entry that changes kind is removed and inserted again: its new item stands in its place.
TEST_F(EntryRepeaterTest, AnEntryMadeAgainStandsInItsPlace)
{
    _model.setItems({block(u"p"_s, u"one"_s), block(u"p"_s, u"two"_s), block(u"p"_s, u"three"_s)});
    QQuickItem *second = _repeater->itemAt(1);
    _model.setItems({block(u"p"_s, u"one"_s), block(u"list"_s, u"two"_s), block(u"p"_s, u"three"_s)});
    EXPECT_EQ(shown(), (QStringList{u"before"_s, u"one"_s, u"two"_s, u"three"_s, u"after"_s}));
    EXPECT_NE(_repeater->itemAt(1), second);
    EXPECT_EQ(changes(), (QList<int>{0, 0, 0}));
}

// A growing last entry reaches its own item only, however many come before it.
TEST_F(EntryRepeaterTest, AGrowingLastEntryReachesItsItemOnly)
{
    QVariantList entries;
    for (int k = 0; k < 200; ++k)
        entries << QVariant(u"row "_s + QString::number(k));
    _model.setItems(entries);
    ASSERT_EQ(_repeater->count(), 200);
    const int before = _repeater->entriesSet();
    for (int chunk = 0; chunk < 20; ++chunk) {
        entries.last() = QString(entries.last().toString() + u" more"_s);
        _model.setItems(entries, entries.size() - 1);
    }
    EXPECT_EQ(_repeater->entriesSet() - before, 20);
    QList<int> expected(200, 0);
    expected.last() = 20;
    EXPECT_EQ(changes(), expected);
    EXPECT_TRUE(_repeater->itemAt(199)->property("text").toString().endsWith(u" more more"_s));
}

// A new model makes its own items; a model that goes takes its items with it.
TEST_F(EntryRepeaterTest, FollowsItsModel)
{
    _model.setItems({u"a"_s, u"b"_s});
    {
        rillmark::BlockItemsModel other;
        other.setItems({u"z"_s});
        _repeater->setModel(&other);
        EXPECT_EQ(shown(), (QStringList{u"before"_s, u"z"_s, u"after"_s}));
    }
    EXPECT_EQ(_repeater->count(), 0);
    EXPECT_EQ(shown(), (QStringList{u"before"_s, u"after"_s}));
    _repeater->setModel(&_model);
    EXPECT_EQ(shown(), (QStringList{u"before"_s, u"a"_s, u"b"_s, u"after"_s}));
}

// Entries whose kind names a delegate of their own are made from it, the others from `delegate`; an
// entry that changes kind gets an item of its new kind's delegate in its place.
class EntryRepeaterKinds : public osvara::test::QmlTest {};

TEST_F(EntryRepeaterKinds, MakesEachEntryFromItsKindsDelegate)
{
    rillmark::BlockItemsModel model;
    QQuickItem *root = load(R"(
import QtQuick
import Rillmark
Item {
    width: 400; height: 800
    property BlockItemsModel entries
    Column {
        objectName: "kinds"
        EntryRepeater {
            objectName: "kindRepeater"
            model: entries
            kindDelegates: ({ text: textEntry })
            delegate: Text { required property var entry; objectName: "other"; text: entry.text }
        }
    }
    Component { id: textEntry; Text { required property var entry; objectName: "text"; text: entry.text } }
}
)",
                            {{u"entries"_s, QVariant::fromValue<QObject *>(&model)}}, {400, 800});
    ASSERT_NE(root, nullptr);
    auto *repeater = find<rillmark::EntryRepeater>(u"kindRepeater"_s);
    ASSERT_NE(repeater, nullptr);
    const auto made = [repeater] {
        QStringList out;
        for (int k = 0; k < repeater->count(); ++k)
            out << repeater->itemAt(k)->objectName() + u':' +
                       repeater->itemAt(k)->property("text").toString();
        return out;
    };
    model.setItems({block(u"text"_s, u"one"_s), block(u"blocks"_s, u"two"_s), block(u"text"_s, u"three"_s)});
    EXPECT_EQ(made(), (QStringList{u"text:one"_s, u"other:two"_s, u"text:three"_s}));
    model.setItems({block(u"text"_s, u"one"_s), block(u"text"_s, u"two"_s), block(u"blocks"_s, u"three"_s)});
    EXPECT_EQ(made(), (QStringList{u"text:one"_s, u"text:two"_s, u"other:three"_s}));
    const QStringList order = [this] {
        QStringList out;
        for (QQuickItem *child : find(u"kinds"_s)->childItems())
            if (child->objectName() != u"kindRepeater")
                out << child->property("text").toString();
        return out;
    }();
    EXPECT_EQ(order, (QStringList{u"one"_s, u"two"_s, u"three"_s}));
}

// Past the first groupSize items, a BlockColumn's entries stand in columns of that many, so the
// column holds a few tens of children at any length; the items read in the model's order and stand
// where a flat column would put them, through appends, a changed kind in the middle and removals.
class EntryRepeaterGroups : public osvara::test::QmlTest {};

QVariant sized(const QString &kind, int n)
{
    return QVariantMap{{u"kind"_s, kind}, {u"text"_s, QString::number(n)}, {u"h"_s, 10 + n % 7}};
}

TEST_F(EntryRepeaterGroups, StandInColumnsOfTheGroupSizeWhereAFlatColumnPutsThem)
{
    rillmark::BlockItemsModel model;
    QQuickItem *root = load(R"(
import QtQuick
import Rillmark
Item {
    width: 400; height: 800
    property BlockItemsModel entries
    BlockColumn {
        objectName: "grouped"
        width: 400
        spacing: 4
        EntryRepeater {
            objectName: "groupRepeater"
            model: entries
            groupSize: 8
            kindDelegates: ({ tall: tallEntry })
            delegate: Rectangle { required property var entry; width: 100; height: entry.h; property string text: entry.text }
        }
    }
    Component { id: tallEntry; Rectangle { required property var entry; width: 100; height: 30; property string text: "tall " + entry.text } }
}
)",
                            {{u"entries"_s, QVariant::fromValue<QObject *>(&model)}}, {400, 800});
    ASSERT_NE(root, nullptr);
    auto *column = find<rillmark::BlockColumn>(u"grouped"_s);
    auto *repeater = find<rillmark::EntryRepeater>(u"groupRepeater"_s);
    ASSERT_NE(column, nullptr);
    ASSERT_NE(repeater, nullptr);
    // Where a flat column stands each item: below the one before it, 4 apart.
    const auto misplaced = [&] {
        qreal y = 0;
        for (int k = 0; k < repeater->count(); ++k) {
            QQuickItem *item = repeater->itemAt(k);
            if (item->mapToItem(column, QPointF(0, 0)).y() != y)
                return k;
            y += item->height() + 4;
        }
        return column->height() == (repeater->count() == 0 ? 0 : y - 4) ? -1 : repeater->count();
    };
    const auto check = [&](const QStringList &texts) {
        ASSERT_EQ(repeater->count(), texts.size());
        EXPECT_TRUE(osvara::test::waitFor([&] { return misplaced() < 0; }))
            << "misplaced from " << misplaced();
        // In order, depth first through the column's children, as the view's selection reads them.
        QStringList shown;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->inherits("rillmark::BlockColumn"))
                    walk(child);
                else if (child != repeater)
                    shown << child->property("text").toString();
            }
        };
        walk(column);
        EXPECT_EQ(shown, texts);
        EXPECT_LE(column->childItems().size(), 1 + 8 + (texts.size() + 7) / 8) << "children of the column";
    };

    QVariantList entries;
    QStringList texts;
    for (int n = 0; n < 50; ++n) {
        entries << sized(u"plain"_s, n);
        texts << QString::number(n);
        // A few at a time, as a stream gives them.
        if (n % 3 == 2 || n == 49) {
            model.setItems(entries);
            ASSERT_NO_FATAL_FAILURE(check(texts));
        }
    }
    // An entry in the middle changes kind: it is removed and made again in its place.
    entries[20] = sized(u"tall"_s, 20);
    texts[20] = u"tall 20"_s;
    model.setItems(entries);
    ASSERT_NO_FATAL_FAILURE(check(texts));
    // The tail goes, then grows again.
    entries = entries.first(12);
    texts = texts.first(12);
    model.setItems(entries);
    ASSERT_NO_FATAL_FAILURE(check(texts));
    for (int n = 12; n < 30; ++n) {
        entries << sized(u"plain"_s, n);
        texts << QString::number(n);
    }
    model.setItems(entries);
    ASSERT_NO_FATAL_FAILURE(check(texts));
    model.setItems({});
    ASSERT_NO_FATAL_FAILURE(check({}));
}

} // namespace
