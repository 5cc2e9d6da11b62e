// An older page put in front of the held rows gives what merging the whole lists gives, shares the
// held rows, and steps aside whenever the page could change a held row or its place.
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/runtime/chat_connection_coordinator.h"
#include "feature/chat/runtime/older_page_merge.h"
#include "row_builder.h"

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::Row;

namespace {

bool hiddenRow(const ChatMessage &row)
{
    return ChatConnectionCoordinator::isHiddenTimelineMessage(row);
}

QList<ChatMessage> visibleOf(const SharedRows &rows)
{
    QList<ChatMessage> out;
    for (const ChatMessage &row : rows)
        if (!hiddenRow(row))
            out.append(row);
    return out;
}

std::string describeRows(const QList<ChatMessage> &rows)
{
    QStringList out;
    for (const ChatMessage &row : rows)
        out << row.id + u'@' +
                   QString::number(ChatMessageProcessor::messageTimestamp(row) / 1'000'000 % 100000);
    return out.join(u' ').toStdString();
}

ChatMessage completedCallRow(const QString &id, const QString &call, qint64 second)
{
    return Row(id)
        .time(second)
        .toolCall(call)
        .kind(keys::rowKindTranscriptToolCompleted)
        .durability(keys::durabilityTranscript)
        .type(MessageType::notify)
        .m;
}

ChatMessage approvalRow(const QString &id, qint64 second)
{
    return Row(id).time(second).type(MessageType::notify).meta(u"eventType"_s, u"approval.requested"_s).m;
}

struct Pages {
    // wild: sequences now and then against the times, so the held rows leave their plain order.
    Pages(unsigned seed, bool inTheWild) : rng(seed), wild(inTheWild) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return pick(0, 99) < percent; }

    // One row at that second: epochs with their sequences rising with time (now and then against
    // them), some tool calls, now and then an id or a call the held rows also hold.
    ChatMessage row(qint64 second)
    {
        QString id = u"r"_s + QString::number(next++);
        if (chance(2))
            id = u"r"_s + QString::number(pick(0, next));
        if (chance(10))
            return completedCallRow(id, u"call"_s + QString::number(chance(20) ? pick(0, 40) : next), second);
        Row r(id);
        r.time(second).text(u"text"_s);
        if (chance(30))
            r.user();
        if (const int epoch = pick(0, 2); epoch > 0)
            r.epoch(u"e"_s + QString::number(epoch),
                    wild && chance(4) ? pick(0, 100'000) : second * 10 + pick(0, 9));
        if (chance(10))
            r.insertion(pick(0, 3));
        return r.m;
    }

    std::mt19937 rng;
    bool wild = false;
    int next = 0;
};

TEST(OlderPageMergeTest, APagePutInFrontIsTheWholeMerge)
{
    const ChatMessageProcessor processor;
    int shortWay = 0;
    int pages = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Pages gen(seed, seed % 4 == 0);
        OlderPageMerge merge(processor, &hiddenRow);
        // A held conversation, then older pages scrolled in one after another.
        qint64 second = 100'000;
        QList<ChatMessage> first;
        for (int i = 0; i < 40; ++i)
            first.append(gen.row(second + i * gen.pick(0, 2)));
        SharedRows held = processor.sortUniqueMessages(first);
        for (int step = 0; step < 25; ++step) {
            QList<ChatMessage> raw;
            const int size = gen.pick(1, 12);
            // Mostly strictly older; now and then a page reaching the first held row's time.
            const qint64 end = gen.chance(85) ? second - 1 : second + gen.pick(0, 3);
            for (int i = 0; i < size; ++i)
                raw.append(gen.chance(4) ? approvalRow(u"n"_s + QString::number(gen.next++), end - i)
                                         : gen.row(end - i * gen.pick(0, 2)));
            second = end - size * 2;
            QList<ChatMessage> page;
            for (const ChatMessage &row : processor.sortUniqueMessages(raw))
                if (!hiddenRow(row))
                    page.append(row);
            if (gen.chance(5)) // a hidden row that reached the held ones another way
                held.insert(held.size(), approvalRow(u"late"_s + QString::number(step), second + 500'000));
            const QList<ChatMessage> expected = processor.mergeOlderHistoryMessages(visibleOf(held), page);
            ++pages;
            if (const auto result = merge.prepend(held, page)) {
                ++shortWay;
                ASSERT_EQ(describeRows(result->toList()), describeRows(expected))
                    << "seed " << seed << ", step " << step;
                ASSERT_TRUE(*result == SharedRows(expected)) << "seed " << seed << ", step " << step;
                for (qsizetype i = 0; i < held.size(); ++i)
                    ASSERT_TRUE(SharedRows::sameRow(*result, page.size() + i, held, i))
                        << "the held rows stay shared";
                held = *result;
            } else {
                held = expected;
            }
        }
    }
    // Most pages take the short way, and some do not: both ways are covered.
    EXPECT_GT(shortWay, pages / 3) << shortWay << " of " << pages;
    EXPECT_LT(shortWay, pages) << pages;
}

TEST(OlderPageMergeTest, StepsAsideWhenThePageTouchesTheHeldRows)
{
    const ChatMessageProcessor processor;
    const SharedRows held = QList<ChatMessage>{Row(u"h1"_s).time(100).epoch(u"e"_s, 50).m,
                                               completedCallRow(u"h2"_s, u"call-1"_s, 101),
                                               Row(u"h3"_s).time(102).part(u"part-1"_s).m};
    const struct {
        const char *name;
        QList<ChatMessage> page;
        bool shortWay;
    } cases[] = {
        {"strictly older rows", {Row(u"p1"_s).time(10).m, Row(u"p2"_s).time(11).epoch(u"e"_s, 40).m}, true},
        {"a row at the first held row's time", {Row(u"p1"_s).time(100).m}, false},
        {"a row later than a held one", {Row(u"p1"_s).time(150).m}, false},
        {"an id the held rows hold", {Row(u"h1"_s).time(10).m}, false},
        {"an id that is a held part id", {Row(u"part-1"_s).time(10).m}, false},
        {"a completed call a held row shows", {completedCallRow(u"p1"_s, u"call-1"_s, 10)}, false},
        {"another completed call", {completedCallRow(u"p1"_s, u"call-2"_s, 10)}, true},
        {"an epoch's sequence above the held one's", {Row(u"p1"_s).time(10).epoch(u"e"_s, 60).m}, false},
        {"a hidden row", {approvalRow(u"p1"_s, 10)}, false},
        {"nothing", {}, false},
    };
    for (const auto &c : cases) {
        OlderPageMerge merge(processor, &hiddenRow);
        const auto result = merge.prepend(held, c.page);
        EXPECT_EQ(result.has_value(), c.shortWay) << c.name;
        if (result) {
            EXPECT_EQ(describeRows(result->toList()),
                      describeRows(processor.mergeOlderHistoryMessages(held.toList(), c.page)))
                << c.name;
        }
    }
    // Held rows with a hidden one, or out of plain order, are merged whole.
    for (const SharedRows &rows :
         {SharedRows(QList<ChatMessage>{approvalRow(u"n"_s, 100), Row(u"h"_s).time(101).m}),
          SharedRows(QList<ChatMessage>{Row(u"b"_s).time(101).m, Row(u"a"_s).time(100).m})}) {
        OlderPageMerge merge(processor, &hiddenRow);
        EXPECT_FALSE(merge.prepend(rows, {Row(u"p"_s).time(10).m}).has_value())
            << describeRows(rows.toList());
    }
}

} // namespace
