// Shuffled, duplicated and re-delivered rows reach the same state every time.
#include "feature/chat/controller/chat_session_state_store.h"
#include "row_builder.h"
#include "session_harness.h"

#include <gtest/gtest.h>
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
    // Row times run from 1 to 178, stream parts from 500 to 507 and tool calls from 700 to 714, so
    // the three groups never share a time.
    QList<ChatMessage> rows;
    std::uniform_int_distribution<int> epochs(0, 2);
    for (int i = 0; i < 60; ++i) {
        Row row(u"m"_s + QString::number(i));
        row.conversation(u"c"_s).time(i * 3 + 1).text(u"row "_s + QString::number(i));
        if (i % 2)
            row.user();
        // Both bounds are inclusive, so a row gets no epoch, e1 or e2. Within one epoch sequence
        // falls as time rises: rows 10 and 20 have times 31 and 61 but sequences 990 and 980.
        const int e = epochs(rng);
        if (e > 0)
            row.epoch(u"e"_s + QString::number(e), 1000 - i); // sequence against time
        rows.append(row);
    }
    // All four revisions of a part share its id, part id and time, so only the revision number can
    // tell the merge which text is newest. Revisions 1 to 3 are streaming activity and revision 4
    // is the transcript row.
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
    // The started and completed rows have different ids and times; the shared tool call id is what
    // ties them together, so ten rows must end as five.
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

TEST(MergeRandomTest, ArrivalOrderDoesNotChangeTheResult)
{
    // One generator drives the epochs, the copies and the shuffles in turn, so an added or removed
    // draw changes every later round.
    std::mt19937 rng(20261215);
    const QList<ChatMessage> rows = scenario(rng);
    std::optional<ChatState> expected;
    for (int round = 0; round < 40; ++round) {
        QList<ChatMessage> delivery = rows;
        // The upper bound is inclusive, hence size() - 1. Each delivery holds 102 scenario rows
        // plus 30 copies, 132 in all.
        std::uniform_int_distribution<qsizetype> pick(0, rows.size() - 1);
        for (int d = 0; d < 30; ++d)
            delivery.append(rows.at(pick(rng))); // re-delivered copies
        std::shuffle(delivery.begin(), delivery.end(), rng);
        // A fresh harness each round keeps rows merged earlier from hiding an order problem.
        SessionHarness h;
        h.open(u"c"_s);
        for (const ChatMessage &row : delivery)
            h.store.upsertMessage(row);
        const QList<ChatMessage> messages = h.state.getMessages().toList();
        // No row is lost: 60 plain rows, 8 promoted parts, 5 tool calls.
        ASSERT_EQ(messages.size(), 73) << "round " << round;
        // Streaming revisions and started tools must give way to their transcript rows even when
        // they arrive after them.
        EXPECT_TRUE(h.state.activityMessages().isEmpty())
            << osvara::chat::test::idsOf(h.state.activityMessages().toList()).join(u',').toStdString();
        for (const ChatMessage &row : messages) {
            if (row.agentStreamPartId) {
                EXPECT_TRUE(row.content.text.endsWith(u"rev 4"_s));
            }
        }
        // Round 0 sets the reference and the other 39 rounds must equal it, order included.
        if (!expected)
            expected = h.state;
        else
            EXPECT_EQ(messages, expected->getMessages().toList()) << "round " << round;
    }
}

} // namespace
