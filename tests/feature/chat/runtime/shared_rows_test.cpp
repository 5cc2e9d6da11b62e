/*
 * Holds SharedRows to two promises: it reads like a plain list after any edit tried here, and its
 * copies share the rows that an edit leaves alone. Values are checked against a QList, sharing by
 * comparing row addresses. Most rows come from one numbered builder, so a test can make a row that
 * is equal to another yet stored apart from it.
 */
#include "feature/chat/runtime/shared_rows.h"
#include "row_builder.h"

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::Row;

namespace {

// Id, text and time all follow from n: 7 gives id r7, text "row 7" and time 7. Two calls with the
// same n give equal rows in separate storage.
ChatMessage rowNumbered(int n)
{
    return Row(u"r"_s + QString::number(n)).text(u"row "_s + QString::number(n)).time(n).m;
}

QList<ChatMessage> rowsNumbered(int from, int count)
{
    QList<ChatMessage> rows;
    for (int i = 0; i < count; ++i)
        rows.append(rowNumbered(from + i));
    return rows;
}

// Every way of reading the list gives the reference's rows in its order.
void expectSameRows(const SharedRows &rows, const QList<ChatMessage> &expected, const std::string &where)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so callers look at
    // HasFatalFailure afterwards to stop.
    ASSERT_EQ(rows.size(), expected.size()) << where;
    ASSERT_EQ(rows.isEmpty(), expected.isEmpty()) << where;
    qsizetype i = 0;
    for (const ChatMessage &row : rows) {
        ASSERT_EQ(row.id, expected.at(i).id) << where << ", forward at " << i;
        ++i;
    }
    i = expected.size();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // Stepped down before the comparison: with 5 rows the first reverse row is compared with
        // index 4.
        --i;
        ASSERT_EQ(it->id, expected.at(i).id) << where << ", backward at " << i;
    }
    // Random reads: by place, and by iterators stepped both ways.
    for (qsizetype k = 0; k < expected.size(); k += 7)
        ASSERT_EQ(rows.at(k).id, expected.at(k).id) << where << ", at " << k;
    if (!expected.isEmpty()) {
        // At least 1, so that the row before mid exists: with one row, half is 1, mid equals end()
        // and mid - 1 is row 0.
        const qsizetype half = std::max<qsizetype>(1, expected.size() / 2);
        const auto mid = rows.begin() + half;
        ASSERT_EQ((mid - 1)->id, expected.at(half - 1).id) << where;
        ASSERT_EQ(mid[-1].id, expected.at(half - 1).id) << where;
        ASSERT_EQ(rows.end() - rows.begin(), expected.size()) << where;
        ASSERT_EQ(rows.last().id, expected.last().id) << where;
    }
    // The reads above mostly compare ids; this compares whole rows, so a wrong text or time under
    // the right id shows here.
    ASSERT_TRUE(rows.toList() == expected) << where;
    ASSERT_TRUE(rows == SharedRows(expected)) << where;
}

} // namespace

// Random changes against a plain list, over lists of one leaf to three levels; every copy taken on
// the way keeps the rows it had.
TEST(SharedRows, ChangesEqualAPlainListAndLeaveEveryCopyAsItWas)
{
    for (const int start : {0, 5, 40, 1100}) {
        // The seed depends only on the starting size, so a failing step comes up again when the
        // same build is rerun.
        std::mt19937 rng(unsigned(start) + 17);
        QList<ChatMessage> reference = rowsNumbered(0, start);
        SharedRows rows(reference);
        std::vector<std::pair<SharedRows, QList<ChatMessage>>> copies;
        // Starts far above the highest starting number, 1099, so a new row never carries the id of
        // a row already there.
        int serial = 100'000;
        for (int step = 0; step < 600; ++step) {
            const int action = std::uniform_int_distribution<int>(0, 9)(rng);
            const qsizetype n = reference.size();
            // Both ends are included: place(n) may give the end, which suits an insertion, while
            // place(n - 1) gives only existing rows.
            const auto place = [&](qsizetype size) {
                return std::uniform_int_distribution<qsizetype>(0, std::max<qsizetype>(0, size))(rng);
            };
            // An empty list always takes this branch, because replacing and removing need a row.
            // Inserts and appends make up 4 actions in 10 and removals 2, so a list grows by about
            // 120 rows over the 600 steps.
            if (action <= 2 || n == 0) {
                const qsizetype at = place(n);
                const ChatMessage row = rowNumbered(serial++);
                reference.insert(at, row);
                rows.insert(at, row);
            } else if (action <= 4) {
                const qsizetype at = place(n - 1);
                const ChatMessage row = rowNumbered(serial++);
                reference[at] = row;
                rows.replace(at, row);
            } else if (action <= 6) {
                const qsizetype at = place(n - 1);
                reference.removeAt(at);
                rows.removeAt(at);
            } else if (action == 7) {
                const ChatMessage row = rowNumbered(serial++);
                reference.append(row);
                rows.append(row);
            } else if (action == 8) {
                // May equal n; the count is then 0 and the part is empty.
                const qsizetype from = place(n);
                const qsizetype count = place(n - from);
                const SharedRows part = rows.mid(from, count);
                expectSameRows(part, reference.mid(from, count), "a part");
                if (::testing::Test::HasFatalFailure())
                    return;
            } else {
                // The copy is kept beside the rows it should hold and looked at only after the
                // last step, so an edit that wrote into shared storage at any later step is
                // caught.
                copies.emplace_back(rows, reference);
            }
            expectSameRows(rows, reference,
                           "start " + std::to_string(start) + ", step " + std::to_string(step));
            if (::testing::Test::HasFatalFailure())
                return;
        }
        for (const auto &[copy, held] : copies) {
            expectSameRows(copy, held, "a copy");
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// A change makes one row; every other row is the one the old list holds, at the same address.
TEST(SharedRows, AChangeSharesEveryOtherRowWithTheOldList)
{
    const SharedRows old(rowsNumbered(0, 3000));
    SharedRows next = old;
    // The order decides the places: the replaced row sits at 1500, moves to 1501 with the
    // insertion at 10, and the list then has 3001 rows, so index 2999 holds old row 2998.
    next.replace(1500, rowNumbered(-1));
    next.insert(10, rowNumbered(-2));
    next.removeAt(2999); // the old list's row 2998
    ASSERT_EQ(next.size(), 3000);
    EXPECT_EQ(old.at(1500).id, u"r1500"_s);
    EXPECT_EQ(next.at(1501).id, u"r-1"_s);
    EXPECT_EQ(next.at(10).id, u"r-2"_s);
    for (qsizetype i = 0; i < 3000; ++i) {
        // These two old rows, one replaced and one removed, have no counterpart in the new list.
        if (i == 1500 || i == 2998)
            continue;
        // Rows 0 to 9 stay, rows 10 to 2997 move up by one, and row 2999 is back at its own place,
        // with one insertion and one removal before it.
        const qsizetype there = i < 10 ? i : (i < 2998 ? i + 1 : i);
        // Compares addresses: a copied row with equal values would fail.
        ASSERT_EQ(&old.at(i), &next.at(there)) << "row " << i << " was copied";
    }
    EXPECT_FALSE(next.isSharedWith(old));
    SharedRows same = old;
    EXPECT_TRUE(same.isSharedWith(old));
    same.replaceShared(5, old, 5);
    EXPECT_TRUE(same == old); // one shared row put back in place: equal, though a new tree
    EXPECT_EQ(&same.at(5), &old.at(5));
}

TEST(SharedRows, ListsCompareByTheirRows)
{
    const QList<ChatMessage> plain = rowsNumbered(0, 50);
    const SharedRows a(plain);
    const SharedRows b(plain); // the same values in other rows
    EXPECT_TRUE(a == b);
    SharedRows c = a;
    // Same id and time in the last place, only the text differs, so equality has to reach the last
    // row and look past its id.
    c.replace(49, Row(u"r49"_s).text(u"changed"_s).time(49).m);
    EXPECT_FALSE(a == c);
    c.removeAt(49);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(SharedRows() == SharedRows(QList<ChatMessage>()));
    // Joins rows 0 to 19 with the remaining 30. Row 33 is the 14th of the second piece, and its
    // address below shows that joining copied nothing.
    const SharedRows joined = a.mid(0, 20) + a.mid(20);
    EXPECT_TRUE(joined == a);
    EXPECT_EQ(&joined.at(33), &a.at(33));
}

// A list tells whether another's rows, the same ones, end it: after rows went in front, over lists
// of one leaf to three levels.
TEST(SharedRows, EndsWithTheRowsOfAListThatRowsWentInFrontOf)
{
    for (const int size : {0, 5, 40, 1'500, 5'000}) {
        const SharedRows held(rowsNumbered(0, size));
        SharedRows front = held;
        for (int i = 0; i < 45; ++i)
            front.insert(0, rowNumbered(-1 - i));
        // The new last row equals the old one in value, so only its identity tells the lists
        // apart. With size 0 nothing is replaced and the empty tail still ends the list.
        SharedRows changedLast = front;
        if (size > 0)
            changedLast.replace(changedLast.size() - 1, rowNumbered(size - 1));
        SharedRows changedFirstHeld = front;
        // Index 45 is the held list's first row, behind the 45 rows put in front.
        if (size > 0)
            changedFirstHeld.replace(45, rowNumbered(0));
        // Where a case expects size == 0, the tail is empty for that size and so ends any list;
        // for other sizes the rows differ in identity and the answer is false.
        const struct {
            const char *name;
            SharedRows list;
            SharedRows tail;
            bool ends;
        } cases[] = {
            {"rows in front", front, held, true},
            {"itself", held, held, true},
            {"none", held, SharedRows(), true},
            {"joined anew, the rows shared", SharedRows(rowsNumbered(-3, 3)) + held, held, true},
            {"equal rows of another list", front, SharedRows(rowsNumbered(0, size)), size == 0},
            {"its last row replaced", changedLast, held, size == 0},
            {"the held list's first row replaced", changedFirstHeld, held, size == 0},
            {"a longer tail", held, front, false},
        };
        for (const auto &c : cases)
            EXPECT_EQ(c.list.endsWith(c.tail), c.ends) << c.name << ", " << size << " rows";
    }
}
