// The turn in flight over the gateway: after 15 seconds without news its history is reloaded, but a
// turn that was stopped, cancelled or failed is over, and one that waits for an approval is quiet.
// The first message of a new chat, echoed under the server's id, tells the local id's server id.
#include "fake_socket_gateway.h"
#include "lifecycle_harness.h"
#include "row_builder.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using osvara::chat::test::FakeSocketGateway;
using osvara::chat::test::Reconnecting;
using namespace Qt::StringLiterals;

namespace {

// One turn: a start event, perhaps an approval, at most one end event, then a minute of silence on
// the fake clock.
struct QuietCase {
    const char *name;
    const char *start; // the event that opens the turn
    const char *end;   // the event after which nothing more comes; empty: none
    bool approval;     // the turn then waits for an approval
    bool reloaded;     // the history is reloaded within the minute
    bool inFlight;     // the turn is still in flight after it
};

class QuietTurn : public ::testing::TestWithParam<QuietCase> {};

// Two kinds of waiting meet here: waitFor lets events cross the socket, while the turn's silence
// is measured on chat.scheduler, which the test moves on only in the loop near the end.
TEST_P(QuietTurn, IsReloadedOnlyWhenItMayHaveStalled)
{
    const QuietCase &q = GetParam();
    FakeSocketGateway gateway;
    Reconnecting chat(gateway.address());
    chat.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.state.isConnected(); }, 10000));
    // Set by hand because this test sends no message; the last check reads whether it is still
    // there.
    chat.lifecycle->setInflightConversationId(u"c"_s);

    int sequence = 0;
    // Every event gets an id of its own, e1, e2 and so on, so none can pass for a redelivery of an
    // earlier one.
    const auto timeline = [&](const QString &type, QJsonObject payload) {
        // Stamped from the fake clock, so event times and the silence that follows lie on one time
        // line.
        const QString at = ChatDateTime::fromClock(chat.scheduler).toIso8601();
        gateway.emitEvent(u"timeline:event.created"_s, QJsonObject{{u"id"_s, u"e%1"_s.arg(++sequence)},
                                                                   {u"conversationId"_s, u"c"_s},
                                                                   {u"type"_s, type},
                                                                   {u"payload"_s, payload},
                                                                   {u"createdAt"_s, at}});
    };
    const QJsonObject work{{u"workId"_s, u"w1"_s}, {u"phase"_s, u"model"_s}};
    timeline(QString::fromUtf8(q.start), work);
    // The turn must be seen active first; otherwise the later wait for no active turn could
    // succeed before the start event had arrived.
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.runtime.hasActiveTurn(u"c"_s); }, 10000));
    if (q.approval) {
        // 3,600,000 ms is one hour, far beyond the minute played below, so the approval can't
        // expire during the test.
        const qint64 inAnHour = chat.scheduler.nowMilliseconds() + 3'600'000;
        timeline(u"approval.requested"_s,
                 QJsonObject{{u"approvalId"_s, u"a1"_s},
                             {u"summary"_s, u"Run the fare calculator"_s},
                             {u"expiresAt"_s,
                              ChatDateTime::fromMillisecondsSinceEpoch(inAnHour, true)->toIso8601()}});
        // The silence may begin only once the approval is in the store, or the turn would count as
        // one without news.
        ASSERT_TRUE(osvara::test::waitFor(
            [&] { return !chat.store.getApprovalsForConversation(u"c"_s).isEmpty(); }, 10000));
    }
    // An empty string's first character is the terminator, so cases without an end event skip this
    // block.
    if (*q.end) {
        timeline(QString::fromUtf8(q.end),
                 QJsonObject{{u"workId"_s, u"w1"_s}, {u"userMessage"_s, u"Stopped"_s}});
        ASSERT_TRUE(osvara::test::waitFor([&] { return !chat.runtime.hasActiveTurn(u"c"_s); }, 10000));
    }

    // Sixty seconds is four times the quiet period that leads to a reload, so a missing reload
    // doesn't come from stopping too early.
    for (int second = 0; second < 60; ++second)
        chat.scheduler.advance(1000);
    EXPECT_EQ(!chat.reloads.isEmpty(), q.reloaded) << chat.reloads.join(u' ').toStdString();
    // Being reloaded and being over are separate: the running turn is reloaded and stays in
    // flight, the one awaiting approval stays in flight without a reload, and the ended ones show
    // neither.
    EXPECT_EQ(chat.lifecycle->inflightConversationId().has_value(), q.inFlight);
}

// The lambda turns each name into part of the test's name, so names must be unique and hold only
// letters and digits, as gtest demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuietTurn,
    ::testing::Values(QuietCase{"RunningWithoutNews", "work.started", "", false, true, true},
                      QuietCase{"Cancelled", "work.started", "work.cancelled", false, false, false},
                      QuietCase{"WorkFailed", "work.started", "work.failed", false, false, false},
                      QuietCase{"AgentFailed", "agent.started", "agent.failed", false, false, false},
                      QuietCase{"Interrupted", "agent.started", "turn.interrupted", false, false, false},
                      QuietCase{"WaitingForApproval", "agent.started", "", true, false, true}),
    [](const ::testing::TestParamInfo<QuietCase> &p) { return std::string(p.param.name); });

// No send reply is ever given here, so the server id can come only from the echo.
TEST(NewChat, TheEchoOfItsMessageNamesTheServerConversationBeforeTheSendReply)
{
    FakeSocketGateway gateway;
    Reconnecting chat(gateway.address());
    ChatState::Changes open;
    open.conversationId = std::optional<QString>(u"chat-1"_s);
    chat.state = chat.state.copyWith(open);
    // This row's id, client-1, is what the echo's clientMessageId must match to link the two
    // conversations.
    chat.store.upsertMessage(chat::test::Row(u"client-1"_s).user().conversation(u"chat-1"_s).text(u"hi"_s));
    chat.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.state.isConnected(); }, 10000));

    const auto echo = [&](const QString &id, const QString &conversation, const QString &client) {
        gateway.emitEvent(
            u"timeline:message.created"_s,
            QJsonObject{{u"conversationId"_s, conversation},
                        {u"payload"_s, QJsonObject{{u"_id"_s, id},
                                                   {u"conversationId"_s, conversation},
                                                   {u"sender"_s, u"user"_s},
                                                   {u"type"_s, u"user"_s},
                                                   {u"clientMessageId"_s, client},
                                                   {u"content"_s, QJsonObject{{u"text"_s, u"hi"_s}}},
                                                   {u"createdAt"_s, u"2026-01-01T00:00:00.000Z"_s}}}});
    };
    echo(u"m0"_s, u"conv-8"_s, u"client-0"_s); // another device's message: no match
    // Sent after the unmatched echo, so a wrong match on conv-8 should already be recorded when
    // this message reaches the store.
    echo(u"m1"_s, u"conv-9"_s, u"client-1"_s);
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return !chat.store.getMessagesForConversation(u"conv-9"_s).isEmpty(); }, 10000));
    // The whole list is compared: exactly one pairing, local id before server id, and none for
    // conv-8.
    EXPECT_EQ(chat.identified, QStringList{u"chat-1>conv-9"_s});
}

} // namespace
