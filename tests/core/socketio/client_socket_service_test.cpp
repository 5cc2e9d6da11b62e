// The gateway client against the reference server.
#include "core/error/error_reporter.h"
#include "core/error/fake_error_report_client.h"
#include "core/socketio/client_socket_service.h"
#include "gateway_test_support.h"
#include "manual_socket_timers.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace osvara;
using namespace osvara::session;
using osvara::test::js;
using osvara::test::settles;
using osvara::test::waitFor;
using State = SocketConnectionState;

namespace {

// Holds a client with the default connect deadline and records its state changes, on top of the
// server helpers of GatewayServerTest.
class ClientSocketServiceTest : public test::GatewayServerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first. Recording starts before any test connects, so the first
        // "connecting" is part of the list.
        GatewayServerTest::SetUp();
        QObject::connect(&service, &ClientSocketService::connectionStateChanged, &context,
                         [this](State s) { states.append(s); });
    }

    ClientSocketService::ConnectResult connectWith() { return connectWith(acceptedToken); }
    // Waits for the connect to finish. If it does not, a default error is returned in its place,
    // because reading the result of an unfinished future would block.
    ClientSocketService::ConnectResult connectWith(const QString &token)
    {
        const auto result = service.connect(u"device-1"_s, token, address());
        EXPECT_TRUE(settles(result));
        return result.isFinished()
                   ? result.result()
                   : ClientSocketService::ConnectResult(core::unexpected(SocketConnectError{}));
    }

    ClientSocketService::RequestResult requestNow(const QString &method, const QJsonObject &params = {},
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const auto result = service.request(method, params, timeout);
        // Waits 5000 ms longer than the request itself, so its own deadline decides first: a
        // request with 300 ms is given 5300 ms here.
        EXPECT_TRUE(settles(result, int(timeout.count()) + 5000));
        return result.result();
    }

    QObject context;
    std::shared_ptr<core::ErrorReporter> reporter; // the reporter failures go to, once a test sets one
    // The reporter is looked up when a failure occurs, not when the service is built, so a test
    // can set it later or leave it out.
    ClientSocketService service{[this](const SocketRequestException &e) {
        if (reporter)
            reporter->report(e);
    }};
    QList<State> states;
};

TEST_F(ClientSocketServiceTest, connectsWithTheHandshakeAndAnnouncesItself)
{
    const auto result =
        service.connect(u" device-1 "_s, u" "_s + acceptedToken + u"\n"_s, address() + u"/"_s);
    ASSERT_TRUE(settles(result));
    ASSERT_TRUE(result.result().hasValue());
    EXPECT_EQ(service.connectionState(), State::connected);
    EXPECT_EQ(states, (QList<State>{State::connecting, State::connected}));

    // The raw text is compared, so the order of the keys counts as well.
    EXPECT_EQ(connections().at(0)[u"authText"_s].toString(),
              uR"({"token":"%1","clientId":"mobile-app","deviceId":"device-1","channels":["generic"]})"_s.arg(
                  acceptedToken));
    // The announcement follows the handshake, so it may still be on its way when the connect has
    // already finished.
    ASSERT_TRUE(waitFor([&] { return received().size() == 1; }));
    const QString announcement = received().at(0)[u"text"_s].toString();
    // The id differs between runs, so its 13 digits are matched by form. The rest of the text has
    // to be exact.
    EXPECT_TRUE(
        QRegularExpression(
            uR"(^\{"id":"mobile-connect-\d{13}","method":"connect","params":\{"clientId":"mobile-app"\}\}$)"_s)
            .match(announcement)
            .hasMatch())
        << qPrintable(announcement);
}

TEST_F(ClientSocketServiceTest, requestIsAnsweredByAcknowledgement)
{
    ASSERT_TRUE(connectWith().hasValue());
    const auto reply = requestNow(u"echo"_s, QJsonObject{{u"a"_s, 1}});
    ASSERT_TRUE(reply.hasValue());
    EXPECT_EQ(reply.value(), js(R"({"a":1})"));

    // The reply has come in by now, so the request is the last message the server received.
    const QString body = received().last()[u"text"_s].toString();
    EXPECT_TRUE(QRegularExpression(
                    uR"(^\{"type":"req","id":"mobile-req-\d{16}","method":"echo","params":\{"a":1\}\}$)"_s)
                    .match(body)
                    .hasMatch())
        << qPrintable(body);
}

TEST_F(ClientSocketServiceTest, parallelRequestsHaveTheirOwnIdsAndReplies)
{
    ASSERT_TRUE(connectWith().hasValue());
    std::vector<core::Future<ClientSocketService::RequestResult>> pending;
    // All requests go out before the first is awaited, so many are pending together and replies
    // have to be matched by request.
    for (int i = 0; i < 50; ++i)
        pending.push_back(service.request(u"echo"_s, QJsonObject{{u"i"_s, i}}));
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(settles(pending[i]));
        // Each request carries its own number, so a reply given to the wrong one fails here.
        EXPECT_EQ(pending[i].result().value(), QJsonValue(QJsonObject{{u"i"_s, i}}));
    }
    QSet<QString> ids;
    for (const QJsonValue r : received())
        ids.insert(r[u"body"_s][u"id"_s].toString());
    EXPECT_EQ(ids.size(), 51); // the announcement and 50 requests
}

TEST_F(ClientSocketServiceTest, requestWithoutAcknowledgementTimesOutAfterEightSeconds)
{
    // Time moves when the test calls advance(), so the 8 seconds do not have to be waited for.
    auto timers = std::make_shared<test::ManualSocketTimers>();
    ClientSocketService timed(ClientSocketService::defaultConnectTimeout, timers);
    const auto connected = timed.connect(u"device-1"_s, acceptedToken, address());
    ASSERT_TRUE(settles(connected));
    ASSERT_TRUE(connected.result().hasValue());
    // Set before the request goes out, otherwise the server could still acknowledge it.
    control(u"withhold"_s, R"({"method":"timeline.sync"})");
    const qsizetype received = this->received().size();
    const auto result = timed.request(u"timeline.sync"_s, {});
    // The message travels over a real connection while the deadline runs on the manual clock.
    // Waiting here makes sure the request was sent before the clock is moved.
    ASSERT_TRUE(waitFor([&] { return this->received().size() > received; })); // the request is out
    ASSERT_EQ(timers->started.size(), 2); // the connect deadline, then the request's
    EXPECT_EQ(timers->started.last(), std::chrono::milliseconds(8000));

    // 7999 ms must leave the request open, and one more makes the 8000 of the deadline.
    timers->advance(std::chrono::milliseconds(7999));
    EXPECT_FALSE(result.isFinished()) << "timed out before 8 s";
    timers->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(result.isFinished()) << "not timed out at 8 s";
    ASSERT_FALSE(result.result().hasValue());
    const SocketRequestError &error = result.result().error();
    ASSERT_TRUE(error.exception.has_value());
    EXPECT_EQ(error.message, uR"(Socket request "timeline.sync" timed out after 8000ms)"_s);
    EXPECT_EQ(error.exception->category, u"timeout"_s);
    EXPECT_EQ(error.exception->sentryExtra().value(u"timeoutMs"_s).toLongLong(), 8000);
    EXPECT_TRUE(error.exception->requestId.startsWith(u"mobile-req-"_s));
    // A request that times out does not cost the connection, and its timer is gone too.
    EXPECT_EQ(timed.connectionState(), State::connected);
    EXPECT_EQ(timers->pendingCount(), 0);
}

TEST_F(ClientSocketServiceTest, answeredRequestStopsItsDeadline)
{
    auto timers = std::make_shared<test::ManualSocketTimers>();
    ClientSocketService timed(ClientSocketService::defaultConnectTimeout, timers);
    const auto connected = timed.connect(u"device-1"_s, acceptedToken, address());
    ASSERT_TRUE(settles(connected));
    ASSERT_TRUE(connected.result().hasValue());
    EXPECT_EQ(timers->pendingCount(), 0); // the connect deadline is released once connected
    const auto result = timed.request(u"echo"_s, QJsonObject{{u"a"_s, 1}});
    ASSERT_TRUE(settles(result));
    ASSERT_TRUE(result.result().hasValue());
    EXPECT_EQ(timers->pendingCount(), 0);
    // Moves far past the 8 seconds: a deadline still running would now have fired on an answered
    // request.
    timers->advance(std::chrono::seconds(60));
    EXPECT_TRUE(result.result().hasValue());
}

// An acknowledgement from the server and how it must be read. The message and code matter for
// failures, the payload for successes.
struct ReplyCase {
    const char *name;
    const char *ack; // the acknowledgement value the server sends
    bool ok;
    const char *payload; // the result when ok
    const char *message; // the failure message otherwise
    const char *code;    // the failure code, nullptr for none
};

// Only a boolean false in "ok" makes a failure: with 0 the payload 3 is still returned. Numbers in
// the error become text, so 42 is "42" and 7 is "7", and a missing message gets the general one.
// Values that are not objects come back unchanged.
const ReplyCase replyCases[] = {
    {"errorWithMessageAndNumericCode", R"({"ok":false,"error":{"message":"Not allowed","code":42}})", false,
     nullptr, "Not allowed", "42"},
    {"errorWithTextCode", R"({"ok":false,"error":{"message":"Gone","code":"pack_missing"}})", false, nullptr,
     "Gone", "pack_missing"},
    {"errorWithoutMessage", R"({"ok":false,"error":{"code":"x"}})", false, nullptr, "Socket request failed",
     "x"},
    {"errorNotAnObject", R"({"ok":false,"error":"bad"})", false, nullptr, "Socket request failed", nullptr},
    {"errorNumericMessage", R"({"ok":false,"error":{"message":7}})", false, nullptr, "7", nullptr},
    {"okFalseAlone", R"({"ok":false})", false, nullptr, "Socket request failed", nullptr},
    {"payloadWithoutOk", R"({"payload":{"rows":[1]}})", true, R"({"rows":[1]})", nullptr, nullptr},
    {"okTrue", R"({"ok":true,"payload":"x"})", true, R"("x")", nullptr, nullptr},
    {"list", "[1,2]", true, "[1,2]", nullptr, nullptr},
    {"text", R"("plain")", true, R"("plain")", nullptr, nullptr},
    {"okNotBoolean", R"({"ok":0,"payload":3})", true, "3", nullptr, nullptr},
};

TEST_F(ClientSocketServiceTest, repliesAreReadByTheirShape)
{
    ASSERT_TRUE(connectWith().hasValue());
    for (const ReplyCase &c : replyCases) {
        SCOPED_TRACE(c.name);
        // The reply is set anew for the same method in each round, so all shapes run over one
        // connection.
        control(u"reply"_s, QJsonObject{{u"method"_s, u"scripted"_s}, {u"ack"_s, js(c.ack)}});
        const auto reply = requestNow(u"scripted"_s);
        ASSERT_EQ(reply.hasValue(), c.ok);
        if (c.ok) {
            EXPECT_EQ(reply.value(), js(c.payload));
            continue;
        }
        // Stops the test when there is no exception, since the next line reads it.
        ASSERT_TRUE(reply.error().exception.has_value());
        const SocketRequestException &e = *reply.error().exception;
        EXPECT_EQ(e.message, QString::fromUtf8(c.message));
        EXPECT_EQ(e.category, u"server_error"_s);
        // A null pointer in the table stands for no code at all, which differs from a code with
        // empty text.
        EXPECT_EQ(e.code, c.code ? std::optional<QString>(QString::fromUtf8(c.code)) : std::nullopt);
        EXPECT_FALSE(e.timeout.has_value());
    }
}

TEST_F(ClientSocketServiceTest, typedFailuresAreReportedStateErrorsAreNot)
{
    auto client = std::make_shared<test::FakeErrorReportClient>();
    reporter = std::make_shared<core::ErrorReporter>(
        std::make_shared<core::SenrtyClientReporter>(client, test::macInformation(), core::Environment::prod),
        std::chrono::milliseconds(0));

    // Made before connecting, so it fails as a state error. Were it reported, it would come first
    // in the list, where the error with code "E42" is expected.
    EXPECT_TRUE(service.request(u"echo"_s).result().error().isStateError());
    ASSERT_TRUE(connectWith().hasValue());
    control(u"reply"_s,
            R"({"method":"pack.enable","ack":{"ok":false,"error":{"message":"No credits","code":"E42"}}})");
    EXPECT_FALSE(requestNow(u"pack.enable"_s).hasValue());
    control(u"withhold"_s, R"({"method":"slow"})");
    // A real deadline of 300 ms, short enough to wait for. The same number must appear in the
    // report's extra data.
    EXPECT_FALSE(requestNow(u"slow"_s, {}, std::chrono::milliseconds(300)).hasValue());
    ASSERT_TRUE(waitFor([&] { return client->events.size() == 2; }));

    const QJsonObject serverError = client->events.at(0);
    EXPECT_EQ(serverError[u"tags"_s][u"socket.error_code"_s].toString(), u"E42"_s);
    EXPECT_EQ(serverError[u"tags"_s][u"operation"_s].toString(), u"socket.pack.enable"_s);
    // The method, category and code are part of the fingerprint, so failures that differ in one of
    // them are grouped apart.
    EXPECT_EQ(serverError[u"fingerprint"_s],
              js(R"(["{{ default }}","socket","pack.enable","server_error","E42"])"));
    const QJsonObject timeout = client->events.at(1);
    EXPECT_EQ(timeout[u"extra"_s][u"timeoutMs"_s].toInt(), 300);
    EXPECT_EQ(timeout[u"tags"_s][u"error.category"_s].toString(), u"timeout"_s);
}

TEST_F(ClientSocketServiceTest, okReplyWithoutPayloadGivesNoValue)
{
    ASSERT_TRUE(connectWith().hasValue());
    control(u"reply"_s, R"({"method":"scripted","ack":{"ok":true}})");
    const auto reply = requestNow(u"scripted"_s);
    ASSERT_TRUE(reply.hasValue());
    // An undefined value, which QJsonValue keeps apart from null, tells that the reply had no
    // payload.
    EXPECT_TRUE(reply.value().isUndefined());
}

TEST_F(ClientSocketServiceTest, refusedTokenRefreshedOnceThenConnects)
{
    server.post(u"/__control/auth/expire-access"_s);
    // The owner's road: a failed connect refreshes the token once and connects again with the new one.
    const auto refused = connectWith(acceptedToken);
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().kind, SocketConnectError::Kind::connectError);
    EXPECT_EQ(refused.error().message, u"Unauthorized"_s);
    EXPECT_EQ(refused.error().data, js(R"({"message":"Unauthorized","data":{"code":"unauthorized"}})"));
    // The refusal passes through error and ends in disconnected, the state from which a new
    // connect is made.
    EXPECT_EQ(states, (QList<State>{State::connecting, State::error, State::disconnected}));
    EXPECT_EQ(service.connectionState(), State::disconnected);

    const QString renewed = refreshAccessToken();
    ASSERT_FALSE(renewed.isEmpty());
    // Without this check, connecting again with the same token would prove nothing about the
    // renewal.
    ASSERT_NE(renewed, acceptedToken);
    ASSERT_TRUE(connectWith(renewed).hasValue());
    EXPECT_EQ(connections().last()[u"auth"_s][u"token"_s].toString(), renewed);
}

TEST_F(ClientSocketServiceTest, scriptedRejectionCarriesTheServersMessage)
{
    // The rejection applies to one connect, so the second attempt below succeeds without further
    // set-up.
    control(u"reject-next"_s, R"({"message":"Maintenance","data":{"retryIn":5}})");
    const auto refused = connectWith();
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().message, u"Maintenance"_s);
    EXPECT_TRUE(connectWith().hasValue());
}

TEST_F(ClientSocketServiceTest, serverSideDisconnectFailsPendingRequestsAtOnce)
{
    ASSERT_TRUE(connectWith().hasValue());
    control(u"withhold"_s, R"({"method":"slow"})");
    const auto pending = service.request(u"slow"_s);
    // Two messages are the announcement and the request. The request has to be with the server
    // before the link is cut, or it would not be pending there.
    ASSERT_TRUE(waitFor([&] { return received().size() == 2; }));
    // Clears the states of the connect, leaving the disconnect as the only change expected.
    states.clear();
    control(u"disconnect"_s);
    ASSERT_TRUE(waitFor([&] { return service.connectionState() == State::disconnected; }));
    EXPECT_EQ(states, QList<State>{State::disconnected});
    ASSERT_TRUE(pending.isFinished()); // not after its 8 seconds
    // A lost connection is a state error, unlike a time-out, which carries an exception and is
    // reported.
    EXPECT_TRUE(pending.result().error().isStateError());
    const auto after = service.request(u"echo"_s);
    ASSERT_TRUE(after.isFinished());
    EXPECT_EQ(after.result().error().message, u"Socket is not connected"_s);
}

TEST_F(ClientSocketServiceTest, deadLinkIsNoticedWithoutPings)
{
    // Set before connecting because the client learns both values in the opening handshake.
    // Together they allow 350 ms of silence before the link counts as dead.
    control(u"heartbeat"_s, R"({"pingInterval":200,"pingTimeout":150})");
    ASSERT_TRUE(connectWith().hasValue());
    control(u"stop-answering"_s);
    ASSERT_TRUE(waitFor([&] { return service.connectionState() == State::disconnected; }));
}

TEST_F(ClientSocketServiceTest, handlersSurviveReconnectsAndFireOncePerEvent)
{
    QList<QJsonValue> got;
    service.onSocketEvent(u"test:event"_s, &context, u"collect"_s,
                          [&](const QJsonValue &v) { got.append(v); });
    // The same event, owner and name as above, so this registration must not add a second
    // delivery.
    service.onSocketEvent(u"test:event"_s, &context, u"collect"_s,
                          [&](const QJsonValue &v) { got.append(v); });
    ASSERT_TRUE(connectWith().hasValue());
    ASSERT_TRUE(connectWith().hasValue());
    // The second connect replaces the first. Until the server has dropped the old connection, an
    // event could go out on both.
    ASSERT_TRUE(waitFor([&] { return connectedOnServer() == 1; }));
    control(u"emit"_s, R"({"event":"test:event","data":{"n":1}})");
    control(u"emit"_s, R"({"event":"test:event","data":{"n":2}})");
    ASSERT_TRUE(waitFor([&] { return got.size() >= 2; }));
    // The condition cannot become true, so this simply lets 200 ms pass in which a repeated
    // delivery would arrive.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(got, (QList<QJsonValue>{js(R"({"n":1})"), js(R"({"n":2})")}));
}

TEST_F(ClientSocketServiceTest, offStopsDeliveriesAtOnceAndKeepsHandlersFromTheNextConnect)
{
    QList<QJsonValue> a, b;
    service.onSocketEvent(u"test:event"_s, &context, u"a"_s, [&](const QJsonValue &v) { a.append(v); });
    service.onSocketEvent(u"test:event"_s, &context, u"b"_s, [&](const QJsonValue &v) { b.append(v); });
    ASSERT_TRUE(connectWith().hasValue());
    control(u"emit"_s, R"({"event":"test:event","data":1})");
    ASSERT_TRUE(waitFor([&] { return a.size() == 1 && b.size() == 1; }));

    service.offSocketEvent(u"test:event"_s, &context, u"a"_s);
    control(u"emit"_s, R"({"event":"test:event","data":2})");
    // Both handlers listen to the same event, so its arrival at b shows that it was delivered and
    // that a was passed over, not just late.
    ASSERT_TRUE(waitFor([&] { return b.size() == 2; }));
    EXPECT_EQ(a.size(), 1);

    // The handlers change while there is no connection. The next connect must use the list as it
    // then stands: a is back and b is gone.
    service.disconnect();
    service.offSocketEvent(u"test:event"_s, &context, u"b"_s);
    service.onSocketEvent(u"test:event"_s, &context, u"a"_s, [&](const QJsonValue &v) { a.append(v); });
    ASSERT_TRUE(connectWith().hasValue());
    control(u"emit"_s, R"({"event":"test:event","data":3})");
    ASSERT_TRUE(waitFor([&] { return a.size() == 2; }));
    EXPECT_EQ(b.size(), 2);
}

TEST_F(ClientSocketServiceTest, handlerOfADestroyedOwnerIsDropped)
{
    QList<QJsonValue> got;
    auto owner = std::make_unique<QObject>();
    service.onSocketEvent(u"test:event"_s, owner.get(), u"h"_s, [&](const QJsonValue &v) { got.append(v); });
    ASSERT_TRUE(connectWith().hasValue());
    // The owner goes without calling offSocketEvent(), so its handler has to be dropped through
    // the owner's destruction.
    owner.reset();
    // A new owner at the same address registers anew rather than being taken for the old one.
    auto next = std::make_unique<QObject>();
    // The name is the same, but this handler negates the value: 5 arriving as -5 shows which of
    // the two was called.
    service.onSocketEvent(u"test:event"_s, next.get(), u"h"_s,
                          [&](const QJsonValue &v) { got.append(-v.toInt()); });
    control(u"emit"_s, R"({"event":"test:event","data":5})");
    ASSERT_TRUE(waitFor([&] { return !got.isEmpty(); }));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(got, QList<QJsonValue>{QJsonValue(-5)});
}

TEST_F(ClientSocketServiceTest, requestWhileConnectingFailsAtOnce)
{
    const auto connecting = service.connect(u"d"_s, acceptedToken, address());
    EXPECT_EQ(service.connectionState(), State::connecting);
    // A request made too early is refused and not queued until the connection stands.
    const auto result = service.request(u"echo"_s);
    ASSERT_TRUE(result.isFinished());
    EXPECT_EQ(result.result().error().message, u"Socket is not connected"_s);
    // Lets the connect finish before the test ends, so it does not run on into the teardown.
    ASSERT_TRUE(settles(connecting));
}

TEST_F(ClientSocketServiceTest, burstOfTenThousandEventsArrivesInOrder)
{
    QList<int> seqs;
    // Reserving room up front spares the handler from moving the list while events pour in.
    seqs.reserve(10000);
    service.onSocketEvent(u"test:burst"_s, &context, u"seq"_s,
                          [&](const QJsonValue &v) { seqs.append(v[u"seq"_s].toInt()); });
    ASSERT_TRUE(connectWith().hasValue());
    control(u"burst"_s, R"({"event":"test:burst","count":10000,"data":{"text":"a line of streamed text"}})");
    ASSERT_TRUE(waitFor([&] { return seqs.size() >= 10000; }, 30000));
    QList<int> expected(10000);
    // The numbers 0 to 9999. Comparing whole lists catches a lost, repeated or misplaced event
    // alike.
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seqs, expected);
}

TEST_F(ClientSocketServiceTest, ownersReconnectLoopComesBackAfterAServerRestart)
{
    int deliveries = 0;
    service.onSocketEvent(u"test:event"_s, &context, u"count"_s, [&](const QJsonValue &) { ++deliveries; });
    // The owner's loop: connect whenever the socket is neither connected, connecting nor reconnecting.
    QTimer loop;
    // The loop ignores the result of each connect and goes by the state, so a failed attempt has
    // to leave a state that lets the next tick try again.
    QObject::connect(&loop, &QTimer::timeout, &context, [&] {
        const State s = service.connectionState();
        if (s != State::connected && s != State::connecting && s != State::reconnecting)
            service.connect(u"d"_s, acceptedToken, address());
    });
    loop.start(100);
    ASSERT_TRUE(waitFor([&] { return service.connectionState() == State::connected; }));

    server.stop();
    ASSERT_TRUE(waitFor([&] { return service.connectionState() != State::connected; }));
    waitFor([] { return false; }, 400); // a few failed attempts while the server is away
    ASSERT_TRUE(server.restart());
    // Both sides must agree: the client may count as connected while the server still holds
    // another connection, and an event sent then could arrive twice.
    ASSERT_TRUE(waitFor(
        [&] { return service.connectionState() == State::connected && connectedOnServer() == 1; }, 10000));
    control(u"emit"_s, R"({"event":"test:event","data":1})");
    ASSERT_TRUE(waitFor([&] { return deliveries >= 1; }));
    waitFor([] { return false; }, 200);
    // The one handler was registered before the first connect. Several connects later it must
    // still be called once for one event.
    EXPECT_EQ(deliveries, 1);
    loop.stop();
}

// Adds a second client with a connect deadline of 400 ms, so time-outs can be awaited in real
// time.
class ShortConnectTimeoutTest : public ClientSocketServiceTest {
protected:
    ShortConnectTimeoutTest() : shortService(std::chrono::milliseconds(400)) {}
    ClientSocketService shortService;
};

TEST_F(ShortConnectTimeoutTest, disconnectWhileConnectingFailsTheConnectAfterItsTimeOut)
{
    QList<State> seen;
    QObject::connect(&shortService, &ClientSocketService::connectionStateChanged, &context,
                     [&](State s) { seen.append(s); });
    const auto pending = shortService.connect(u"d"_s, acceptedToken, address());
    // The disconnect changes the state at once but leaves the connect's future open. That one ends
    // at its own deadline and therefore reports a time-out.
    shortService.disconnect();
    ASSERT_TRUE(settles(pending));
    ASSERT_FALSE(pending.result().hasValue());
    EXPECT_EQ(pending.result().error().kind, SocketConnectError::Kind::timeout);
    EXPECT_EQ(shortService.connectionState(), State::disconnected);
    EXPECT_EQ(seen, (QList<State>{State::connecting, State::disconnected}));
}

TEST_F(ShortConnectTimeoutTest, supersededConnectLeavesTheNewerConnectionAlone)
{
    const auto first = shortService.connect(u"d"_s, acceptedToken, address());
    // Takes the place of the first connect, which can no longer succeed and waits for its
    // deadline.
    const auto second = shortService.connect(u"d"_s, acceptedToken, address());
    ASSERT_TRUE(settles(second));
    ASSERT_TRUE(second.result().hasValue());
    // Settled after the second on purpose: the first one's time-out arrives while the newer
    // connection stands and must not pull it down.
    ASSERT_TRUE(settles(first));
    EXPECT_EQ(first.result().error().kind, SocketConnectError::Kind::timeout);
    EXPECT_EQ(shortService.connectionState(), State::connected);
    // The state alone might be stale, so an answered request shows that the connection still
    // works.
    const auto reply = shortService.request(u"echo"_s, QJsonObject{{u"still"_s, true}});
    ASSERT_TRUE(settles(reply));
    EXPECT_TRUE(reply.result().hasValue());
}

TEST_F(ShortConnectTimeoutTest, peerThatNeverAnswersTheUpgradeTimesTheConnectOut)
{
    QTcpServer silent; // accepts the TCP connection, never answers the WebSocket upgrade
    // With no port given, the system picks a free one, which is put into the address below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<State> seen;
    QObject::connect(&shortService, &ClientSocketService::connectionStateChanged, &context,
                     [&](State s) { seen.append(s); });
    const auto pending =
        shortService.connect(u"d"_s, acceptedToken, u"http://127.0.0.1:%1"_s.arg(silent.serverPort()));
    ASSERT_TRUE(settles(pending));
    ASSERT_FALSE(pending.result().hasValue());
    EXPECT_EQ(pending.result().error().kind, SocketConnectError::Kind::timeout);
    EXPECT_EQ(pending.result().error().message, u"Socket connect timed out after 400ms"_s);
    // A time-out goes straight to disconnected without the error state that a refused token passes
    // through.
    EXPECT_EQ(seen, (QList<State>{State::connecting, State::disconnected}));
}

} // namespace
