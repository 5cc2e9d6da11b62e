// End-to-end: the connection lifecycle, history sync and cursors against a private stand-in backend
// that is restarted, refuses a token, and outlives the client.
#include "core/async/qt_scheduler.h"
#include "core/storage/qent_storage.h"
#include "dev_server.h"
#include "fake_scheduler.h"
#include "feature/chat/runtime/chat_connection_lifecycle_coordinator.h"
#include "feature/chat/runtime/chat_runtime_state_coordinator.h"
#include "feature/chat/runtime/chat_timeline_event_handler.h"
#include "feature/chat/runtime/timeline_cursor.h"
#include "history_without_rest.h"
#include "state_holder.h"
#include "wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using session::SocketConnectionState;

namespace {

// The runtime pieces of one client session, wired to one devserver.
struct LiveChat {
    // clock: the reconnect loop's and the other timers' clock; the real one when none is given.
    explicit LiveChat(osvara::test::DevServer &backend, QString accessToken, core::Scheduler *clock = nullptr)
        : server(backend), token(std::move(accessToken)), scheduler(clock ? *clock : realScheduler)
    {
        state = ChatState::initial(false, false);
        // Made before the rest because the stream listener below is registered under it and the
        // lifecycle's Parts refer to it.
        history = chat::test::historyWithoutRest(
            ChatConnectionCoordinator::Parts{port, store, collections, cursors.latestCursors()});

        ChatConnectionLifecycleCoordinator::Services gateway;
        gateway.socket = &socket;
        // Reads the member at the time of the call, so an attempt after a refresh uses the new
        // token.
        gateway.token = [this] { return std::optional<QString>(this->token); };
        gateway.refreshToken = [this] {
            ++refreshes;
            this->token = issueToken(this->server);
            return core::Future<std::optional<QString>>::ready(this->token);
        };
        gateway.deviceId = [] { return std::optional<QString>(u"device-1"_s); };
        gateway.address = server.url().toString();
        // the stream snapshots that reach the client, counted beside the lifecycle's own handler
        socket.onSocketEvent(u"timeline:assistant.stream"_s, history.get(), u"streamCount"_s,
                             [this](const QJsonValue &) { ++streamSnapshots; });
        lifecycle = std::make_unique<ChatConnectionLifecycleCoordinator>(
            gateway,
            ChatConnectionLifecycleCoordinator::Parts{
                .state = port,
                .history = *history,
                .cursors = cursors,
                .store = store,
                .runtime = runtime,
                .events = events,
                .scheduler = scheduler,
                .loadConversations =
                    [this] {
                        ++listLoads;
                        return listLoad ? listLoad->future() : core::Future<core::Done>::ready(core::Done{});
                    },
                .reloadHistory =
                    [](const QString &) {
                        // History pages fail as well, so a row in the transcript cannot have come
                        // from a REST load.
                        return core::Future<OlderHistoryLoadResult>::ready(OlderHistoryLoadResult::failed());
                    },
            });
    }

    ~LiveChat()
    {
        // The pieces with waiting work are disposed while the scheduler, store and socket they
        // refer to still exist. For the cursors this is also the moment of saving, on which a
        // later client that loads them depends.
        cursors.dispose();
        events.dispose();
        runtime.dispose();
        lifecycle->unbind();
        socket.disconnect();
    }

    static QString issueToken(osvara::test::DevServer &server)
    {
        const QJsonObject s =
            server.post(u"/__control/auth/session"_s, {{u"email"_s, u"live@example.com"_s}});
        const QString direct = s.value(u"accessToken"_s).toString();
        // The token is taken from the top level of the reply if it is there, else from its data
        // object. If both are missing the result is an empty string.
        return direct.isEmpty() ? s.value(u"data"_s).toObject().value(u"accessToken"_s).toString() : direct;
    }

    void start()
    {
        lifecycle->bind();
        // The future is dropped, so start() returns before the connection is up and tests wait for
        // connected().
        lifecycle->connectIfPossible();
    }

    bool connected() const
    {
        // The socket's state and the chat state are kept in different objects, so both must agree
        // before a test goes on.
        return socket.connectionState() == SocketConnectionState::connected && state.isConnected();
    }

    QStringList transcriptIds(const QString &c) const
    {
        // The ids stay as the store returns them, unsorted and with any doubles, so that a test
        // can notice a row added twice.
        QStringList out;
        for (const auto &m : store.getMessagesForConversation(c))
            out << m.id;
        return out;
    }

    osvara::test::DevServer &server;
    QString token;
    int refreshes = 0;
    int streamSnapshots = 0;
    int listLoads = 0;                                 // catch-ups started: each begins with the list
    std::optional<core::Promise<core::Done>> listLoad; // when set, the list loads only when the test says
    // Declared before scheduler, which refers to it when no clock is given, and before the members
    // that take scheduler in their initializers.
    core::QtScheduler realScheduler;
    core::Scheduler &scheduler;
    ChatSessionCollections collections;
    osvara::test::StateHolder port;
    ChatState &state = port.state;
    ChatSessionStateStore store{collections, port, scheduler};
    session::ClientSocketService socket;
    ChatCursorAckManager cursors{[this] { return state.isConnected(); }, gatewayRequestThrough(&socket),
                                 scheduler, core::KeyValueAccess::app()};
    ChatRuntimeStateCoordinator runtime{store, scheduler};
    ChatTimelineEventHandler events{scheduler, runtime};
    // These two come last so that they are destroyed first, while everything they refer to is
    // still alive.
    std::unique_ptr<ChatConnectionCoordinator> history;
    std::unique_ptr<ChatConnectionLifecycleCoordinator> lifecycle;
};

class LiveChatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before server.start(), so that it is already in the environment when the backend
        // comes up.
        qputenv("OSVARA_ASSISTANT_STEP_MS", "120");
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        ASSERT_TRUE(server.start());
    }

    // Posts a user message; the new conversation's id.
    QString send(const QString &text)
    {
        // A missing level in the reply reads as an empty object, so a post that made no
        // conversation yields an empty id. The client id is fixed, and each test here sends one
        // message.
        const QJsonObject reply =
            server.post(u"/messages"_s, {{u"text"_s, text}, {u"clientMessageId"_s, u"temp-1"_s}});
        return reply.value(u"data"_s)
            .toObject()
            .value(u"conversation"_s)
            .toObject()
            .value(u"id"_s)
            .toString();
    }

    QJsonObject serverState(const QString &c)
    {
        // Asks the backend directly, past the client, so its rows can serve as the measure for
        // what the client should hold.
        return server.get(u"/__control/assistant/state?conversationId="_s + c);
    }

    QStringList serverIds(const QString &c)
    {
        QStringList out;
        for (const auto &row : serverState(c).value(u"rows"_s).toArray())
            out << row.toObject().value(u"id"_s).toString();
        return out;
    }

    // True while the backend lists a turn for this conversation; a reply without turns counts as
    // none running.
    bool turnRunning(const QString &c)
    {
        for (const auto &t : serverState(c).value(u"turns"_s).toArray())
            if (t.toObject().value(u"conversationId"_s).toString() == c)
                return true;
        return false;
    }

    // The condition is never met, so the wait lasts the full time while the client's events go on
    // being handled.
    static void settle(int ms)
    {
        osvara::test::waitFor([] { return false; }, ms);
    }

    QTemporaryDir _dir;
    osvara::test::DevServer server;
};

TEST_F(LiveChatTest, TenRestartsDuringAStreamedAnswerLoseAndDuplicateNothing)
{
    LiveChat chat(server, LiveChat::issueToken(server));
    chat.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.connected(); }, 10000));
    const QString c = send(u"a long answer please"_s);
    ASSERT_FALSE(c.isEmpty());
    // The list load of this harness adds no conversations, so the test puts the id into the store
    // itself.
    chat.store.addConversation(c);
    for (int i = 0; i < 10; ++i) {
        // Without this wait a restart could hit a client that is still offline, and the ten rounds
        // would not be ten lost connections.
        ASSERT_TRUE(osvara::test::waitFor([&] { return chat.connected(); }, 15000))
            << "no reconnect after restart " << i;
        // Leaves time for part of the answer to arrive over the new connection before it is cut
        // again.
        settle(400);
        ASSERT_TRUE(server.restart()) << "restart " << i;
    }
    ASSERT_TRUE(osvara::test::waitFor([&] { return !turnRunning(c); }, 90000));
    // Read after the turn has ended, since the list of rows could still grow before that.
    const QStringList expected = serverIds(c);
    ASSERT_GE(expected.size(), 4); // the user row, two tool rows and the answer
    // The catch-up waits for the reconnect's back-off, which a loaded machine stretches.
    EXPECT_TRUE(
        osvara::test::waitFor([&] { return chat.transcriptIds(c).size() == expected.size(); }, 45000));
    QStringList got = chat.transcriptIds(c);
    QStringList want = expected;
    // Sorting leaves the order out of the comparison. removeDuplicates() changes the list and
    // returns how many entries it removed, 1 for a, b, b, so it runs after the comparison.
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.removeDuplicates(), 0);
    // Shows that snapshots did reach the client live; otherwise the rows could all have come from
    // catch-ups.
    EXPECT_GT(chat.streamSnapshots, 0);
}

TEST_F(LiveChatTest, RejectedTokenDuringReconnectRefreshesOnceAndComesBack)
{
    osvara::test::FakeScheduler clock;
    LiveChat chat(server, LiveChat::issueToken(server), &clock);
    chat.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.connected(); }, 10000));
    // the refreshed token is refused too, twice: still one refresh for the whole outage
    server.post(u"/__control/gateway/reject-next"_s,
                {{u"message"_s, u"Unauthorized"_s},
                 {u"data"_s, QJsonObject{{u"code"_s, u"unauthorized"_s}}},
                 {u"times"_s, 3}});
    // The refusals are set up before the connection is cut, so the first reconnect already meets
    // one.
    server.post(u"/__control/gateway/disconnect"_s);
    // The loop below ends as soon as the client is connected, so it must not start before the loss
    // has been noticed.
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return !chat.connected() && !chat.lifecycle->isConnectAttemptRunning(); }, 10000));
    for (int tick = 0; tick < 4 && !chat.connected(); ++tick) {
        clock.advance(ChatConnectionLifecycleCoordinator::reconnectIntervalMs);
        // The fake clock does not move during this wait, so the attempt of this tick ends before
        // the next tick can come.
        ASSERT_TRUE(osvara::test::waitFor([&] { return !chat.lifecycle->isConnectAttemptRunning(); }, 10000));
    }
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.connected(); }, 10000));
    EXPECT_EQ(chat.refreshes, 1);
    // A loop left over after the return would go on starting attempts on a live connection.
    EXPECT_FALSE(chat.lifecycle->hasReconnectLoop());
}

TEST_F(LiveChatTest, AStoppedGatewayIsRetriedWithTheSameToken)
{
    osvara::test::FakeScheduler clock;
    const QString token = LiveChat::issueToken(server);
    LiveChat chat(server, token, &clock);
    chat.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.connected(); }, 10000));
    int attempts = 0;
    // Connected after the first connection is up, so just the attempts during the outage are
    // counted.
    QObject::connect(&chat.socket, &session::ClientSocketService::connectionStateChanged, &chat.socket,
                     [&](SocketConnectionState s) { attempts += s == SocketConnectionState::connecting; });
    server.stop();
    ASSERT_TRUE(osvara::test::waitFor([&] { return !chat.connected(); }, 10000));
    // six seconds of outage: an attempt every two seconds, none of them a refresh
    for (int tick = 0; tick < 3; ++tick) {
        clock.advance(ChatConnectionLifecycleCoordinator::reconnectIntervalMs);
        ASSERT_TRUE(osvara::test::waitFor([&] { return !chat.lifecycle->isConnectAttemptRunning(); }, 10000));
    }
    // Three advances of one interval must give three attempts; checked before the backend returns,
    // as the next advance adds another.
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(chat.refreshes, 0);
    // The client took the address at construction, so the backend has to come back on the same
    // one.
    ASSERT_TRUE(server.start());
    clock.advance(ChatConnectionLifecycleCoordinator::reconnectIntervalMs);
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.connected(); }, 10000));
    EXPECT_EQ(chat.refreshes, 0);
    EXPECT_EQ(chat.token, token);
}

TEST_F(LiveChatTest, ConnectedStatesOfOneSocketShareOneCatchUp)
{
    LiveChat chat(server, LiveChat::issueToken(server));
    // An open list load holds the first catch-up, so the second report surely falls within it;
    // with a list that is ready at once, the catch-up might already be over.
    chat.listLoad.emplace();
    chat.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.connected(); }, 10000));
    ASSERT_EQ(chat.listLoads, 1);
    // the same socket reports connected again while its catch-up waits: the catch-up is shared
    emit chat.socket.connectionStateChanged(SocketConnectionState::connected);
    // The signal is delivered directly within emit, so the count can be checked without waiting.
    EXPECT_EQ(chat.listLoads, 1);
    chat.listLoad->resolve(core::Done{});
    // Cleared after resolving, so the list load of the next catch-up is ready at once instead of
    // waiting on a used promise.
    chat.listLoad.reset();
    ASSERT_TRUE(osvara::test::waitFor([&] { return !chat.lifecycle->isCatchingUp(); }, 10000));
    // once it has ended, a later report starts a new one
    emit chat.socket.connectionStateChanged(SocketConnectionState::connected);
    EXPECT_EQ(chat.listLoads, 2);
}

TEST_F(LiveChatTest, ALiveEventDuringTheCatchUpDoesNotHideARowMissedOffline)
{
    // a row the client has never seen, stored before it connects; no turn runs for it
    server.post(u"/__control/assistant/pace"_s, {{u"muted"_s, true}});
    const QString c = send(u"written while the client was away"_s);
    ASSERT_FALSE(c.isEmpty());
    const QStringList missed = serverIds(c);
    // One row, the user's own message: with the pace muted no answer adds to it, so the final
    // comparison is about this row alone.
    ASSERT_EQ(missed.size(), 1);
    osvara::test::FakeScheduler clock;
    LiveChat chat(server, LiveChat::issueToken(server), &clock);
    chat.store.addConversation(c);
    chat.listLoad.emplace(); // the catch-up waits at the list
    chat.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.connected(); }));
    ASSERT_TRUE(chat.lifecycle->isCatchingUp());
    // meanwhile the conversation's next event arrives live and moves the latest cursor past the row
    const QString now = QDateTime::currentDateTimeUtc().addSecs(1).toString(Qt::ISODateWithMs);
    server.post(u"/__control/gateway/emit"_s,
                {{u"event"_s, u"timeline:event.created"_s},
                 {u"data"_s, QJsonObject{{u"id"_s, u"evt-live-1"_s},
                                         {u"conversationId"_s, c},
                                         {u"type"_s, u"assistant.thinking.started"_s},
                                         {u"payload"_s, QJsonObject{}},
                                         {u"createdAt"_s, now},
                                         {u"updatedAt"_s, now}}}});
    // The cursor ends with the event's id once the event has been handled. Releasing the list
    // before that could let the sync run first, and the case would not be tested.
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return chat.cursors.getLatestSyncCursor(c).value_or(QString()).endsWith(u"|evt-live-1"_s); }));
    chat.listLoad->resolve(core::Done{});
    chat.listLoad.reset();
    ASSERT_TRUE(osvara::test::waitFor([&] { return !chat.lifecycle->isCatchingUp(); }));
    // the sync asked from where the client stood when it connected: the row comes back
    EXPECT_EQ(chat.transcriptIds(c), missed);
}

TEST_F(LiveChatTest, QuitMidTurnResumesFromTheStoredCursor)
{
    QString c;
    QString storedCursor;
    {
        // The block ends the first client: its destructor saves the cursors before the second
        // client is built.
        LiveChat first(server, LiveChat::issueToken(server));
        first.start();
        ASSERT_TRUE(osvara::test::waitFor([&] { return first.connected(); }, 10000));
        c = send(u"a long answer please"_s);
        first.store.addConversation(c);
        // A second row means the turn has got past the user's message, so the cursor to be stored
        // lies inside the turn.
        ASSERT_TRUE(osvara::test::waitFor([&] { return first.transcriptIds(c).size() >= 2; },
                                          20000)); // user row and a tool
        storedCursor = first.cursors.getLatestSyncCursor(c).value_or(QString());
        ASSERT_FALSE(storedCursor.isEmpty());
    } // quit: the waiting cursor persistence is written on dispose
    // If the turn had already ended, there might be no rows left for the second client to fetch.
    ASSERT_TRUE(turnRunning(c));
    // Clears the gateway's record, so that the search at the end does not match a request of the
    // first client.
    server.post(u"/__control/gateway/clear"_s);

    LiveChat second(server, LiveChat::issueToken(server));
    // Loaded and compared before start(), while no event or sync can have moved the cursor.
    second.cursors.loadPersistedCursors();
    EXPECT_EQ(second.cursors.getLatestSyncCursor(c).value_or(QString()), storedCursor);
    second.store.addConversation(c);
    second.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return !turnRunning(c); }, 60000));
    // without a history load, exactly the rows after the stored cursor come back, none twice
    QStringList expected;
    for (const auto &r : serverState(c).value(u"rows"_s).toArray()) {
        const QJsonObject rowJson = r.toObject();
        // Built in the same form as the stored cursor. With T2|b stored, a row T1|a is left out
        // and a row T3|c is expected.
        const QString cursor =
            rowJson.value(u"createdAt"_s).toString() + u'|' + rowJson.value(u"id"_s).toString();
        if (timeline_cursor::isAfter(cursor, storedCursor))
            expected << rowJson.value(u"id"_s).toString();
    }
    // With nothing expected, an empty transcript would pass the comparison below without proving
    // anything.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(
        osvara::test::waitFor([&] { return second.transcriptIds(c).size() == expected.size(); }, 20000));
    QStringList got = second.transcriptIds(c);
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    // the catch-up asked for the rows after the stored cursor
    bool syncedFromCursor = false;
    // Matching rows alone do not prove where the sync began, since live events can deliver them
    // too. One request with exactly the stored cursor is enough; later syncs may carry newer ones.
    for (const auto &r : server.get(u"/__control/gateway/state"_s).value(u"received"_s).toArray()) {
        const QJsonObject body = r.toObject().value(u"body"_s).toObject();
        if (body.value(u"method"_s).toString() == u"timeline.sync"_s &&
            body.value(u"params"_s).toObject().value(u"cursor"_s).toString() == storedCursor)
            syncedFromCursor = true;
    }
    EXPECT_TRUE(syncedFromCursor);
}

} // namespace
