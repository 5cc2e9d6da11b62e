// The timeline's items across states against the full recomputation over random histories (older
// pages, new rows, streamed revisions of activity rows that sort anywhere, epochs across turns,
// the turn flag), and the list model fed by them: its ids and the rows a streamed revision touches.
#include "../../runtime/row_builder.h"
#include "feature/chat/controller/chat_render_item_model.h"
#include "feature/chat/controller/timeline/render_item_diff.h"
#include "feature/chat/controller/timeline/timeline_items_tracker.h"
#include "feature/chat/controller/timeline/timeline_render_items.h"
#include "feature/chat/controller/timeline/timeline_rows.h"
#include "feature/chat/runtime/chat_state.h"

#include <QSet>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

using test::Row;

// Each draw comes from the caller's rng, so one seed gives one sequence of rows. One row in three
// gets an epoch with its serial as the sequence, and the epoch name is shared by a block of 40
// serials: 1000 to 1039 all give epoch-25. Rows of one epoch can therefore lie many places apart
// in the list, with rows of no epoch between them.
ChatMessage randomRow(std::mt19937 &rng, int serial, qint64 second)
{
    Row r(u"r"_s + QString::number(serial));
    r.time(second);
    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)
        r.epoch(u"epoch-"_s + QString::number(serial / 40), serial);
    // Eleven equally likely values: two give a user question, two a tool call, and 8, 9 and 10
    // fall to the default, so a plain text row is the likeliest at three in eleven.
    switch (std::uniform_int_distribution<int>(0, 10)(rng)) {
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
        r.type(MessageType::text).phase(u"commentary"_s).text(u"looking"_s);
        break;
    case 4:
    case 5:
        // The call id is the serial modulo 3, so there are just three ids and unrelated rows often
        // share one: serials 1000 and 1003 both give call1. This exercises tool rows that meet
        // under the same call.
        r.kind(u"activity.tool.completed"_s)
            .toolCall(u"call"_s + QString::number(serial % 3))
            .text(u"Read a"_s);
        break;
    case 6:
        r.type(MessageType::thinking).text(u"hmm"_s);
        break;
    case 7:
        r.type(MessageType::notify).text(u"working on it"_s);
        break;
    case 8:
        r.type(MessageType::text).phase(u"final_answer"_s).text(u"answer"_s);
        break;
    default:
        r.type(MessageType::text).text(u"plain"_s);
        break;
    }
    return r.m;
}

// The reference the incremental results are held against. It puts both lists into a fresh
// ChatState and derives the items from nothing else, so it carries no memory of an earlier update
// and cannot repeat a mistake in what the tracker kept.
QList<ChatRenderItem> fullItems(const QList<ChatMessage> &messages, const QList<ChatMessage> &activity,
                                bool active)
{
    ChatState::Changes c;
    c.messages = messages;
    c.activityMessages = activity;
    return renderItemsFromMessages(renderableMessages(ChatState::initial(true, false).copyWith(c)), active);
}

// The transcript as the store hands it on: one list changed a row at a time, its other rows
// shared with the last (true), or a new list of equal rows each time (false).
class TrackerHistories : public ::testing::TestWithParam<bool> {};

// Each step makes one change, feeds it to a tracker that lives through the whole history, and
// compares the outcome with fullItems. It then checks the count update returned, because a caller
// relies on that many leading items being untouched.
TEST_P(TrackerHistories, EqualsTheFullRecomputationOverRandomHistories)
{
    const bool sharedRows = GetParam();
    // Seeded once for all histories, so each history continues the sequence of the one before it:
    // to reproduce a failure in history 12, the earlier ones must run too. No draw depends on the
    // parameter, so both runs see the same histories.
    std::mt19937 rng(2029);
    for (int history = 0; history < 30; ++history) {
        // A new tracker for each history: within a history it is never reset, so state wrongly
        // kept at one step can still show at a later one.
        TimelineItemsTracker tracker;
        QList<ChatMessage> messages;
        SharedRows shared; // the same rows as `messages`, changed the store's way
        QList<ChatMessage> activity;
        int serial = 1000;
        // Starts well above the times used for older pages, which stay below 2600 even if all 80
        // steps add a page. The transcript's own rows begin at 10005 and move on by 5.
        qint64 second = 10'000;
        for (int i = 0; i < 25; ++i)
            messages.append(randomRow(rng, serial++, second += 5));
        // From here on each change must be made to both lists, or the reference and the tracker
        // would be given different transcripts.
        shared = messages;
        bool active = false;
        for (int step = 0; step < 80; ++step) {
            // Nine actions: 0 to 2 touch the last activity row or add one, 3 to 7 have a branch
            // each, and the final branch clears the activity. That branch also takes 6 when there
            // is no activity and 7 when its coin toss fails, so the activity is emptied more often
            // than one time in nine.
            const int action = std::uniform_int_distribution<int>(0, 8)(rng);
            if (action <= 2) {
                // A streamed revision: the activity list changes, the transcript is shared.
                if (activity.isEmpty() || action == 0) {
                    // a new activity row, now or (rarely) back in time
                    const qint64 when =
                        std::uniform_int_distribution<int>(0, 5)(rng) == 0 ? second - 200 : second + 1;
                    // The clock is not moved on here, so several activity rows can share one time,
                    // and the next transcript row, 5 later, sorts after them. The rare row 200
                    // back lands before the whole initial transcript when nothing was appended
                    // yet: 10125 - 200 is 9925, and the first row is at 10005.
                    activity.append(randomRow(rng, serial++, when));
                } else {
                    activity.last().content.text += u" more"_s;
                    // Flipping the flag along with the text means a revision can change the row's
                    // streaming state in either direction, not just its content.
                    activity.last().isStreaming = !activity.last().isStreaming;
                }
            } else if (action == 3) {
                messages.append(randomRow(rng, serial++, second += 5));
                // Appends the row just built instead of drawing another, which would differ and
                // would also advance the generator.
                shared.append(messages.last());
            } else if (action == 4) {
                QList<ChatMessage> page;
                for (int k = 0; k < 6; ++k) {
                    const int s = serial++;
                    // The time follows the serial, so a later page has later times than an earlier
                    // page although it is put in front of it. List order and time order then
                    // disagree, and the tracker cannot take a page at the front of the list for
                    // the oldest rows.
                    page.append(randomRow(rng, s, 1000 + s));
                }
                messages = page + messages;
                // The page's rows are new but the rest come from the old shared list, so those
                // keep their identity while their index grows by six.
                shared = SharedRows(page) + shared;
            } else if (action == 5) {
                // Neither list changes in this step, so an update that compared only the rows
                // would miss it.
                active = !active;
            } else if (action == 6 && !activity.isEmpty()) {
                // promoted into the transcript, often as the turn ends
                messages.append(activity.takeLast());
                // A promoted row leaves one list and enters the other in a single step. It keeps
                // its time, so one that was created back in time is appended at the end of the
                // list yet sorts earlier.
                messages.last().isStreaming = false;
                shared.append(messages.last());
                if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
                    active = false;
            } else if (action == 7 && !messages.isEmpty() && std::uniform_int_distribution<int>(0, 1)(rng)) {
                // a stored row changes or leaves: mostly one of the last, sometimes an old one
                const qsizetype n = messages.size();
                // Three times in four the index is one of the last four rows, where the open turn
                // usually is; otherwise it is any row. The max keeps the lower bound at 0 for
                // lists shorter than four, and the branch's isEmpty test keeps n - 1 from going
                // negative.
                const qsizetype at =
                    std::uniform_int_distribution<int>(0, 3)(rng) == 0
                        ? std::uniform_int_distribution<qsizetype>(0, n - 1)(rng)
                        : std::uniform_int_distribution<qsizetype>(std::max<qsizetype>(0, n - 4), n - 1)(rng);
                if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
                    messages.removeAt(at);
                    shared.removeAt(at);
                } else {
                    messages[at].content.text += u" edited"_s;
                    // Replaces this one row and leaves the others shared, so the tracker has to
                    // notice a single changed row in the middle of an otherwise identical list.
                    shared.replace(at, messages.at(at));
                }
            } else {
                activity.clear();
            }
            // Must be taken before the update, since the kept count speaks of the items as they
            // were then.
            const QList<ChatRenderItem> before = tracker.items();
            const SharedRows given = sharedRows ? shared : SharedRows(messages);
            const qsizetype kept = tracker.update(given, activity, active);
            const QList<ChatRenderItem> expected = fullItems(messages, activity, active);
            ASSERT_EQ(tracker.items(), expected) << "history " << history << " step " << step;
            // Both bounds are needed before the comparison below: mid cuts off at the end of a
            // list, so a count that is too large could otherwise pass unnoticed.
            ASSERT_LE(kept, tracker.itemCount());
            ASSERT_LE(kept, before.size());
            // What the update reports as kept is the last update's, unchanged.
            ASSERT_EQ(tracker.items().mid(0, kept), before.mid(0, kept))
                << "history " << history << " step " << step;
            ASSERT_EQ(tracker.rowCount(), tracker.rows().size());
            // The items before the last turn hold the shared transcript's own rows, not copies (a
            // new list of equal rows leaves the kept items with the rows of the list they came from).
            QSet<const ChatMessage *> transcriptRows;
            // The row is bound by reference because the set holds addresses; a copy in the loop
            // would record the address of a temporary. The list given outlives the set, so the
            // addresses stay valid.
            for (const ChatMessage &row : given)
                transcriptRows.insert(&row);
            // The parameter is part of the loop condition, so the whole check is skipped when the
            // list is new at each step. Only the prefix is examined; the tail is left out.
            for (qsizetype i = 0; sharedRows && i < tracker.prefixItemCount(); ++i)
                for (const ChatMessage &row : tracker.itemAt(i).messages())
                    ASSERT_TRUE(transcriptRows.contains(&row))
                        << "history " << history << " step " << step << " item " << i << " copies a row";
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Transcripts, TrackerHistories, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &param) {
                             return param.param ? "SharedRows" : "NewRowsEachTime";
                         });

// 300 turns; a streamed answer grows at the end.
struct LongConversation {
    QList<ChatMessage> messages;
    QList<ChatMessage> activity;
    LongConversation()
    {
        // Three rows a turn and ten seconds between turns: turn 1 has its question at 10, tool
        // call at 11 and answer at 12. Later tests pick times such as 15 or 20 to land between or
        // on these. With the last question the transcript has 901 rows.
        for (int turn = 0; turn < 300; ++turn) {
            const qint64 t = turn * 10;
            messages.append(Row(u"u"_s + QString::number(turn)).user().time(t).text(u"q"_s).m);
            // Fifty turns share an epoch, giving e0 to e5, so an epoch spans many turns. The
            // sequence is ten times the turn plus one, which makes 2991 the highest.
            messages.append(Row(u"t"_s + QString::number(turn))
                                .time(t + 1)
                                .epoch(u"e"_s + QString::number(turn / 50), turn * 10 + 1)
                                .kind(u"activity.tool.completed"_s)
                                .toolCall(u"c"_s + QString::number(turn))
                                .text(u"Read a"_s)
                                .m);
            messages.append(Row(u"a"_s + QString::number(turn))
                                .time(t + 2)
                                .type(MessageType::text)
                                .phase(u"final_answer"_s)
                                .text(u"a"_s)
                                .m);
        }
        messages.append(Row(u"u-last"_s).user().time(5000).text(u"more"_s).m);
        activity.append(streamed(u"Op"_s));
    }
    // The id, time and epoch are fixed and only the text varies, so two calls give two revisions
    // of the same row. It belongs to e5, the epoch of the last fifty turns, with a sequence above
    // all of theirs.
    static ChatMessage streamed(const QString &text)
    {
        return Row(u"s1"_s).time(5001).epoch(u"e5"_s, 9999).type(MessageType::text).streaming().text(text).m;
    }
};

TEST(TimelineItemsTracker, AStreamedRevisionKeepsEveryItemBeforeTheLastTurn)
{
    LongConversation c;
    TimelineItemsTracker tracker;
    tracker.update(c.messages, c.activity, true);
    // Counted with the streamed answer already present, so the revision below leaves the number of
    // items as it is and only the last two are rebuilt.
    const qsizetype items = tracker.itemCount();
    c.activity = {LongConversation::streamed(u"Option A"_s)};
    EXPECT_EQ(tracker.update(c.messages, c.activity, true), items - 2); // the user's question and the answer
    EXPECT_EQ(tracker.tailItems().size(), 2);
    EXPECT_EQ(tracker.items(), fullItems(c.messages, c.activity, true));
    // An activity row that sorts into an earlier turn rebuilds everything, still equal.
    c.activity.append(Row(u"early"_s).time(15).type(MessageType::text).text(u"late note"_s).m);
    // Time 15 lies after turn 1's answer at 12 and before turn 2's question at 20, so the row
    // belongs to a turn that was already among the kept items.
    EXPECT_EQ(tracker.update(c.messages, c.activity, true), 0);
    EXPECT_EQ(tracker.items(), fullItems(c.messages, c.activity, true));
}

TEST(TimelineItemsTracker, TheTurnsEndAndTheNextMessageKeepEveryItemBeforeTheirTurn)
{
    LongConversation c;
    TimelineItemsTracker tracker;
    tracker.update(c.messages, c.activity, true);
    const qsizetype items = tracker.itemCount();
    // The answer is promoted into the transcript and the turn ends: its question and answer follow.
    ChatMessage answer = LongConversation::streamed(u"Option A"_s);
    // The promoted row keeps the id and time of the streamed one and differs in its text,
    // streaming flag and phase, so it takes the same place in the turn.
    answer.isStreaming = false;
    answer.phase = u"final_answer"_s;
    c.messages.append(answer);
    c.activity.clear();
    EXPECT_EQ(tracker.update(c.messages, c.activity, false), items - 2);
    EXPECT_EQ(tracker.items(), fullItems(c.messages, c.activity, false));
    ASSERT_EQ(tracker.tailItems().size(), 2);
    EXPECT_EQ(tracker.tailItems().at(1).message().id, u"s1"_s);

    // The next message opens a turn: the one that ended joins the kept items.
    c.messages.append(Row(u"u-next"_s).user().time(6000).text(u"and B?"_s).m);
    // Two counts differ here. The update reports items - 2, because the ended turn's question and
    // answer were still in the tail last time, while the prefix has now grown to include them.
    // Only the next update can report all of them as kept.
    EXPECT_EQ(tracker.update(c.messages, c.activity, true), items - 2);
    EXPECT_EQ(tracker.items(), fullItems(c.messages, c.activity, true));
    EXPECT_EQ(tracker.prefixItemCount(), items);
    c.activity = {Row(u"s2"_s).time(6001).type(MessageType::text).streaming().text(u"B"_s).m};
    EXPECT_EQ(tracker.update(c.messages, c.activity, true), items);
    EXPECT_EQ(tracker.items(), fullItems(c.messages, c.activity, true));

    // A change to an older turn's row, or a row that sorts before the open turn, rebuilds everything.
    c.messages[4].content.text = u"Read b"_s;
    // Index 4 is turn 1's tool row, as each turn has three rows: u0, t0, a0, u1, t1.
    EXPECT_EQ(tracker.update(c.messages, c.activity, true), 0);
    EXPECT_EQ(tracker.items(), fullItems(c.messages, c.activity, true));
    c.messages.append(Row(u"late"_s).time(20).type(MessageType::text).text(u"late note"_s).m);
    // The row is last in the list but its time is 20, that of turn 2's question, so appending at
    // the end is not enough to keep the prefix.
    EXPECT_EQ(tracker.update(c.messages, c.activity, true), 0);
    EXPECT_EQ(tracker.items(), fullItems(c.messages, c.activity, true));
}

// An older page of whole turns, at times before the conversation's.
QList<ChatMessage> olderTurns(int turns, const QString &epoch = QString())
{
    QList<ChatMessage> page;
    for (int turn = 0; turn < turns; ++turn) {
        // Four turns open at -1000, -990, -980 and -970, all before the conversation's first
        // question at 0. The times stay negative for up to 100 turns.
        const qint64 t = -1000 + turn * 10;
        page.append(Row(u"old-u"_s + QString::number(turn)).user().time(t).text(u"q"_s).m);
        Row tool(u"old-t"_s + QString::number(turn));
        tool.time(t + 1).kind(u"activity.tool.completed"_s).toolCall(u"old-c"_s + QString::number(turn));
        // By default the tool rows have no epoch. With one given, the turn number is the sequence,
        // and the caller decides whether the name clashes with an epoch of the conversation.
        if (!epoch.isEmpty())
            tool.epoch(epoch, turn);
        page.append(tool.text(u"Read a"_s).m);
        page.append(Row(u"old-a"_s + QString::number(turn))
                        .time(t + 2)
                        .type(MessageType::text)
                        .phase(u"final_answer"_s)
                        .text(u"a"_s)
                        .m);
    }
    return page;
}

// Goes through the page from its end and inserts each row at index 0, so the page keeps its own
// order: for a, b, c it inserts c, then b, then a. The list is taken by value, so the caller's is
// unchanged, and the held rows are shared rather than built anew.
SharedRows inFront(const QList<ChatMessage> &page, SharedRows rows)
{
    for (qsizetype i = page.size() - 1; i >= 0; --i)
        rows.insert(0, page.at(i));
    return rows;
}

TEST(TimelineItemsTracker, AnOlderPageGoesInFrontOfTheKeptItems)
{
    LongConversation c;
    const SharedRows held = c.messages;
    // The first and fourth pages can be placed in front without touching what is kept. The others
    // need a full rebuild: equal rows in a new list, an epoch that turns 0 to 49 also use, and a
    // row at time 5, which falls after turn 0's question.
    const struct {
        const char *name;
        QList<ChatMessage> page;
        bool sharedRows; // the held rows shared after the page, or equal rows of a new list
        bool inFront;
    } cases[] = {
        {"whole turns before the first", olderTurns(4), true, true},
        {"a new list of equal rows", olderTurns(4), false, false},
        {"an epoch the conversation holds", olderTurns(4, u"e0"_s), true, false},
        {"an epoch of its own", olderTurns(4, u"old-epoch"_s), true, true},
        {"a row after the first turn opens",
         {Row(u"late"_s).time(5).type(MessageType::text).text(u"x"_s).m},
         true,
         false},
    };
    for (const auto &k : cases) {
        TimelineItemsTracker tracker;
        tracker.update(held, c.activity, true);
        const QList<ChatRenderItem> before = tracker.items();
        const qsizetype prefix = tracker.prefixItemCount();
        const SharedRows next = k.sharedRows ? inFront(k.page, held) : SharedRows(k.page + held.toList());
        tracker.update(next, c.activity, true);
        // Checked for each case before the split below: whether the page goes in front is a matter
        // of cost, and the items must be right either way.
        EXPECT_EQ(tracker.items(), fullItems(next.toList(), c.activity, true)) << k.name;
        EXPECT_EQ(tracker.frontItemCount() > 0, k.inFront) << k.name;
        if (!k.inFront)
            continue;
        const qsizetype front = tracker.frontItemCount();
        // After a front insertion the kept items are no longer at the start, so they are described
        // by two numbers: how many items were put in front, and how many old ones follow them
        // unchanged.
        EXPECT_EQ(tracker.keptAfterFront(), prefix) << k.name;
        EXPECT_EQ(tracker.items().mid(front, prefix), before.mid(0, prefix)) << k.name;
        EXPECT_EQ(tracker.prefixItemCount(), front + prefix) << k.name;
        // A revision after it keeps every item before the last turn again.
        c.activity = {LongConversation::streamed(u"Option B"_s)};
        // The new front items count as ordinary prefix from the next update on.
        EXPECT_EQ(tracker.update(next, c.activity, true), front + prefix) << k.name;
        EXPECT_EQ(tracker.items(), fullItems(next.toList(), c.activity, true)) << k.name;
        // The conversation is shared by all cases, so the activity is put back to its first text
        // before the next tracker starts from it.
        c.activity = {LongConversation::streamed(u"Op"_s)};
    }
}

// Pages put in front move every kept row's place in the transcript; the turns that follow must
// still read the rows at their new places, in the shared list and in a new list of equal rows.
TEST(TimelineItemsTracker, TurnsAfterOlderPagesReadTheRowsAtTheirNewPlaces)
{
    LongConversation c;
    TimelineItemsTracker tracker;
    SharedRows rows = c.messages;
    tracker.update(rows, c.activity, true);
    for (int page = 1; page <= 2; ++page) {
        QList<ChatMessage> older = olderTurns(3);
        for (ChatMessage &row : older) {
            row.id += u"-p"_s + QString::number(page);
            // Both pages come from the same olderTurns(3), so their ids and call ids are given the
            // page number to keep them apart. A row without a call id stays without one.
            row.toolCallId = row.toolCallId ? std::optional<QString>(*row.toolCallId + QString::number(page))
                                            : std::nullopt;
            // Moves page 1 back by 1000 seconds and page 2 by 2000, so page 2 is the older one and
            // belongs in front of page 1. Reading createdAt directly is fine here because
            // olderTurns gives every row a time.
            row.createdAt =
                ChatDateTime{row.createdAt->microsecondsSinceEpoch - page * 1'000'000'000LL, true};
        }
        rows = inFront(older, rows);
        tracker.update(rows, c.activity, true);
        ASSERT_GT(tracker.frontItemCount(), 0) << "page " << page;
    }
    ChatMessage answer = LongConversation::streamed(u"Option A"_s);
    answer.isStreaming = false;
    answer.phase = u"final_answer"_s;
    // The steps run in order on one tracker and one pair of lists, each building on the state the
    // last one left, so their order matters.
    const struct {
        const char *name;
        std::function<void(SharedRows &, QList<ChatMessage> &)> change;
        bool turnActive;
    } steps[] = {
        {"the answer promoted",
         [&](SharedRows &r, QList<ChatMessage> &a) {
             r.append(answer);
             a.clear();
         },
         false},
        {"the next message",
         [](SharedRows &r, QList<ChatMessage> &) {
             r.append(Row(u"u-next"_s).user().time(6000).text(u"B?"_s).m);
         },
         true},
        {"its first step in a new list of equal rows",
         [](SharedRows &r, QList<ChatMessage> &) {
             // Copies the rows out and builds a new shared list, so no row can be recognised by
             // its identity and the tracker has to compare contents.
             QList<ChatMessage> all = r.toList();
             all.append(Row(u"t-next"_s).time(6001).kind(u"activity.tool.completed"_s).text(u"Read b"_s).m);
             r = SharedRows(all);
         },
         true},
        {"a streamed revision",
         [](SharedRows &, QList<ChatMessage> &a) {
             a = {Row(u"s2"_s).time(6002).type(MessageType::text).streaming().text(u"B"_s).m};
         },
         true},
    };
    for (const auto &step : steps) {
        // Read before the change: the update must keep at least what was already prefix, and may
        // keep more when an ended turn has joined it.
        const qsizetype prefix = tracker.prefixItemCount();
        step.change(rows, c.activity);
        EXPECT_GE(tracker.update(rows, c.activity, step.turnActive), prefix) << step.name;
        EXPECT_EQ(tracker.items(), fullItems(rows.toList(), c.activity, step.turnActive)) << step.name;
        // A tracker without history gives the reference for the sorted rows, which fullItems does
        // not return.
        TimelineItemsTracker fresh;
        fresh.update(rows, c.activity, step.turnActive);
        EXPECT_EQ(tracker.rows(), fresh.rows()) << step.name;
        QSet<const ChatMessage *> held;
        for (const ChatMessage &row : rows)
            held.insert(&row);
        // Rows are checked by address against the current list, including after the step that
        // replaced it. A prefix row read through an index from before the pages, or from a list
        // since replaced, would fail here.
        for (qsizetype i = 0; i < tracker.prefixRowCount(); ++i)
            ASSERT_TRUE(held.contains(&tracker.rowAt(i)))
                << step.name << " row " << i << " is not the list's own";
    }
}

TEST(ChatRenderItemModel, AnOlderPageIsInsertedAboveTheRowsWithoutTouchingThem)
{
    LongConversation c;
    const SharedRows held = c.messages;
    ChatRenderItemModel model;
    model.update(held, c.activity, true, u"conv"_s);
    const QList<ChatRenderItemModel::Row> before = model.rows();
    // The spies are created after the first update, so they record only what the older page
    // causes.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const SharedRows next = inFront(olderTurns(4), held);
    const TimelineChange change = model.update(next, c.activity, true, u"conv"_s);
    EXPECT_TRUE(change.insertedBeforeAnchor);
    EXPECT_TRUE(change.newFinalAnswers.isEmpty());
    const qsizetype front = model.rowCount() - before.size();
    ASSERT_GT(front, 0);
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are the parent, the first row and the last row inclusive, so a
    // block of front rows at the top runs from 0 to front - 1.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), int(front - 1));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 0); // the first row already led its run
    EXPECT_EQ(model.rows().mid(front), before);
    // The rows equal what a model fed the whole list at once holds.
    ChatRenderItemModel whole;
    whole.update(next, c.activity, true, u"conv"_s);
    EXPECT_EQ(model.rows(), whole.rows());
}

TEST(ChatRenderItemModel, IdsFollowTheItemsAndARevisionChangesOneRow)
{
    LongConversation c;
    // Two rows of one key: the second item's id is told apart.
    c.messages.insert(3, Row(u"u0"_s).user().time(3).text(u"again"_s).m);
    ChatRenderItemModel model;
    model.update(c.messages, c.activity, true, u"conv"_s);
    const QList<ChatRenderItem> items = fullItems(c.messages, c.activity, true);
    QStringList ids;
    for (const ChatRenderItemModel::Row &row : model.rows())
        ids << row.id;
    // The inserted row has the id of turn 0's question, so this comparison covers the ids of two
    // items that would otherwise have the same one.
    EXPECT_EQ(ids, renderItemIds(items));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    c.activity = {LongConversation::streamed(u"Option A costs 40"_s)};
    const TimelineChange change = model.update(c.messages, c.activity, true, u"conv"_s);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    // The first argument of dataChanged is the top left index; the streamed answer is the last
    // row, so that is where the one change must be.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), model.rowCount() - 1);
    EXPECT_TRUE(change.tailChanged);
    EXPECT_FALSE(change.appendedUserMessage);
    EXPECT_FALSE(change.insertedBeforeAnchor);
    EXPECT_EQ(model.data(model.index(model.rowCount() - 1), ChatRenderItemModel::WorkActiveRole).toBool(),
              true);

    // An older page goes in above; the rows already there stay.
    QList<ChatMessage> page = {
        Row(u"old-u"_s).user().time(-20).text(u"q"_s).m,
        Row(u"old-a"_s).time(-19).type(MessageType::text).phase(u"final_answer"_s).text(u"a"_s).m};
    c.messages = page + c.messages;
    const TimelineChange older = model.update(c.messages, c.activity, true, u"conv"_s);
    EXPECT_TRUE(older.insertedBeforeAnchor);
    EXPECT_TRUE(older.newFinalAnswers.isEmpty());
    // The page adds two items, a question and an answer, so the row that was first is now at index
    // 2 and must still have the id it was given before.
    EXPECT_EQ(model.rows().at(2).id, ids.at(0));
}

TEST(ChatRenderItemModel, TheTurnsEndChangesOnlyItsOwnRows)
{
    LongConversation c;
    ChatRenderItemModel model;
    model.update(c.messages, c.activity, true, u"conv"_s);
    const int rows = model.rowCount();
    // The last two rows are the open question and its streamed answer; the question must come
    // through the turn's end with its id.
    const QString questionId = model.rows().at(rows - 2).id;
    QList<int> touched;
    // Recording the first row of a range is enough, as no other row of it can be higher up.
    const auto note = [&touched](const QModelIndex &, int first, int) { touched.append(first); };
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, note);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, note);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&touched](const QModelIndex &first) { touched.append(first.row()); });
    // A reset would pass by the three connections above, so it is watched on its own.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ChatMessage answer = LongConversation::streamed(u"Option A"_s);
    answer.isStreaming = false;
    answer.phase = u"final_answer"_s;
    c.messages.append(answer);
    c.activity.clear();
    const TimelineChange change = model.update(c.messages, c.activity, false, u"conv"_s);
    EXPECT_EQ(reset.count(), 0);
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(touched.isEmpty());
    for (int row : std::as_const(touched))
        EXPECT_GE(row, rows - 1) << "the turn's end touched an earlier row";
    EXPECT_EQ(model.rows().at(rows - 2).id, questionId);
    EXPECT_TRUE(change.tailChanged);
    EXPECT_FALSE(change.insertedBeforeAnchor);
    QStringList ids;
    for (const ChatRenderItemModel::Row &row : model.rows())
        ids << row.id;
    EXPECT_EQ(ids, renderItemIds(fullItems(c.messages, c.activity, false)));

    // The next turn's rows get the ids the full recomputation gives, the ended turn's kept.
    c.messages.append(Row(u"u0"_s).user().time(6000).text(u"again"_s).m);
    // The new question reuses the id of turn 0's, so its item id has to be told apart from one
    // that sits hundreds of rows above, in the part that is kept.
    model.update(c.messages, c.activity, true, u"conv"_s);
    c.activity = {Row(u"s2"_s).time(6001).type(MessageType::text).streaming().text(u"B"_s).m};
    model.update(c.messages, c.activity, true, u"conv"_s);
    ids.clear();
    for (const ChatRenderItemModel::Row &row : model.rows())
        ids << row.id;
    EXPECT_EQ(ids, renderItemIds(fullItems(c.messages, c.activity, true)));
}

TEST(ChatRenderItemModel, RebuiltItemsEqualToTheShownOnesAreHeldOnceNotTwice)
{
    LongConversation c;
    ChatRenderItemModel model;
    model.update(c.messages, c.activity, true, u"conv"_s);
    // An older page rebuilds every item; the ones already shown come out equal.
    c.messages.prepend(Row(u"old-u"_s).user().time(-20).text(u"q"_s).m);
    model.update(c.messages, c.activity, true, u"conv"_s);
    ASSERT_EQ(model.rows().size(), model.tracker().itemCount());
    // isSharedWith compares storage, not contents: equal lists held separately would fail. It
    // shows that the model's row and the tracker's item hold one list between them, also after a
    // rebuild that made new but equal items.
    for (qsizetype i = 0; i < model.rows().size(); ++i)
        EXPECT_TRUE(model.rows().at(i).item.messages().isSharedWith(model.tracker().itemAt(i).messages()))
            << "item " << i << " keeps rows of its own";
}

TEST(ChatRenderItemModel, AUserMessageAppendedAndANewFinalAnswerAreReported)
{
    ChatRenderItemModel model;
    QList<ChatMessage> messages = {Row(u"u1"_s).user().time(1).text(u"q"_s).m};
    model.update(messages, {}, false, u"conv"_s);
    messages.append(
        Row(u"a1"_s).time(2).type(MessageType::text).phase(u"final_answer"_s).text(u"answer"_s).m);
    TimelineChange change = model.update(messages, {}, false, u"conv"_s);
    EXPECT_FALSE(change.appendedUserMessage);
    // Asserted rather than expected, since the next line reads the first element.
    ASSERT_EQ(change.newFinalAnswers.size(), 1);
    EXPECT_EQ(change.newFinalAnswers.at(0).id, u"a1"_s);
    messages.append(Row(u"u2"_s).user().time(3).text(u"thanks"_s).m);
    change = model.update(messages, {}, false, u"conv"_s);
    EXPECT_TRUE(change.appendedUserMessage);
    EXPECT_TRUE(change.newFinalAnswers.isEmpty());
    // Another conversation starts afresh.
    change = model.update({}, {}, false, u"other"_s);
    EXPECT_TRUE(change.conversationChanged);
    EXPECT_EQ(model.rowCount(), 0);
}

// A final answer is new when no row had its id before, wherever it sorts in its turn: here it
// streams above the turn's tool call, which was the last row. Promoted under the same id it is not
// new again, and the final answers of an older page are not new arrivals.
TEST(ChatRenderItemModel, ANewFinalAnswerAboveTheLastRowIsReportedOnce)
{
    ChatRenderItemModel model;
    QList<ChatMessage> messages = {Row(u"u1"_s).user().time(1).text(u"q"_s).m};
    // The tool call is at time 3 and the answer will stream at time 2, so the answer appears above
    // a row already shown and cannot be found by looking at the end of the list.
    const ChatMessage tool = Row(u"tool"_s)
                                 .time(3)
                                 .kind(u"activity.tool"_s)
                                 .durability(u"activity"_s)
                                 .toolCall(u"c1"_s)
                                 .meta(u"eventType"_s, u"tool.read_file.started"_s)
                                 .text(u"Reading build.log"_s)
                                 .m;
    model.update(messages, {tool}, true, u"conv"_s);
    Row streamed(u"a1"_s);
    streamed.part(u"p1"_s)
        .time(2)
        .type(MessageType::text)
        .phase(u"final_answer"_s)
        .text(u"The answer so far"_s);
    streamed.kind(u"activity.assistant.streaming"_s).durability(u"activity"_s).streaming();
    TimelineChange change = model.update(messages, {tool, streamed.m}, true, u"conv"_s);
    ASSERT_EQ(change.newFinalAnswers.size(), 1);
    EXPECT_EQ(change.newFinalAnswers.at(0).id, u"a1"_s);

    // Same id, part and time as the streamed row; the kind, durability, streaming state and text
    // differ. The id has already been seen, so the answer must not be reported again.
    Row promoted(u"a1"_s);
    promoted.part(u"p1"_s).time(2).type(MessageType::text).phase(u"final_answer"_s).text(u"The answer"_s);
    promoted.kind(u"transcript.assistant"_s).durability(u"transcript"_s);
    messages.append(promoted.m);
    change = model.update(messages, {tool}, false, u"conv"_s);
    EXPECT_TRUE(change.newFinalAnswers.isEmpty());

    messages.prepend(
        Row(u"old-a"_s).time(-5).type(MessageType::text).phase(u"final_answer"_s).text(u"older"_s).m);
    // Prepended after the answer, so the question ends up first in the list, in line with its time
    // of -6 against -5.
    messages.prepend(Row(u"old-u"_s).user().time(-6).text(u"earlier"_s).m);
    change = model.update(messages, {tool}, false, u"conv"_s);
    EXPECT_TRUE(change.insertedBeforeAnchor);
    EXPECT_TRUE(change.newFinalAnswers.isEmpty());
}

} // namespace
} // namespace osvara::chat
