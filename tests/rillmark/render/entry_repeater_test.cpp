// EntryRepeater makes one item per entry of a BlockItemsModel beside itself, in the model's order,
// and hands a changed entry to its own item only.
#include "qml_test.h"
#include "render/block_items_model.h"
#include "render/entry_repeater.h"
#include "wait.h"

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

} // namespace
