// Our Socket.IO client against the reference server.
#include "core/socketio/socket_io_client.h"
#include "gateway_test_support.h"

#include <QSignalSpy>
#include <QWebSocketServer>

using namespace Qt::StringLiterals;
using namespace osvara;
using namespace osvara::socketio;
using osvara::test::waitFor;

namespace {

// Drives SocketIoClient over real WebSockets, first against the reference gateway that the fixture
// starts and signs in to for each test, then against a local peer that replays scripted frames. A
// gateway test shapes the server through control calls, opens a client, and waits until a signal
// spy or a captured variable shows the outcome. Spies are attached before the step that should
// trigger them, since a signal sent earlier would be lost. Checks that follow a call with no wait
// between them require the client to act before that call returns.
class SocketIoClientTest : public test::GatewayServerTest {
protected:
    std::unique_ptr<SocketIoClient> makeClient() { return makeClient(acceptedToken); }
    std::unique_ptr<SocketIoClient> makeClient(const QString &token)
    {
        SocketIoOptions options;
        options.url = QUrl(address());
        // The token is pasted into the JSON text without escaping, so it must not contain quotes
        // or backslashes.
        options.authJson = R"({"token":")" + token.toUtf8() + R"("})";
        return std::make_unique<SocketIoClient>(options);
    }

    std::unique_ptr<SocketIoClient> connectedClient()
    {
        auto client = makeClient();
        client->open();
        // GoogleTest's ASSERT macros need a function returning void, so a failed connect is only
        // recorded here and the caller still gets the client.
        EXPECT_TRUE(waitFor([&] { return client->isConnected(); }));
        return client;
    }

    // Sends one acknowledged event and waits for its outcome.
    std::optional<core::Expected<QJsonArray, QString>> ackOf(SocketIoClient &client, const QString &event,
                                                             const QByteArray &data, int timeoutMs = 5000)
    {
        // There are two layers: an empty optional means no outcome came in time, while a filled
        // one holds either the reply's arguments or the reason the request failed.
        std::optional<core::Expected<QJsonArray, QString>> result;
        client.emitEvent(event, data, [&](const auto &reply) { result = reply; });
        waitFor([&] { return result.has_value(); }, timeoutMs);
        return result;
    }

    static QByteArray echoRequest(const QByteArray &params = R"({"a":1})")
    {
        // The params text goes in as it is, so it must itself be valid JSON.
        return R"({"type":"req","id":"t-1","method":"echo","params":)" + params + '}';
    }
};

TEST_F(SocketIoClientTest, joinsWithAuthAndHeartbeatsPast)
{
    // Set before the client opens, because the handshake carries these values to it. Short times
    // also let several heartbeats fit into a quick test.
    control(u"heartbeat"_s, R"({"pingInterval":200,"pingTimeout":150})");
    auto client = makeClient();
    QSignalSpy connected(client.get(), &SocketIoClient::connected);
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    // The http address becomes ws, and the Socket.IO path and the query for protocol 4 over
    // WebSocket are added.
    EXPECT_EQ(client->webSocketUrl().toString(),
              u"ws://127.0.0.1:%1/socket.io/?EIO=4&transport=websocket"_s.arg(server.port()));
    client->open();
    ASSERT_TRUE(waitFor([&] { return connected.count() == 1; }));
    EXPECT_FALSE(client->sid().isEmpty());
    EXPECT_EQ(client->handshake().pingInterval, 200);
    EXPECT_EQ(client->handshake().pingTimeout, 150);
    EXPECT_EQ(connections().at(0)[u"auth"_s][u"token"_s].toString(), acceptedToken);

    // Several heartbeats pass: the client answers every ping, neither side drops the link.
    ASSERT_TRUE(waitFor([&] { return connections().at(0)[u"pongs"_s].toInt() >= 4; }));
    // Four pings at 200 ms take about 800 ms, well past the 350 ms (200 + 150) of silence that
    // would end the link, so the client must be counting each ping as a sign of life.
    EXPECT_EQ(disconnected.count(), 0);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(connectedOnServer(), 1);
}

TEST_F(SocketIoClientTest, acknowledgedEventGetsItsReply)
{
    auto client = connectedClient();
    const auto reply = ackOf(*client, u"gateway:req"_s, echoRequest());
    ASSERT_TRUE(reply && reply->hasValue());
    // The reply is the list of acknowledgement arguments, so the server's single object arrives
    // inside an array.
    EXPECT_EQ(QJsonValue(reply->value()), test::js(R"([{"ok":true,"payload":{"a":1}}])"));
}

TEST_F(SocketIoClientTest, listenersGetEventArgumentsInOrderAndOffStopsThem)
{
    auto client = connectedClient();
    QList<QJsonArray> first, second;
    const int firstId = client->on(u"test:event"_s, [&](const QJsonArray &args) { first.append(args); });
    client->on(u"test:event"_s, [&](const QJsonArray &args) { second.append(args); });
    control(u"emit"_s, R"({"event":"test:event","args":[1,"two",{"x":3}]})");
    // Waiting for the listener registered last means the first one has had its turn as well.
    ASSERT_TRUE(waitFor([&] { return second.size() == 1; }));
    EXPECT_EQ(first, (QList<QJsonArray>{test::js(R"([1,"two",{"x":3}])").toArray()}));

    // Removal needs both the event name and the id that on returned, so other listeners of the
    // same event stay.
    client->off(u"test:event"_s, firstId);
    control(u"emit"_s, R"({"event":"test:event"})");
    ASSERT_TRUE(waitFor([&] { return second.size() == 2; }));
    EXPECT_EQ(second.at(1), QJsonArray());
    // The second listener has already seen this event, so the unchanged count shows that the first
    // was removed and not merely late.
    EXPECT_EQ(first.size(), 1);
}

TEST_F(SocketIoClientTest, refusedTokenEndsInConnectErrorWithTheServersData)
{
    auto client = makeClient(u"not-issued"_s);
    QSignalSpy refused(client.get(), &SocketIoClient::connectError);
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    client->open();
    ASSERT_TRUE(waitFor([&] { return refused.count() == 1; }));
    // The server's whole error object is passed on, so callers can read data.code and need not
    // match the message text.
    EXPECT_EQ(refused.at(0).at(0).toJsonValue(),
              test::js(R"({"message":"Unauthorized","data":{"code":"unauthorized"}})"));
    EXPECT_EQ(client->phase(), SocketIoClient::Phase::closed);
    // A link that never became connected reports connectError alone, without a disconnected
    // signal.
    EXPECT_EQ(disconnected.count(), 0);
}

TEST_F(SocketIoClientTest, unreachableServerEndsInConnectError)
{
    // The port is read while the server still runs. Once it has stopped nothing listens there, and
    // the connection attempt fails.
    const int port = server.port();
    server.stop();
    SocketIoOptions options;
    options.url = QUrl(u"http://127.0.0.1:%1"_s.arg(port));
    SocketIoClient client(options);
    QSignalSpy refused(&client, &SocketIoClient::connectError);
    client.open();
    ASSERT_TRUE(waitFor([&] { return refused.count() == 1; }));
    EXPECT_EQ(refused.at(0).at(0).toJsonValue().toObject().value(u"message"_s).toString(),
              u"websocket error"_s);
}

TEST_F(SocketIoClientTest, serverDisconnectFailsPendingAcksAtOnce)
{
    auto client = connectedClient();
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    // The server holds back its answer to echo, which keeps the acknowledgement open until the
    // disconnect arrives.
    control(u"withhold"_s, R"({"method":"echo"})");
    std::optional<core::Expected<QJsonArray, QString>> pending;
    client->emitEvent(u"gateway:req"_s, echoRequest(), [&](const auto &reply) { pending = reply; });
    // The server must have the request before it is told to disconnect, or the test might not
    // cover a request already under way.
    ASSERT_TRUE(waitFor([&] { return received().size() == 1; }));
    control(u"disconnect"_s);
    ASSERT_TRUE(waitFor([&] { return disconnected.count() == 1; }));
    EXPECT_EQ(disconnected.at(0).at(0).toString(), u"io server disconnect"_s);
    // There is no further wait: once the disconnect has been seen, open acknowledgements must
    // already have failed, with the same reason as the signal.
    ASSERT_TRUE(pending.has_value());
    ASSERT_FALSE(pending->hasValue());
    EXPECT_EQ(pending->error(), u"io server disconnect"_s);
    EXPECT_FALSE(client->emitEvent(u"gateway:req"_s, echoRequest()));
}

TEST_F(SocketIoClientTest, silentServerIsDeadAfterIntervalPlusTimeout)
{
    control(u"heartbeat"_s, R"({"pingInterval":200,"pingTimeout":150})");
    auto client = connectedClient();
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    std::optional<core::Expected<QJsonArray, QString>> pending;
    // Sent only after the connection is up, so that the handshake itself is still answered.
    control(u"stop-answering"_s);
    client->emitEvent(u"gateway:req"_s, echoRequest(), [&](const auto &reply) { pending = reply; });
    ASSERT_TRUE(waitFor([&] { return disconnected.count() == 1; }));
    // The client waits 200 + 150 = 350 ms for a ping before it gives the server up. The open
    // acknowledgement then fails with the same reason.
    EXPECT_EQ(disconnected.at(0).at(0).toString(), u"ping timeout"_s);
    ASSERT_TRUE(pending && !pending->hasValue());
    EXPECT_EQ(pending->error(), u"ping timeout"_s);
}

TEST_F(SocketIoClientTest, badFramesAreDroppedAndTheLinkStaysUsable)
{
    auto client = connectedClient();
    QList<QJsonArray> events;
    client->on(u"test:event"_s, [&](const QJsonArray &args) { events.append(args); });
    // It writes to the same list as the other listener, so a binary event that slipped through
    // would spoil the comparison below.
    client->on(u"baz"_s, [&](const QJsonArray &args) { events.append(args); });
    const QStringList frames{
        u""_s,                                             // empty frame
        u"9"_s,                                            // unknown Engine.IO type
        u"47"_s,                                           // unknown Socket.IO type
        u"42"_s,                                           // event without payload
        u"42[]"_s,                                         // event without a name
        uR"(42{"a":1})"_s,                                 // event payload of the wrong shape
        uR"(42["test:event",)"_s,                          // broken JSON
        uR"(43999[{"ok":true}])"_s,                        // ack for an unknown id
        uR"(43[{"ok":true}])"_s,                           // ack without id
        uR"(42/other,["test:event",1])"_s,                 // another namespace
        uR"(42["connect"])"_s,                             // reserved name
        uR"(451-["baz",{"_placeholder":true,"num":0}])"_s, // binary event: refused
        u"0{}"_s,                                          // a second open packet
        u"3"_s,                                            // pong from the server
        u"6"_s,                                            // noop
    };
    control(u"raw"_s, QJsonObject{{u"frames"_s, QJsonArray::fromStringList(frames)},
                                  // the attachment, then one that nobody announced
                                  {u"binary"_s, QJsonArray{u"AAEC"_s, u"AwQF"_s}}});
    // This valid event follows the bad frames on the same ordered link. Once it arrives they have
    // all been handled, and being alone in the list shows that none was delivered.
    control(u"emit"_s, R"({"event":"test:event","data":"after"})");
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, (QList<QJsonArray>{QJsonArray{u"after"_s}}));
    EXPECT_TRUE(client->isConnected());
    const auto reply = ackOf(*client, u"gateway:req"_s, echoRequest());
    ASSERT_TRUE(reply && reply->hasValue());
}

TEST_F(SocketIoClientTest, binaryAcknowledgementIsRefusedCleanly)
{
    auto client = connectedClient();
    // With the real answer held back, the binary frame sent below is the only thing that can
    // settle the request.
    control(u"withhold"_s, R"({"method":"echo"})");
    std::optional<core::Expected<QJsonArray, QString>> pending;
    client->emitEvent(u"gateway:req"_s, echoRequest(), [&](const auto &reply) { pending = reply; });
    ASSERT_TRUE(waitFor([&] { return received().size() == 1; }));
    // The first acknowledged emit of a client has id 0.
    control(u"raw"_s, R"({"frames":["461-0[{\"_placeholder\":true,\"num\":0}]"],"binary":["AAEC"]})");
    ASSERT_TRUE(waitFor([&] { return pending.has_value(); }));
    // The refused acknowledgement still settles its request, as a failure, so the caller is not
    // left waiting for the link to end.
    EXPECT_FALSE(pending->hasValue());
    EXPECT_TRUE(client->isConnected());
    EXPECT_TRUE(ackOf(*client, u"gateway:req"_s, echoRequest()).value().hasValue());
}

TEST_F(SocketIoClientTest, oversizeEmitIsRefusedBeforeSending)
{
    auto client = connectedClient();
    // This is a valid JSON string of 1,000,102 bytes with its quotes, so size is the only ground
    // for refusing it.
    const QByteArray huge = '"' + QByteArray(1000100, 'x') + '"';
    std::optional<core::Expected<QJsonArray, QString>> refused;
    // The refusal is reported twice, by the return value and through the callback, and the
    // callback has run before emitEvent returns.
    EXPECT_FALSE(client->emitEvent(u"gateway:req"_s, huge, [&](const auto &reply) { refused = reply; }));
    ASSERT_TRUE(refused && !refused->hasValue());
    // An ordinary request still gets its answer, so the refusal costs neither the link nor later
    // acknowledgements.
    EXPECT_TRUE(ackOf(*client, u"gateway:req"_s, echoRequest()).value().hasValue());
}

TEST_F(SocketIoClientTest, closeLeavesCleanly)
{
    auto client = connectedClient();
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    client->close();
    EXPECT_EQ(client->phase(), SocketIoClient::Phase::closed);
    // The client announces its own close before close returns. The server hears of it over the
    // network, hence the wait below.
    ASSERT_EQ(disconnected.count(), 1);
    EXPECT_EQ(disconnected.at(0).at(0).toString(), u"io client disconnect"_s);
    ASSERT_TRUE(waitFor([&] { return connectedOnServer() == 0; }));
    // Closing a closed client does nothing, and no second signal follows.
    client->close();
    EXPECT_EQ(disconnected.count(), 1);
}

TEST_F(SocketIoClientTest, serverGoingAwayIsATransportClose)
{
    auto client = connectedClient();
    QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
    server.stop();
    ASSERT_TRUE(waitFor([&] { return disconnected.count() == 1; }));
    const QString reason = disconnected.at(0).at(0).toString();
    // Depending on how the socket ends, the client sees either an orderly close or an error, and
    // both are accepted.
    EXPECT_TRUE(reason == u"transport close"_s || reason == u"transport error"_s) << qPrintable(reason);
}

} // namespace

namespace {

// A WebSocket peer that sends frames the reference server never would.
class ScriptedPeer : public QObject {
public:
    // All frames go out as soon as a client connects, without waiting for anything it sends, so a
    // script must already hold them in the right order.
    explicit ScriptedPeer(QStringList frames)
        : _server(u"peer"_s, QWebSocketServer::NonSecureMode), _frames(std::move(frames))
    {
        // No port is given, so the system picks a free one and url reads it back.
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *socket = _server.nextPendingConnection();
            // A pending socket belongs to the server by default. The peer takes it over and
            // deletes it with its other children.
            socket->setParent(this);
            connect(socket, &QWebSocket::disconnected, this,
                    [this, socket] { closeCode = socket->closeCode(); });
            for (const QString &frame : _frames)
                socket->sendTextMessage(frame);
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_server.serverPort())); }
    // Empty until the client's socket has closed, so tests wait for a value before they read the
    // code.
    std::optional<QWebSocketProtocol::CloseCode> closeCode;

private:
    QWebSocketServer _server;
    QStringList _frames;
};

TEST(SocketIoClientProtocol, unreadableOpenPacketClosesCleanly)
{
    // The leading 0 marks an Engine.IO open packet, but the rest cannot be parsed as JSON.
    ScriptedPeer peer({u"0{not json"_s});
    SocketIoClient client(SocketIoOptions{peer.url(), u"/socket.io"_s, {}});
    QSignalSpy refused(&client, &SocketIoClient::connectError);
    client.open();
    ASSERT_TRUE(waitFor([&] { return refused.count() == 1; }));
    EXPECT_EQ(refused.at(0).at(0).toJsonValue().toObject().value(u"message"_s).toString(), u"parse error"_s);
    // The peer learns of the close separately from the client's own signal, so it needs its own
    // wait.
    ASSERT_TRUE(waitFor([&] { return peer.closeCode.has_value(); }));
    EXPECT_EQ(*peer.closeCode, QWebSocketProtocol::CloseCodeNormal);
}

TEST(SocketIoClientProtocol, aMessageAboveTheAnnouncedMaxPayloadClosesTheLinkUnread)
{
    // The open packet announces a limit of 1000 and the 40 frame completes the connect. The event
    // is then 10 + 1000 + 2 = 1012 characters long, just over the limit because of the text around
    // the x's.
    ScriptedPeer peer(
        {uR"(0{"sid":"s","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000})"_s,
         uR"(40{"sid":"n"})"_s, u"42[\"big\",\""_s + QString(1000, u'x') + u"\"]"_s});
    SocketIoClient client(SocketIoOptions{peer.url(), u"/socket.io"_s, {}});
    QSignalSpy disconnected(&client, &SocketIoClient::disconnected);
    int delivered = 0;
    client.on(u"big"_s, [&](const QJsonArray &) { ++delivered; });
    client.open();
    // The close code and the disconnected signal come from different ends of the link, so each is
    // waited for without assuming which is first.
    ASSERT_TRUE(waitFor([&] { return peer.closeCode.has_value(); }));
    EXPECT_EQ(*peer.closeCode, QWebSocketProtocol::CloseCodeTooMuchData);
    ASSERT_TRUE(waitFor([&] { return disconnected.count() == 1; }));
    // Read after the link has ended, when a late delivery can no longer change the count.
    EXPECT_EQ(delivered, 0);
}

TEST(SocketIoClientProtocol, messagesBeforeTheOpenPacketAreDropped)
{
    // An event and a ping come ahead of the open packet. Both must be ignored without stopping the
    // normal handshake that follows.
    ScriptedPeer peer(
        {u"42[\"early\"]"_s, u"2"_s,
         uR"(0{"sid":"s","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000})"_s,
         uR"(40{"sid":"n"})"_s, uR"(42["late",1])"_s});
    SocketIoClient client(SocketIoOptions{peer.url(), u"/socket.io"_s, {}});
    QStringList events;
    client.on(u"early"_s, [&](const QJsonArray &) { events << u"early"_s; });
    client.on(u"late"_s, [&](const QJsonArray &) { events << u"late"_s; });
    client.open();
    // An early event would also end this wait, and the comparison below would then fail.
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{u"late"_s});
    // The sid is the one from the Socket.IO connect reply (40), not the "s" of the Engine.IO open
    // packet, while maxPayload does come from the open packet.
    EXPECT_EQ(client.sid(), u"n"_s);
    EXPECT_EQ(client.handshake().maxPayload, 1000);
}

} // namespace
