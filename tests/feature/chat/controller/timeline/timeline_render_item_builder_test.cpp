// The incremental builder against the full walk over random histories, and the list edits that
// turn one item list into another.
#include "../../runtime/row_builder.h"
#include "feature/chat/controller/timeline/render_item_diff.h"
#include "feature/chat/controller/timeline/timeline_render_item_builder.h"
#include "feature/chat/controller/timeline/timeline_render_items.h"

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

using test::Row;

// A random timeline row: user messages, asks, scheduled results, commentary, tools, thinking,
// compaction, notices, answers with and without phases, streaming rows.
ChatMessage randomRow(std::mt19937 &rng, int serial)
{
    // The id and the time both come from the serial, so rows made under one counter never share an
    // id. A page put in front later has higher serials, and so later times, than the rows behind
    // it.
    const QString id = u"r"_s + QString::number(serial);
    Row r(id);
    r.time(serial);
    // The twelve draws are not spread evenly over the kinds: user messages and tool rows take two
    // each, and the default branch is reached by 11 alone.
    switch (std::uniform_int_distribution<int>(0, 11)(rng)) {
    case 0:
    case 1:
        r.user().type(MessageType::text).text(u"question"_s);
        break;
    case 2:
        r.m.agentType = u"tool_ask"_s;
        r.m.metadata = MessageMetadata{.interactiveRequest = InteractiveRequestData{}};
        r.text(u"pick"_s);
        break;
    case 3:
        r.text(u"OSVARA_TASK_RESULT_JSON: {}"_s);
        break;
    case 4:
        r.type(MessageType::text).phase(u"commentary"_s).text(u"looking"_s);
        break;
    case 5:
    case 6:
        // The remainder leaves just three call ids, so tool rows of one history share them:
        // serials 4 and 7 both give call1.
        r.kind(u"activity.tool.completed"_s)
            .toolCall(u"call"_s + QString::number(serial % 3))
            .text(u"Read a"_s);
        break;
    case 7:
        r.type(MessageType::thinking).text(u"hmm"_s);
        break;
    case 8:
        r.type(MessageType::compaction).text(u"summary"_s);
        break;
    case 9:
        r.type(MessageType::notify).text(u"notice"_s);
        break;
    case 10:
        r.type(MessageType::text).phase(u"final_answer"_s).text(u"answer"_s);
        break;
    default:
        r.type(MessageType::text).text(u"plain"_s);
        // This second draw happens in this branch alone. An added or removed draw shifts the
        // values that follow it, and with them the histories a seed stands for.
        if (std::uniform_int_distribution<int>(0, 1)(rng))
            r.streaming();
        break;
    }
    return r;
}

// One builder lives through all 60 steps of a history, so whatever it keeps from one update feeds
// the next, while the expected list is computed afresh each time. The 40 histories make 2400
// comparisons, and a stale turn shows up at the step that left it behind.
TEST(TimelineRenderItemBuilder, EqualsTheFullWalkOverRandomEdits)
{
    // The fixed seed repeats the same histories on each run, so the history and step in a failure
    // message can be reached again. Another standard library may draw other numbers, since the
    // distributions are not fixed by the standard.
    std::mt19937 rng(29);
    for (int history = 0; history < 40; ++history) {
        TimelineRenderItemBuilder builder;
        QList<ChatMessage> rows;
        int serial = 0;
        for (int i = 0; i < 20; ++i)
            rows.append(randomRow(rng, serial++));
        bool active = false;
        for (int step = 0; step < 60; ++step) {
            // Draw 6 reaches the last branch, the insertion. On an empty list draws 1, 3, 4 and 6
            // do nothing, because the last branch has the same guard, and only an append or an
            // older page fills the list again.
            const int action = std::uniform_int_distribution<int>(0, 6)(rng);
            if (action == 0) {
                rows.append(randomRow(rng, serial++));
            } else if (action == 1 && !rows.isEmpty()) {
                // A streamed revision of the newest row.
                ChatMessage &last = rows.last();
                // The id stays and only the text and the streaming flag move, so a builder that
                // compared ids alone would keep the old item.
                last.content.text += u" more"_s;
                last.isStreaming = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
            } else if (action == 2) {
                // An older page in front.
                QList<ChatMessage> page;
                // Five rows seldom end on a turn boundary, so the page can run into the turn that
                // used to be first and change its items too.
                for (int k = 0; k < 5; ++k)
                    page.append(randomRow(rng, serial++));
                rows = page + rows;
            } else if (action == 3 && !rows.isEmpty()) {
                const auto at = std::uniform_int_distribution<qsizetype>(0, rows.size() - 1)(rng);
                // The list keeps its length here while the row gets a new id and perhaps a new
                // kind, which may join or split turns.
                rows[at] = randomRow(rng, serial++);
            } else if (action == 4 && !rows.isEmpty()) {
                rows.removeAt(std::uniform_int_distribution<qsizetype>(0, rows.size() - 1)(rng));
            } else if (action == 5) {
                active = !active;
            } else if (!rows.isEmpty()) {
                // The position is that of an existing row, so the new row lands before it and
                // never at the end. Action 0 covers the end.
                const auto at = std::uniform_int_distribution<qsizetype>(0, rows.size() - 1)(rng);
                rows.insert(at, randomRow(rng, serial++));
            }
            // A mismatch ends the test at once, since the later steps would only build on a
            // builder that has already gone astray.
            ASSERT_EQ(builder.update(rows, active), renderItemsFromMessages(rows, active))
                << "history " << history << " step " << step;
        }
    }
}

// The counter covers the latest update alone and does not add up: it reads 50 after the first
// build and 1 after each later one.
TEST(TimelineRenderItemBuilder, RebuildsOnlyTheTurnThatChanged)
{
    QList<ChatMessage> rows;
    // Each turn is a user row, a tool row and an answer, so the 50 turns hold 150 rows and each
    // begins with its own user row.
    for (int turn = 0; turn < 50; ++turn) {
        rows.append(Row(u"u"_s + QString::number(turn)).user().text(u"q"_s));
        rows.append(Row(u"t"_s + QString::number(turn)).kind(u"activity.tool.completed"_s).text(u"Ran"_s));
        rows.append(Row(u"a"_s + QString::number(turn))
                        .type(MessageType::text)
                        .phase(u"final_answer"_s)
                        .text(u"a"_s));
    }
    TimelineRenderItemBuilder builder;
    builder.update(rows, true);
    EXPECT_EQ(builder.rebuiltTurns(), 50);

    // The row keeps its id a49 and gains text, so turn 49 is rebuilt and the 49 turns before it
    // are reused.
    rows.last().content.text += u" and more"_s;
    builder.update(rows, true);
    EXPECT_EQ(builder.rebuiltTurns(), 1);

    // The page is a whole turn of its own, and the row after it is the user row u0, which opens
    // the next turn. The old turns keep their borders although their rows all move by two places,
    // and just the new one is built.
    const QList<ChatMessage> page = {Row(u"old-u"_s).user().text(u"q"_s), Row(u"old-t"_s).kind(u"tool"_s)};
    rows = page + rows;
    builder.update(rows, true);
    EXPECT_EQ(builder.rebuiltTurns(), 1);

    builder.update(rows, false); // the turn ends: only the last turn reads the flag
    EXPECT_EQ(builder.rebuiltTurns(), 1);
    EXPECT_EQ(builder.items(), renderItemsFromMessages(rows, false));
}

// Applies edits to the old ids the way a list model does and gives the list it ends with.
QStringList applyEdits(QStringList ids, const QList<RenderItemEdit> &edits, const QStringList &newIds,
                       QList<qsizetype> *changed)
{
    // Edits are applied in order, and each position refers to the list as the edits before it left
    // it, not to the old list.
    for (const RenderItemEdit &edit : edits) {
        EXPECT_GT(edit.count, 0);
        switch (edit.kind) {
        case RenderItemEdit::Kind::remove:
            EXPECT_LE(edit.first + edit.count, ids.size());
            ids.remove(edit.first, edit.count);
            break;
        case RenderItemEdit::Kind::insert:
            EXPECT_LE(edit.first, ids.size());
            // The ids are read from the new list at the same positions they are written to, so an
            // insertion must already stand at its final place. With first 0 and count 2, new ids 0
            // and 1 go to the front.
            for (qsizetype i = 0; i < edit.count; ++i)
                ids.insert(edit.first + i, newIds.at(edit.first + i));
            break;
        case RenderItemEdit::Kind::change:
            // A change leaves the ids alone. Its positions are collected for the caller, which
            // compares them with indexes of the new list.
            for (qsizetype i = 0; i < edit.count; ++i)
                changed->append(edit.first + i);
            break;
        }
    }
    return ids;
}

TEST(RenderItemDiff, EditsTurnTheOldListIntoTheNewOneOverRandomHistories)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        QList<ChatMessage> before;
        int serial = 0;
        for (int i = 0; i < 15; ++i)
            before.append(randomRow(rng, serial++));
        QList<ChatMessage> after = before;
        // Four edits remove at most four of the fifteen rows, so the list never runs empty. Moving
        // the first row to the end keeps its id but changes its place, which the diff has to
        // express as edits too.
        for (int k = 0; k < 4; ++k) {
            const int action = std::uniform_int_distribution<int>(0, 3)(rng);
            if (action == 0 && !after.isEmpty())
                after.removeAt(std::uniform_int_distribution<qsizetype>(0, after.size() - 1)(rng));
            else if (action == 1)
                after.insert(std::uniform_int_distribution<qsizetype>(0, after.size())(rng),
                             randomRow(rng, serial++));
            else if (action == 2 && !after.isEmpty())
                after.last().content.text += u"!"_s;
            else if (!after.isEmpty())
                after.move(0, after.size() - 1);
        }
        // The flag differs in most rounds, so items change even where their rows do not. Round 1
        // goes from idle to running and round 2 from running to idle. Multiples of 6 run on both
        // sides, and no round is idle on both.
        const bool active = round % 2 == 0;
        const QList<ChatRenderItem> oldItems = renderItemsFromMessages(before, active);
        const QList<ChatRenderItem> newItems = renderItemsFromMessages(after, !active || round % 3 == 0);
        const QStringList newIds = renderItemIds(newItems);
        QList<qsizetype> changed;
        const QList<RenderItemEdit> edits = diffRenderItems(oldItems, newItems);
        ASSERT_EQ(applyEdits(renderItemIds(oldItems), edits, newIds, &changed), newIds) << "round " << round;
        // Every kept item that draws differently is reported, and no equal one.
        const QStringList oldIds = renderItemIds(oldItems);
        for (qsizetype j = 0; j < newItems.size(); ++j) {
            const qsizetype o = oldIds.indexOf(newIds.at(j));
            const bool inserted = std::any_of(edits.cbegin(), edits.cend(), [&](const RenderItemEdit &e) {
                return e.kind == RenderItemEdit::Kind::insert && j >= e.first && j < e.first + e.count;
            });
            // An item inside an inserted range is drawn new, even if its id stood elsewhere in the
            // old list, so only items that kept their place among the others are checked for a
            // change.
            if (o >= 0 && !inserted) {
                // The equality works both ways: it fails on a changed item that was not reported
                // and on a reported item that is the same as before.
                EXPECT_EQ(changed.contains(j), !(oldItems.at(o) == newItems.at(j))) << "round " << round;
            }
        }
    }
}

TEST(RenderItemDiff, AStreamedRevisionChangesOneItemAndAnOlderPageInsertsInFront)
{
    QList<ChatMessage> rows = {Row(u"u1"_s).user().text(u"q"_s),
                               Row(u"a1"_s).type(MessageType::text).phase(u"final_answer"_s).text(u"a"_s)};
    const QList<ChatRenderItem> first = renderItemsFromMessages(rows, false);
    rows.last().content.text = u"a longer answer"_s;
    const QList<ChatRenderItem> revised = renderItemsFromMessages(rows, false);
    // The fields are kind, first and count. The answer is item 1 behind the user message and keeps
    // its id, so one change replaces a removal and an insertion.
    EXPECT_EQ(diffRenderItems(first, revised), (QList<RenderItemEdit>{{RenderItemEdit::Kind::change, 1, 1}}));

    rows = QList<ChatMessage>{Row(u"u0"_s).user().text(u"older"_s), Row(u"t0"_s).kind(u"tool"_s)} + rows;
    const QList<ChatRenderItem> paged = renderItemsFromMessages(rows, false);
    // The two older rows become two items, inserted at 0. The items behind them only move, which
    // needs no edit.
    EXPECT_EQ(diffRenderItems(revised, paged), (QList<RenderItemEdit>{{RenderItemEdit::Kind::insert, 0, 2}}));
    EXPECT_TRUE(diffRenderItems(paged, paged).isEmpty());
}

TEST(RenderItemDiff, RowsSharingAKeyGetDistinctIds)
{
    // Without an id or a time the three copies have nothing to tell them apart, so they end up
    // with the same key. The first keeps it bare and the later ones get a number in list order,
    // which makes the ids unique for the diff.
    const ChatMessage twin = Row(QString()).user().text(u"same"_s);
    const QList<ChatRenderItem> items = renderItemsFromMessages({twin, twin, twin}, false);
    const QStringList ids = renderItemIds(items);
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(ids.at(1), ids.at(0) + u"#1"_s);
    EXPECT_EQ(ids.at(2), ids.at(0) + u"#2"_s);
}

} // namespace
} // namespace osvara::chat
