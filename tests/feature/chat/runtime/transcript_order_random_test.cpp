// One row placed into an ordered transcript lands where sorting the whole list puts it, and every
// other row where the whole sort leaves it: random changes over mixed epochs, equal times, rows
// without times, insertion orders and keys met twice. The whole sort itself is held to an order
// checked from the rows' own fields.
#include "feature/chat/runtime/chat_message_processor.h"
#include "row_builder.h"
#include "session_harness.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::idsOf;
using osvara::chat::test::Row;
using osvara::chat::test::SessionHarness;

namespace {

struct RandomRows {
    // wild: sequences against times and rows without times in an epoch as well.
    RandomRows(unsigned seed, bool inTheWild) : rng(seed), wild(inTheWild) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return pick(0, 99) < percent; }

    // Rows of three epochs and none, many sharing a time, some without one, some with an
    // insertion order, some sharing a key with another row. Sequences follow the times, except
    // in the wild, where some run against them.
    ChatMessage row(const QString &id)
    {
        Row r(id);
        r.conversation(u"c"_s).text(u"text "_s + QString::number(pick(0, 3)));
        r.kind(u"transcript.assistant"_s).durability(u"transcript"_s);
        const int second = pick(0, 15);
        const bool timed = !chance(10);
        if (timed)
            r.time(second);
        if (const int epoch = pick(0, 3); epoch > 0 && (timed || wild))
            r.epoch(u"e"_s + QString::number(epoch),
                    wild && chance(8) ? pick(0, 160) : (timed ? second : 0) * 10 + pick(0, 9));
        if (chance(25))
            r.insertion(pick(0, 4));
        if (chance(15))
            r.part(u"part"_s + QString::number(pick(0, 30)));
        if (chance(30))
            r.user();
        return r.m;
    }

    // With clashes, some new ids are another row's part id, so an id and a part id share a key.
    QString newId()
    {
        if (clashes && chance(20))
            return u"part"_s + QString::number(pick(0, 30));
        return u"r"_s + QString::number(next++);
    }

    std::mt19937 rng;
    bool wild = false;
    bool clashes = false;
    int next = 0;
};

// The order the rows' own fields ask for, written apart from the processor: one row per key (a
// part id, else the id), the key's last variant at its first place; an epoch's times dealt out
// again in the order of its sequence numbers; then, for equal dealt times, the sequence inside one
// epoch, the row's own time, the insertion order when both have one, and the first place.
struct OrderedRow {
    qint64 time = 0;
    qint64 dealt = 0;
    qsizetype place = 0;
    QString epoch;
    qint64 sequence = 0;
    std::optional<qint64> insertion;
};

QString keyOf(const ChatMessage &row)
{
    const QString part = row.agentStreamPartId.value_or(QString()).trimmed();
    return part.isEmpty() ? row.id.trimmed() : part;
}

qint64 timeOf(const ChatMessage &row)
{
    if (row.streamStartedAt)
        return row.streamStartedAt->microsecondsSinceEpoch;
    return row.createdAt ? row.createdAt->microsecondsSinceEpoch : 0;
}

int compareOrdered(const OrderedRow &a, const OrderedRow &b)
{
    const auto cmp = [](qint64 x, qint64 y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (const int c = cmp(a.dealt, b.dealt))
        return c;
    if (!a.epoch.isEmpty() && a.epoch == b.epoch)
        if (const int c = cmp(a.sequence, b.sequence))
            return c;
    if (const int c = cmp(a.time, b.time))
        return c;
    if (a.insertion && b.insertion)
        if (const int c = cmp(*a.insertion, *b.insertion))
            return c;
    return cmp(a.place, b.place);
}

// Empty when `sorted` holds each key of `input` once, as its last variant, and no row follows one
// it should precede: a merge sort leaves no neighbours reversed even where the rules of a run of
// equal times go round in a circle, and a sorted list has none.
std::string orderFault(const QList<ChatMessage> &input, const QList<ChatMessage> &sorted)
{
    QHash<QString, qsizetype> firstPlace;
    QHash<QString, qsizetype> lastRow;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QString key = keyOf(input.at(i));
        if (!firstPlace.contains(key))
            firstPlace.insert(key, i);
        lastRow.insert(key, i);
    }
    if (sorted.size() != firstPlace.size())
        return std::to_string(sorted.size()) + " rows for " + std::to_string(firstPlace.size()) + " keys";
    std::vector<OrderedRow> rows(size_t(sorted.size()));
    QSet<QString> seen;
    QHash<QString, std::vector<size_t>> epochs;
    for (qsizetype k = 0; k < sorted.size(); ++k) {
        const ChatMessage &row = sorted.at(k);
        const QString key = keyOf(row);
        if (!firstPlace.contains(key) || seen.contains(key))
            return "key " + key.toStdString() + " is not one of the input's or comes twice";
        seen.insert(key);
        if (!(row == input.at(lastRow.value(key))))
            return "key " + key.toStdString() + " is not its last variant";
        OrderedRow &ordered = rows[size_t(k)];
        ordered.time = ordered.dealt = timeOf(row);
        ordered.place = firstPlace.value(key);
        ordered.insertion = row.streamInsertionOrder;
        if (const QString epoch = row.agentRuntimeEpoch.value_or(QString()).trimmed();
            !epoch.isEmpty() && row.agentEventSeq) {
            ordered.epoch = epoch;
            ordered.sequence = *row.agentEventSeq;
            epochs[epoch].push_back(size_t(k));
        }
    }
    for (std::vector<size_t> &members : epochs) {
        std::vector<qint64> times;
        for (size_t m : members)
            times.push_back(rows[m].time);
        std::sort(times.begin(), times.end());
        std::sort(members.begin(), members.end(), [&](size_t a, size_t b) {
            return std::tuple(rows[a].sequence, rows[a].time, rows[a].place) <
                   std::tuple(rows[b].sequence, rows[b].time, rows[b].place);
        });
        for (size_t i = 0; i < members.size(); ++i)
            rows[members[i]].dealt = times[i];
    }
    for (size_t k = 1; k < rows.size(); ++k)
        if (compareOrdered(rows[k], rows[k - 1]) < 0)
            return sorted.at(qsizetype(k)).id.toStdString() + " should precede " +
                   sorted.at(qsizetype(k - 1)).id.toStdString();
    return {};
}

std::string describe(const QList<ChatMessage> &rows)
{
    QStringList out;
    for (const ChatMessage &row : rows)
        out << row.id + u'@' +
                   QString::number(ChatMessageProcessor::messageTimestamp(row) / 1'000'000 % 1000);
    return out.join(u' ').toStdString();
}

TEST(TranscriptOrderRandomTest, APlacedRowOrdersAsTheWholeSort)
{
    const ChatMessageProcessor processor;
    int placed[2] = {0, 0};
    int changes[2] = {0, 0};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const bool wild = seed % 3 == 0;
        RandomRows gen(seed, wild);
        QList<ChatMessage> seedRows;
        for (int i = 0; i < 30; ++i)
            seedRows.append(gen.row(gen.newId()));
        QList<ChatMessage> ordered = processor.sortUniqueMessages(seedRows);
        ASSERT_EQ(orderFault(seedRows, ordered), "") << "seed " << seed << ": " << describe(ordered);
        for (int step = 0; step < 80; ++step) {
            const bool append = ordered.isEmpty() || gen.chance(45);
            const qsizetype index = append ? ordered.size() : gen.pick(0, int(ordered.size() - 1));
            // A changed row mostly keeps its id; sometimes it takes another row's or a new one.
            QString id = append ? gen.newId() : ordered.at(index).id;
            if (gen.chance(10))
                id = gen.chance(50) ? ordered.at(gen.pick(0, int(ordered.size() - 1))).id : gen.newId();
            const ChatMessage row = gen.row(id);
            QList<ChatMessage> changed = ordered;
            if (append)
                changed.append(row);
            else
                changed[index] = row;
            const QList<ChatMessage> expected = processor.sortUniqueMessages(changed);
            ASSERT_EQ(orderFault(changed, expected), "")
                << "seed " << seed << ", step " << step << ": " << describe(expected);
            ++changes[wild];
            if (processor.isPlainOrder(ordered)) {
                ASSERT_EQ(idsOf(processor.sortUniqueMessages(ordered)), idsOf(ordered))
                    << "a plain order is the sort's own: " << describe(ordered);
                // The list's keys, when given, decide as the rows do.
                QSet<QString> keys;
                for (const ChatMessage &held : std::as_const(ordered))
                    if (const QString key = ChatMessageProcessor::rowKey(held); !key.isEmpty())
                        keys.insert(key);
                const auto keyed = processor.placeRow(ordered, index, row, &keys);
                const auto unkeyed = processor.placeRow(ordered, index, row);
                ASSERT_EQ(keyed.has_value(), unkeyed.has_value()) << "seed " << seed << ", step " << step;
                if (keyed) {
                    ASSERT_TRUE(keyed->rows == unkeyed->rows && keyed->at == unkeyed->at)
                        << "seed " << seed << ", step " << step;
                }
                if (const auto result = processor.placeRow(ordered, index, row)) {
                    ++placed[wild];
                    ASSERT_EQ(describe(result->rows.toList()), describe(expected))
                        << "seed " << seed << ", step " << step << ", row " << id.toStdString() << " at "
                        << index << " of " << describe(ordered);
                    ASSERT_TRUE(result->rows == expected) << "seed " << seed << ", step " << step;
                    ASSERT_EQ(result->rows.at(result->at).id, id);
                    ASSERT_EQ(result->plain, processor.isPlainOrder(expected))
                        << "seed " << seed << ", step " << step;
                }
            }
            ordered = expected;
        }
    }
    // Most changes take the short way: the test covers it, not just the whole sort.
    EXPECT_GT(placed[0], changes[0] / 2) << placed[0] << " of " << changes[0];
    EXPECT_GT(placed[1], 0) << changes[1];
}

// The check above catches each kind of wrong list, so a passing run means the sort met it.
TEST(TranscriptOrderRandomTest, TheOrderCheckFindsAWrongList)
{
    const ChatMessage early = Row(u"a"_s).time(1).m;
    const ChatMessage late = Row(u"b"_s).time(2).m;
    const ChatMessage lateAgain = Row(u"b"_s).time(2).text(u"again"_s).m;
    const ChatMessage seq1 = Row(u"s1"_s).epoch(u"e"_s, 1).time(5).m;
    const ChatMessage seq2 = Row(u"s2"_s).epoch(u"e"_s, 2).time(3).m;
    const ChatMessage first = Row(u"i1"_s).insertion(1).time(1).m;
    const ChatMessage second = Row(u"i2"_s).insertion(2).time(1).m;
    struct Case {
        const char *name;
        QList<ChatMessage> input;
        QList<ChatMessage> sorted;
        bool sound;
    };
    const Case cases[] = {
        {"in time order", {late, early}, {early, late}, true},
        {"against time", {early, late}, {late, early}, false},
        {"a key twice", {early, late, lateAgain}, {early, late, lateAgain}, false},
        {"an older variant", {early, late, lateAgain}, {early, late}, false},
        {"the last variant", {early, late, lateAgain}, {early, lateAgain}, true},
        {"a row lost", {early, late}, {early}, false},
        {"an epoch by sequence over its times", {seq2, seq1}, {seq1, seq2}, true},
        {"an epoch by time", {seq2, seq1}, {seq2, seq1}, false},
        {"equal times by insertion order", {second, first}, {first, second}, true},
        {"equal times against insertion order", {second, first}, {second, first}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orderFault(c.input, c.sorted).empty(), c.sound) << c.name;
}

TEST(TranscriptOrderRandomTest, PlainOrderIsToldApart)
{
    const ChatMessageProcessor processor;
    const auto rows = [](std::initializer_list<ChatMessage> list) { return QList<ChatMessage>(list); };
    // In time order, each epoch's sequence with its times.
    EXPECT_TRUE(processor.isPlainOrder(rows({Row(u"a"_s).epoch(u"e"_s, 1).time(1).m, Row(u"b"_s).time(2).m,
                                             Row(u"c"_s).epoch(u"e"_s, 5).time(3).m})));
    // Times falling along the list.
    EXPECT_FALSE(processor.isPlainOrder(rows({Row(u"a"_s).time(2).m, Row(u"b"_s).time(1).m})));
    // A sequence against its epoch's times, other rows between them.
    EXPECT_FALSE(processor.isPlainOrder(rows({Row(u"a"_s).epoch(u"e"_s, 9).time(1).m, Row(u"b"_s).time(2).m,
                                              Row(u"c"_s).epoch(u"e"_s, 3).time(3).m})));
    // One key twice.
    EXPECT_FALSE(processor.isPlainOrder(rows({Row(u"a"_s).time(1).m, Row(u"b"_s).part(u"a"_s).time(2).m})));
    // Equal times ordered against the pairwise rules (insertion order).
    EXPECT_FALSE(processor.isPlainOrder(
        rows({Row(u"a"_s).insertion(2).time(1).m, Row(u"b"_s).insertion(1).time(1).m})));
    EXPECT_TRUE(processor.isPlainOrder(
        rows({Row(u"b"_s).insertion(1).time(1).m, Row(u"a"_s).insertion(2).time(1).m})));
}

// Through the store: every upsert of a transcript row leaves the list that merging the row and
// sorting the whole list gives.
TEST(TranscriptOrderRandomTest, TheStoreKeepsTheWholeSortsOrder)
{
    const ChatMessageProcessor processor;
    ChatMessageProcessor::MergeOptions options;
    options.allowOptimisticReplacement = true;
    // The seeds after 120 give rows ids that other rows hold as part ids.
    for (unsigned seed = 100; seed < 140; ++seed) {
        RandomRows gen(seed, seed % 2 == 0);
        gen.clashes = seed >= 120;
        SessionHarness h;
        h.open(u"c"_s);
        QList<ChatMessage> expected;
        for (int step = 0; step < 120; ++step) {
            const QList<ChatMessage> held = h.state.getMessages().toList();
            const QString id = held.isEmpty() || gen.chance(50)
                                   ? gen.newId()
                                   : held.at(gen.pick(0, int(held.size() - 1))).id;
            if (gen.chance(15)) {
                // A streamed part: shown as activity until the transcript holds a row of that part.
                Row part(gen.newId());
                part.conversation(u"c"_s)
                    .part(u"part"_s + QString::number(gen.pick(0, 30)))
                    .time(gen.pick(0, 15));
                part.kind(u"activity.assistant.streaming"_s)
                    .durability(u"activity"_s)
                    .streaming()
                    .text(u"..."_s);
                h.store.upsertMessage(part.m);
            }
            const ChatMessage row = gen.row(id);
            // A row that merges into an equal one changes nothing.
            const qsizetype at = processor.mergeTarget(expected, row, options);
            if (at < 0 || !(processor.mergeMessageVariants(expected.at(at), row) == expected.at(at)))
                expected = processor.mergeRealtimeMessage(expected, row, options);
            h.store.upsertMessage(row);
            ASSERT_EQ(describe(h.state.getMessages().toList()), describe(expected))
                << "seed " << seed << ", step " << step << ", row " << id.toStdString();
            ASSERT_TRUE(h.state.getMessages().toList() == expected) << "seed " << seed << ", step " << step;
            ASSERT_EQ(idsOf(h.store.getMessagesForConversation(u"c"_s).toList()), idsOf(expected));
            QSet<QString> parts;
            for (const ChatMessage &kept : expected)
                if (kept.agentStreamPartId)
                    parts.insert(*kept.agentStreamPartId);
            for (const ChatMessage &shown : h.state.activityMessages())
                ASSERT_FALSE(parts.contains(shown.agentStreamPartId.value_or(QString())))
                    << "seed " << seed << ", step " << step << ": " << shown.id.toStdString();
        }
    }
}

} // namespace
