// The first message of a new chat whose reply comes after some or all of its turn: the server streams
// the turn under its own conversation id before it answers the send. Nothing seen under that id is
// lost when the local id is moved onto it, and a finished turn stays finished.
#include "connected_controller_fixture.h"
#include "feature/chat/runtime/timeline_cursor.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Helpers to catch a held reply and to turn the chat state into something easy to compare.
// sequence() reduces the rows to short labels with ids, so one comparison shows lost, doubled and
// misplaced rows together.
class LateSendReplyTest : public test_support::ConnectedControllerFixture {
protected:
    LateSendReplyTest() : ConnectedControllerFixture(u"late@example.com"_s) {}

    // Counts recorded requests with exactly this path; the comparison adds 1 or 0. A result of 0
    // shows that the rows came from the events and not from a reload that would hide a loss.
    int historyRequests(const QString &conversationId)
    {
        int n = 0;
        const QString path = u"/conversations/"_s + conversationId + u"/history"_s;
        for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            n += r[u"path"_s].toString() == path;
        return n;
    }

    // Polls until the server reports a held reply and returns the first. After the time limit it
    // returns an empty object, which the caller notices by the empty conversation id.
    QJsonObject heldSend()
    {
        QJsonObject held;
        test::waitFor(
            [&] {
                const QJsonArray list =
                    server.get(u"/__control/chat/held-send-replies"_s).value(u"held"_s).toArray();
                if (!list.isEmpty())
                    held = list.at(0).toObject();
                return !list.isEmpty();
            },
            10000);
        return held;
    }

    static bool isTool(const ChatMessage &m)
    {
        return m.rowKind.value_or(QString()) == u"transcript.tool.completed"_s;
    }
    // Recognises the answer by its table header, so a row that holds only the first part of the
    // stream, "Here are", is labelled "other" and fails the comparison.
    static bool isAnswer(const ChatMessage &m)
    {
        return m.sender == MessageSender::agent && m.content.text.contains(u"| Option |"_s);
    }
    // The rows' ids in their order, each with what it is.
    static QStringList sequence(const ChatState &state)
    {
        QStringList out;
        for (const ChatMessage &m : state.getMessages())
            out << (m.sender == MessageSender::user ? u"user "_s
                    : isTool(m)                     ? u"tool "_s
                    : isAnswer(m)                   ? u"answer "_s
                                                    : u"other "_s) +
                       m.id;
        return out;
    }
    // Checks each sign of activity separately, since a late reply could start one of them again
    // after the turn has ended.
    static bool isIdle(const ChatState &s)
    {
        return !s.isTyping() && !s.isAgentProcessing() && !s.isThinking() &&
               s.processingConversationIds().isEmpty() && s.activityMessages().isEmpty();
    }
};

// The events of one scripted turn, in the order the server sends them.
struct ScriptedEvent {
    QString event;
    QJsonObject data;
};

// Builds the eight events of one complete turn for conversation c: the user's message, a status, a
// tool that starts and completes, two stream revisions, the final row and the end of the turn. The
// ids shared between them are what lets the client join them into three rows.
QList<ScriptedEvent> scriptedTurn(const QString &c, const QJsonObject &userRow)
{
    // All times are offsets in seconds from the user message's own time, so the turn sorts after
    // the message whatever the clock says.
    const QDateTime base = QDateTime::fromString(userRow.value(u"createdAt"_s).toString(), Qt::ISODateWithMs);
    const auto at = [&](int s) { return base.addSecs(s).toUTC().toString(Qt::ISODateWithMs); };
    const QString answer = u"Here are the fares.\n\n| Option | Cost |\n| --- | --- |\n| Train | 42 |"_s;
    // The held message has "id" only, or at least that is what is read here; the echo carries the
    // same value under "_id" too.
    QJsonObject echo = userRow;
    echo.insert(u"_id"_s, userRow.value(u"id"_s));
    const auto event = [&](const QString &id, const QString &type, const QJsonObject &payload, int s) {
        return QJsonObject{{u"id"_s, id},           {u"conversationId"_s, c}, {u"type"_s, type},
                           {u"payload"_s, payload}, {u"createdAt"_s, at(s)},  {u"updatedAt"_s, at(s)}};
    };
    // Both tool events are made from this object and so share the call id "call-1". That is how
    // the completed one takes the place of the started one and a single tool row remains.
    const QJsonObject tool{{u"toolName"_s, u"web_search"_s},
                           {u"toolCallId"_s, u"call-1"_s},
                           {u"args"_s, QJsonObject{{u"query"_s, u"fares"_s}}}};
    QJsonObject started = tool;
    started.insert(u"userMessage"_s, u"Searching fares..."_s);
    QJsonObject completed = tool;
    completed.insert(u"userMessage"_s, u"Searching fares done."_s);
    // The two revisions belong to one stream part. The update time grows with the revision:
    // revision 1 is at 4 + 1 = 5 seconds and revision 2 at 6, while the start stays at 4.
    const auto stream = [&](int revision, const QString &state, const QString &text) {
        return QJsonObject{{u"conversationId"_s, c},
                           {u"payload"_s, QJsonObject{{u"conversationId"_s, c},
                                                      {u"streamPartId"_s, u"part-1"_s},
                                                      {u"messageId"_s, u"answer-1"_s},
                                                      {u"streamId"_s, u"stream-1"_s},
                                                      {u"responseId"_s, u"resp-1"_s},
                                                      {u"revision"_s, revision},
                                                      {u"state"_s, state},
                                                      {u"text"_s, text},
                                                      {u"phase"_s, u"final_answer"_s},
                                                      {u"streamStartedAt"_s, at(4)},
                                                      {u"updatedAt"_s, at(4 + revision)}}}};
    };
    // Its id equals the stream's "messageId" and its part id the stream's "part-1", so it must
    // settle the streamed row and not add a second answer. The revision, 2, is that of the last
    // stream event.
    const QJsonObject finalRow{{u"_id"_s, u"answer-1"_s},
                               {u"id"_s, u"answer-1"_s},
                               {u"conversationId"_s, c},
                               {u"sender"_s, u"agent"_s},
                               {u"type"_s, u"text"_s},
                               {u"status"_s, u"delivered"_s},
                               {u"phase"_s, u"final_answer"_s},
                               {u"rowKind"_s, u"transcript.assistant"_s},
                               {u"durability"_s, u"transcript"_s},
                               {u"agentStreamPartId"_s, u"part-1"_s},
                               {u"clientMessageId"_s, u"part-1"_s},
                               {u"streamRevision"_s, 2},
                               {u"trigger"_s, u"agentResponse"_s},
                               {u"content"_s, QJsonObject{{u"text"_s, answer}}},
                               {u"createdAt"_s, at(4)}};
    // The order matters, as the tests cut this list at a position. Adding or removing an event
    // also changes the range of the parameter in INSTANTIATE_TEST_SUITE_P below.
    return {
        {u"timeline:message.created"_s, QJsonObject{{u"conversationId"_s, c}, {u"payload"_s, echo}}},
        {u"timeline:runtime.status"_s, QJsonObject{{u"conversationId"_s, c},
                                                   {u"phase"_s, u"prepare"_s},
                                                   {u"step"_s, u"context"_s},
                                                   {u"message"_s, u"Preparing your workspace"_s}}},
        {u"timeline:event.created"_s, event(u"evt-1"_s, u"tool.execution.started"_s, started, 2)},
        {u"timeline:event.created"_s, event(u"evt-2"_s, u"tool.execution.completed"_s, completed, 3)},
        {u"timeline:assistant.stream"_s, stream(1, u"open"_s, u"Here are"_s)},
        {u"timeline:assistant.stream"_s, stream(2, u"promoted"_s, answer)},
        {u"timeline:message.created"_s, QJsonObject{{u"conversationId"_s, c}, {u"payload"_s, finalRow}}},
        {u"timeline:event.created"_s, event(u"evt-3"_s, u"turn.completed"_s, {}, 6)},
    };
}

// How many of the turn's events reach the client before the reply to the send.
class LateSendReplyAtEveryPoint : public LateSendReplyTest, public ::testing::WithParamInterface<int> {};

// Plays the first part of the turn while the reply to the send is held, releases the reply, moves
// the local id to the server's and plays the rest. The expected end state is the same for each
// cut, so a failure at one parameter points to the event next to that cut.
TEST_P(LateSendReplyAtEveryPoint, KeepsEverythingTheServerIdHoldsAndEndsIdle)
{
    const int before = GetParam();
    ChatController controller(services());
    ASSERT_TRUE(test::waitFor([&] { return controller.state().isConnected(); }, 10000));
    // The start-up catch-up has to be over first, so that its own loading cannot mix with the
    // events played below.
    ASSERT_TRUE(test::waitFor([&] { return !controller.lifecycle().isCatchingUp(); }, 10000));
    // The turn is emitted by hand, so the backend's own assistant is muted to keep a second turn
    // out of the conversation.
    server.post(u"/__control/assistant/pace"_s, {{u"muted"_s, true}});
    server.post(u"/__control/chat/hold-send-reply"_s);

    // Every event handled before the marker that follows it on the same socket.
    int marker = -1;
    QObject owner;
    // The marker travels the same way as the events, so once its handler has run, the ones sent
    // before it have been delivered. This replaces a fixed delay.
    socket.onSocketEvent(u"test:marker"_s, &owner, u"marker"_s,
                         [&](const QJsonValue &v) { marker = v.toInt(); });
    // Emits the events one by one and then a marker with the given id. The two calls use different
    // ids, so the second cannot be satisfied by the first one's marker. An empty list works too:
    // then only the marker is sent.
    const auto play = [&](const QList<ScriptedEvent> &events, int id) {
        for (const ScriptedEvent &e : events)
            server.post(u"/__control/gateway/emit"_s, {{u"event"_s, e.event}, {u"data"_s, e.data}});
        server.post(u"/__control/gateway/emit"_s, {{u"event"_s, u"test:marker"_s}, {u"data"_s, id}});
        return test::waitFor([&] { return marker == id; }, 10000);
    };

    // The list entry and the send both use the local id, as no server id is known yet. The future
    // stays pending while the server holds the reply.
    const QString local = controller.createConversationId();
    controller.optimisticUpsertConversation(local, u"compare fares"_s);
    auto sent = controller.sendMessage(u"compare fares"_s, local, {});
    const QJsonObject held = heldSend();
    const QString c = held.value(u"conversationId"_s).toString();
    ASSERT_FALSE(c.isEmpty());
    const QList<ScriptedEvent> turn = scriptedTurn(c, held.value(u"message"_s).toObject());

    // mid(0, before) and mid(before) split the turn without gap or overlap. With before = 3 the
    // user message, the status and the tool's start come early and the other five events after the
    // reply.
    ASSERT_TRUE(play(turn.mid(0, before), 1));
    test::await(controller.loadConversations(), 10000); // the list now holds the server's entry
    server.post(u"/__control/chat/release-send-replies"_s);
    const SendMessageResult result = test::await(sent, 10000);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.conversationId, c);
    controller.remapConversationListId(local, c); // as the composer does with the reply
    ASSERT_TRUE(play(turn.mid(before), 2));

    const ChatState &s = controller.state();
    EXPECT_EQ(s.conversationId(), c);
    // the server's copy in place of the optimistic row, then the finished tool, then the answer
    const QString userId = held.value(u"message"_s).toObject().value(u"id"_s).toString();
    // The tool row's id is built from the conversation and the call, "tool-completed-tool-", c,
    // "-call-1", so it also proves that the row belongs to the server's conversation and not to
    // the local one.
    EXPECT_EQ(sequence(s),
              (QStringList{u"user "_s + userId, u"tool tool-completed-tool-"_s + c + u"-call-1"_s,
                           u"answer answer-1"_s}))
        << sequence(s).join(u" | ").toStdString() << " in " << c.toStdString();
    EXPECT_TRUE(isIdle(s)) << "typing " << s.isTyping() << ", processing " << s.isAgentProcessing()
                           << ", busy " << s.processingConversationIds().size();
    // A turn that ended before the reply must not be taken for one just begun: neither an
    // in-flight conversation nor a timer waiting for progress may remain.
    EXPECT_FALSE(controller.lifecycle().inflightConversationId().has_value());
    EXPECT_FALSE(controller.lifecycle().hasStalledTurnTimer());
    // the newest item seen stays the conversation's cursor
    const QJsonObject last = turn.last().data;
    // The last event, "evt-3", is at 6 seconds and the final answer's row at 4. The reply, which
    // arrives later but concerns the older user message, must not move the cursor back.
    EXPECT_EQ(controller.cursors().getLatestSyncCursor(c),
              timeline_cursor::make(*ChatDateTime::parse(last.value(u"createdAt"_s).toString()),
                                    last.value(u"id"_s).toString()));
    EXPECT_FALSE(controller.cursors().latestCursors().contains(local));
    // one list entry, the server's
    int listed = 0;
    // The list was loaded while the local entry was still there, so both could stand for the same
    // chat. The loop wants the local one gone and the server's there once, under the expected
    // name.
    for (const Conversation &entry : s.conversations()) {
        EXPECT_NE(entry.id, local);
        if (entry.id == c) {
            ++listed;
            EXPECT_EQ(entry.conversationName, u"compare fares"_s);
        }
    }
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(historyRequests(c), 0);
    controller.dispose();
}

// Range excludes its end, so the parameter runs from 0, the reply before all events, to 8, the
// reply after the whole turn. The names read "After0Events" to "After8Events".
INSTANTIATE_TEST_SUITE_P(EventsBeforeTheReply, LateSendReplyAtEveryPoint, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int> &p) {
                             return "After" + std::to_string(p.param) + "Events";
                         });

// The same situation with the backend's own assistant instead of scripted events, and no call to
// remapConversationListId: the send alone must bring the chat onto the server's id with its rows.
TEST_F(LateSendReplyTest, AReplyAfterTheWholeTurnShowsTheAnswerAndToolsAtOnce)
{
    ChatController controller(services());
    ASSERT_TRUE(test::waitFor([&] { return controller.state().isConnected(); }, 10000));
    // With "untilTurnEnds" the server lets the reply go by itself, so the test has no release call
    // and simply waits longer for the send.
    server.post(u"/__control/chat/hold-send-reply"_s, {{u"untilTurnEnds"_s, true}});
    const QString local = controller.createConversationId();
    const SendMessageResult result =
        test::await(controller.sendMessage(u"compare fares"_s, local, {}), 30000);
    ASSERT_TRUE(result.ok);
    const QString c = result.conversationId.value_or(QString());
    ASSERT_FALSE(c.isEmpty());
    // If both ids were equal nothing would have to be moved, and the checks below would prove
    // nothing.
    ASSERT_NE(c, local);

    // at once, not after the stalled-turn reload: the answer, both tool rows and the idle state
    const ChatState &s = controller.state();
    EXPECT_EQ(s.conversationId(), c);
    const QStringList rows = sequence(s);
    // One user row, two tools and the answer. This is an ASSERT because the next lines read
    // rows[0], which must exist.
    ASSERT_EQ(rows.size(), 4) << rows.join(u" | ").toStdString();
    EXPECT_TRUE(rows[0].startsWith(u"user "_s)) << rows[0].toStdString();
    EXPECT_FALSE(rows[0].startsWith(u"user temp-"_s)) << "the server's copy, not the optimistic row";
    // The common start of both tool ids; the tool's name completes it, as in
    // "...-call-turn-1-web_search". The user row's id is made by the server and not known here, so
    // only its form is checked above.
    const QString tool = u"tool tool-completed-tool-"_s + c + u"-call-turn-1-"_s;
    EXPECT_EQ(rows.mid(1),
              (QStringList{tool + u"web_search"_s, tool + u"read_file"_s, u"answer answer-turn-1"_s}))
        << rows.join(u" | ").toStdString() << " in " << c.toStdString();
    EXPECT_TRUE(isIdle(s));
    EXPECT_FALSE(controller.lifecycle().hasStalledTurnTimer());
    EXPECT_EQ(historyRequests(c), 0);
    controller.dispose();
}

} // namespace
