// Shuffled, duplicated and re-delivered rows reach the order the rows themselves define, every time.
#include "feature/chat/runtime/chat_session_state_store.h"
#include "row_builder.h"
#include "session_harness.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::Row;
using osvara::chat::test::SessionHarness;

namespace {

// Rows of one conversation with distinct times or protocol positions, so that their final order
// does not depend on arrival; stream parts arrive in several revisions, the last one wins.
QList<ChatMessage> scenario(std::mt19937 &rng)
{
    QList<ChatMessage> rows;
    std::uniform_int_distribution<int> epochs(0, 2);
    for (int i = 0; i < 60; ++i) {
        Row row(u"m"_s + QString::number(i));
        row.conversation(u"c"_s).time(i * 3 + 1).text(u"row "_s + QString::number(i));
        if (i % 2)
            row.user();
        const int e = epochs(rng);
        if (e > 0)
            row.epoch(u"e"_s + QString::number(e), 1000 - i); // sequence against time
        rows.append(row);
    }
    for (int p = 0; p < 8; ++p) {
        for (int r = 1; r <= 4; ++r) {
            Row part(u"s"_s + QString::number(p));
            part.conversation(u"c"_s)
                .part(u"part-"_s + QString::number(p))
                .revision(r)
                .time(500 + p)
                .text(u"stream "_s + QString::number(p) + u" rev "_s + QString::number(r));
            if (r == 4)
                part.kind(u"transcript.assistant"_s).durability(u"transcript"_s);
            else
                part.kind(u"activity.assistant.streaming"_s).durability(u"activity"_s).streaming();
            rows.append(part);
        }
    }
    for (int t = 0; t < 5; ++t) {
        const QString call = u"call"_s + QString::number(t);
        rows.append(Row(u"tool-"_s + call)
                        .conversation(u"c"_s)
                        .toolCall(call)
                        .time(700 + t)
                        .kind(u"activity.tool.started"_s)
                        .durability(u"activity"_s)
                        .meta(u"eventType"_s, u"tool.execution.started"_s));
        rows.append(Row(u"tool-completed-tool-"_s + call)
                        .conversation(u"c"_s)
                        .toolCall(call)
                        .time(710 + t)
                        .kind(u"transcript.tool.completed"_s)
                        .durability(u"transcript"_s)
                        .meta(u"eventType"_s, u"tool.execution.completed"_s));
    }
    return rows;
}

// The transcript the scenario's rows define, worked out from the rows alone: the last revision of
// each stream part and the completed phase of each tool call stay; rows of one runtime epoch follow
// their sequence numbers, taking that epoch's times in sequence order, and all rows follow time.
QList<ChatMessage> expectedTranscript(const QList<ChatMessage> &rows)
{
    QList<ChatMessage> kept;
    QHash<QString, qsizetype> slot;
    for (const ChatMessage &row : rows) {
        if (row.durability == u"activity"_s)
            continue;
        const QString key = row.agentStreamPartId.value_or(row.id);
        if (const auto found = slot.constFind(key); found != slot.cend()) {
            if (row.streamRevision > kept.at(*found).streamRevision)
                kept[*found] = row;
        } else {
            slot.insert(key, kept.size());
            kept.append(row);
        }
    }
    QList<qint64> time;
    for (const ChatMessage &row : kept)
        time.append(ChatMessageProcessor::messageTimestamp(row));
    QHash<QString, QList<qsizetype>> epochs;
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept.at(i).agentRuntimeEpoch && kept.at(i).agentEventSeq)
            epochs[*kept.at(i).agentRuntimeEpoch].append(i);
    QList<qint64> dealt = time;
    for (QList<qsizetype> &members : epochs) {
        QList<qint64> times;
        for (qsizetype m : members)
            times.append(time.at(m));
        std::sort(times.begin(), times.end());
        std::sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) {
            return *kept.at(a).agentEventSeq < *kept.at(b).agentEventSeq;
        });
        for (qsizetype k = 0; k < members.size(); ++k)
            dealt[members.at(k)] = times.at(k);
    }
    QList<qsizetype> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return dealt.at(a) < dealt.at(b); });
    QList<ChatMessage> out;
    for (qsizetype i : order)
        out.append(kept.at(i));
    return out;
}

TEST(MergeRandomTest, ArrivalOrderDoesNotChangeTheResult)
{
    std::mt19937 rng(20261215);
    const QList<ChatMessage> rows = scenario(rng);
    const QList<ChatMessage> expected = expectedTranscript(rows);
    const QStringList expectedIds = osvara::chat::test::idsOf(expected);
    ASSERT_EQ(expected.size(), 73); // 60 plain rows, 8 promoted parts, 5 tool calls
    // The scenario runs sequence against time inside each epoch, so time alone would not do.
    QList<ChatMessage> byTime = expected;
    std::stable_sort(byTime.begin(), byTime.end(), [](const ChatMessage &a, const ChatMessage &b) {
        return ChatMessageProcessor::messageTimestamp(a) < ChatMessageProcessor::messageTimestamp(b);
    });
    ASSERT_NE(osvara::chat::test::idsOf(byTime), expectedIds);
    for (int round = 0; round < 40; ++round) {
        QList<ChatMessage> delivery = rows;
        std::uniform_int_distribution<qsizetype> pick(0, rows.size() - 1);
        for (int d = 0; d < 30; ++d)
            delivery.append(rows.at(pick(rng))); // re-delivered copies
        std::shuffle(delivery.begin(), delivery.end(), rng);
        SessionHarness h;
        h.open(u"c"_s);
        for (const ChatMessage &row : delivery)
            h.store.upsertMessage(row);
        const QList<ChatMessage> messages = h.state.getMessages().toList();
        ASSERT_EQ(osvara::chat::test::idsOf(messages), expectedIds) << "round " << round;
        EXPECT_TRUE(h.state.activityMessages().isEmpty())
            << osvara::chat::test::idsOf(h.state.activityMessages().toList()).join(u',').toStdString();
        for (qsizetype i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages.at(i).content.text, expected.at(i).content.text)
                << "round " << round << ", row " << messages.at(i).id.toStdString();
    }
}

} // namespace
