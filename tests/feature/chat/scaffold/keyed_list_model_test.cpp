// The keyed list model follows a new list by single-row inserts, moves, updates and removals;
// it never resets, and rows that stay keep their identity.
#include "feature/chat/scaffold/keyed_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Syncs a keyed list model from one list to another and counts the signals it emits on the way.
// Lists of keys are turned into rows whose text derives from the key, and the model's keys are
// read back to compare the order. The table of cases covers inserts, removals and moves, and a
// separate test covers a changed value under an unchanged key.
QList<KeyedListModel::Row> rowsOf(const QStringList &keys, const QString &suffix = {})
{
    QList<KeyedListModel::Row> out;
    for (const QString &k : keys)
        out.append({k, {{u"text"_s, QString(k + suffix)}}});
    return out;
}

QStringList keysOf(const KeyedListModel &m)
{
    QStringList keys;
    for (const auto &r : m.rows())
        keys << r.key;
    return keys;
}

// The last three numbers count signals, not rows. Replacing a, b by x, y therefore expects 2
// inserts and 2 removals, one signal for each row.
struct SyncCase {
    const char *name;
    QStringList before;
    QStringList after;
    int inserts;
    int removes;
    int moves;
};

class KeyedSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(KeyedSync, ReachesTheNewOrderWithSingleRowChanges)
{
    KeyedListModel model({"text"});
    // Watches the model's signals throughout and aborts the test as soon as they contradict its
    // contents.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The first sync runs before the spies exist, so the inserts that fill the model are not
    // counted.
    model.sync(rowsOf(GetParam().before));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    model.sync(rowsOf(GetParam().after));
    EXPECT_EQ(keysOf(model), GetParam().after);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), GetParam().inserts);
    EXPECT_EQ(removes.count(), GetParam().removes);
    // Moving c to the top of a, b, c has to be one move of c; shifting a and then b below it would
    // reach the same order with 2.
    EXPECT_EQ(moves.count(), GetParam().moves);
    for (int i = 0; i < model.rowCount(); ++i)
        EXPECT_EQ(model.get(i).value(u"text"_s).toString(), GetParam().after.at(i));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyedSync,
    ::testing::Values(SyncCase{"append", {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s, u"c"_s}, 1, 0, 0},
                      SyncCase{"prepend", {u"b"_s, u"c"_s}, {u"a"_s, u"b"_s, u"c"_s}, 1, 0, 0},
                      SyncCase{"removeMiddle", {u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"c"_s}, 0, 1, 0},
                      SyncCase{"moveToTop", {u"a"_s, u"b"_s, u"c"_s}, {u"c"_s, u"a"_s, u"b"_s}, 0, 0, 1},
                      SyncCase{"replaceAll", {u"a"_s, u"b"_s}, {u"x"_s, u"y"_s}, 2, 2, 0},
                      SyncCase{"empty", {u"a"_s, u"b"_s}, {}, 0, 2, 0},
                      SyncCase{"same", {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}, 0, 0, 0}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(KeyedListModelTest, AChangedRowIsUpdatedInPlace)
{
    KeyedListModel model({"text"});
    model.sync(rowsOf({u"a"_s, u"b"_s}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    auto next = rowsOf({u"a"_s, u"b"_s});
    // Only the text changes and the key stays b, so the model has to recognise the row and update
    // it.
    next[1].values[u"text"_s] = u"b grown"_s;
    model.sync(next);
    // Exactly one signal also shows that the unchanged row a is not reported.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(inserts.count(), 0);
    // Roles are looked up by name because their numbers are the model's own choice. The key has a
    // role too, although only text was named to the constructor.
    const int textRole = model.roleNames().key("text");
    EXPECT_EQ(model.data(model.index(1), textRole).toString(), u"b grown"_s);
    EXPECT_EQ(model.data(model.index(1), model.roleNames().key("key")).toString(), u"b"_s);
}

} // namespace
