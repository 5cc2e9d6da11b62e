/*
 * Runs one connection through its phases: open() starts the WebSocket, the server's open packet
 * triggers the namespace CONNECT, and the server's answer makes the client connected. Incoming
 * text goes through the Engine.IO decoder and then the Socket.IO decoder before it reaches
 * listeners or waiting ack callbacks, and what does not fit the current phase is dropped. Apart
 * from destruction, endings pass through finish(), which acts once. Listeners and callbacks may
 * call back into the client, so its maps and phase are updated before they run.
 */
#include "core/socketio/socket_io_client.h"

#include "core/json/json_text.h"
#include "core/socketio/socketio_keys.h"

#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace osvara::socketio {

SocketIoClient::SocketIoClient(SocketIoOptions options, QObject *parent)
    : QObject(parent), _options(std::move(options)), _log(core::QentLogger::load(u"SocketIoClient"_s))
{
    const QString path = _options.url.path();
    // The address's path names the namespace, not the endpoint: a path of "/chat" joins "/chat",
    // while the endpoint comes from _options.path.
    _nsp = path.isEmpty() || path == u"/"_s ? QString::fromLatin1(keys::defaultNamespace) : path;
    _heartbeat.setSingleShot(true);
    connect(&_heartbeat, &QTimer::timeout, this, [this] {
        _log.warning(u"no ping within %1 ms; the link is dead"_s.arg(_heartbeat.interval()));
        finish(QString::fromLatin1(keys::reasonPingTimeout), false);
    });
    // Until the open packet names its own limit, a message may hold the protocol's default; the
    // socket closes the link on a larger one before buffering it.
    limitIncoming(EngineIoHandshake{}.maxPayload);
    connect(&_webSocket, &QWebSocket::textMessageReceived, this, &SocketIoClient::onTextMessage);
    connect(&_webSocket, &QWebSocket::binaryMessageReceived, this, &SocketIoClient::onBinaryMessage);
    connect(&_webSocket, &QWebSocket::disconnected, this, &SocketIoClient::onWebSocketDisconnected);
    connect(&_webSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &SocketIoClient::onWebSocketError);
}

SocketIoClient::~SocketIoClient()
{
    // Signals are cut first, because abort() can emit disconnected and would call into an object
    // being destroyed.
    _webSocket.disconnect(this);
    _heartbeat.stop();
    if (_webSocket.state() != QAbstractSocket::UnconnectedState)
        _webSocket.abort();
    // Closed before the callbacks run, so a callback that tries to emit again is refused instead
    // of adding a new pending ack.
    _phase = Phase::closed;
    failPendingAcks(QString::fromLatin1(keys::reasonClientDisconnect));
}

void SocketIoClient::limitIncoming(qint64 bytes)
{
    // A message can be split over several frames, so the message and the single frame are limited
    // separately.
    _webSocket.setMaxAllowedIncomingMessageSize(quint64(bytes));
    _webSocket.setMaxAllowedIncomingFrameSize(quint64(bytes));
}

QUrl SocketIoClient::webSocketUrl() const
{
    QUrl url = _options.url;
    const QString scheme = url.scheme().toLower();
    url.setScheme(scheme == u"https"_s || scheme == u"wss"_s ? u"wss"_s : u"ws"_s);
    QString path = _options.path;
    // Ends the path in exactly one slash, however many were given: "/socket.io//" and "/socket.io"
    // both become "/socket.io/".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u'/');
    url.setQuery(QString::fromLatin1(keys::engineIoQuery));
    url.setFragment({});
    return url;
}

void SocketIoClient::open()
{
    // The phase never returns to idle, so a client can be opened once in its life.
    if (_phase != Phase::idle)
        return;
    _phase = Phase::opening;
    _webSocket.open(QNetworkRequest(webSocketUrl()));
}

void SocketIoClient::close()
{
    // Before the namespace is joined no DISCONNECT packet goes out, but disconnected() is still
    // emitted if open() was called. Closing an idle client is silent and makes a later open() do
    // nothing.
    finish(QString::fromLatin1(keys::reasonClientDisconnect), true);
}

int SocketIoClient::on(const QString &event, EventListener listener)
{
    // One counter serves all events, so an id is not repeated under another name.
    const int id = _nextListenerId++;
    _listeners[event].append({id, std::move(listener)});
    return id;
}

void SocketIoClient::off(const QString &event, int listenerId)
{
    auto it = _listeners.find(event);
    if (it == _listeners.end())
        return;
    it->removeIf([listenerId](const auto &entry) { return entry.first == listenerId; });
    // Removing the empty list lets onEvent() stop at its first lookup. An unknown event or id
    // changes nothing.
    if (it->isEmpty())
        _listeners.erase(it);
}

bool SocketIoClient::emitEvent(const QString &event, const QByteArray &dataJson, AckCallback ack)
{
    // The ack callback runs here, before emitEvent() returns false, so a caller must be ready for
    // it during the call.
    auto refuse = [&](const QString &why) {
        if (ack)
            ack(core::unexpected(why));
        return false;
    };
    if (_phase != Phase::connected)
        return refuse(u"not connected"_s);
    // Event "chat" with data {"a":1} becomes ["chat",{"a":1}]. Sent to namespace "/room" with id
    // 0, the whole frame reads 42/room,0["chat",{"a":1}].
    QByteArray args = '[' + core::jsonText(QJsonValue(event));
    if (!dataJson.isEmpty())
        args += ',' + dataJson;
    args += ']';
    std::optional<qint64> id;
    // Without a callback no id is sent, so the server is not asked to acknowledge. An id taken by
    // a packet refused below is not used again.
    if (ack)
        id = _nextAckId++;
    const QByteArray frame = encodeEngineIoPacket(
        EngineIoPacketType::message, encodeSocketIoPacket(SocketIoPacketType::event, _nsp, id, args));
    if (frame.size() > _handshake.maxPayload) {
        _log.warning(u"event %1 of %2 bytes is larger than the server accepts; not sent"_s.arg(event).arg(
            frame.size()));
        return refuse(u"packet larger than the server accepts"_s);
    }
    // Stored before the send, so that a reply or a closing link finds the callback in the map.
    if (id)
        _pendingAcks.emplace(*id, std::move(ack));
    _webSocket.sendTextMessage(QString::fromUtf8(frame));
    return true;
}

void SocketIoClient::onTextMessage(const QString &message)
{
    // Closing the WebSocket takes time, and frames can still arrive after finish(); they are
    // ignored here.
    if (_phase == Phase::closed || _phase == Phase::idle)
        return;
    const QByteArray frame = message.toUtf8();
    // Measured after the conversion to UTF-8, because the limit counts bytes and a QString counts
    // UTF-16 units.
    if (frame.size() > _handshake.maxPayload) {
        _log.warning(u"dropped a frame of %1 bytes, larger than the advertised maximum"_s.arg(frame.size()));
        return;
    }
    const auto packet = decodeEngineIoFrame(frame);
    if (!packet) {
        _log.warning(u"dropped a malformed frame: %1"_s.arg(packet.error()));
        return;
    }
    onEngineIoPacket(*packet);
}

void SocketIoClient::onBinaryMessage(const QByteArray &message)
{
    if (_phase != Phase::connected)
        return;
    if (!_pendingBinary) {
        _log.warning(u"dropped a binary frame that no packet announced"_s);
        return;
    }
    if (message.size() > _handshake.maxPayload)
        _log.warning(u"binary frame of %1 bytes is larger than the advertised maximum"_s.arg(message.size()));
    // The attachments are counted, not kept. With two announced, the first frame leaves 1 and
    // returns; the second leaves 0 and goes on to refuse the packet.
    if (--_pendingBinary->remaining > 0)
        return;
    const SocketIoPacket packet = std::move(_pendingBinary->packet);
    _pendingBinary.reset();
    // Binary payloads are not part of the gateway protocol: the packet is refused, the link stays up.
    _log.warning(u"refused a binary packet with %1 attachment(s)"_s.arg(packet.attachments));
    // A refused event is only logged, but a refused ack has a caller waiting, so its callback gets
    // an error now and not at the end of the connection.
    if (packet.type == SocketIoPacketType::binaryAck && packet.id) {
        auto it = _pendingAcks.find(*packet.id);
        if (it != _pendingAcks.end()) {
            AckCallback callback = std::move(it->second);
            _pendingAcks.erase(it);
            callback(core::unexpected(u"binary acknowledgement is not supported"_s));
        }
    }
}

void SocketIoClient::onEngineIoPacket(const EngineIoPacket &packet)
{
    switch (packet.type) {
    case EngineIoPacketType::open:
        // Accepted once: a later open packet would change the limits and restart the handshake of
        // a running session.
        if (_phase == Phase::opening)
            onOpenPacket(packet.data);
        else
            _log.warning(u"dropped a second open packet"_s);
        return;
    case EngineIoPacketType::close:
        finish(QString::fromLatin1(keys::reasonTransportClose), false);
        return;
    case EngineIoPacketType::ping:
        if (_phase == Phase::opening)
            return;
        // Only the open packet and pings move the deadline. Other traffic does not, so a server
        // that sends events but stops pinging is still counted as dead.
        sendEngineIo(EngineIoPacketType::pong);
        resetHeartbeat();
        return;
    case EngineIoPacketType::pong:
    case EngineIoPacketType::upgrade:
    case EngineIoPacketType::noop:
        return;
    case EngineIoPacketType::message:
        break;
    }
    if (_phase == Phase::opening) {
        _log.warning(u"dropped a message before the open packet"_s);
        return;
    }
    // Attachments must follow their packet before the next message. Pings have returned above and
    // do not disturb the wait.
    if (_pendingBinary) {
        _log.warning(
            u"a text packet arrived while attachments were expected; the binary packet is dropped"_s);
        _pendingBinary.reset();
    }
    const auto decoded = decodeSocketIoPacket(packet.data);
    if (!decoded) {
        _log.warning(u"dropped a malformed Socket.IO packet: %1"_s.arg(decoded.error()));
        return;
    }
    onSocketIoPacket(*decoded);
}

void SocketIoClient::onOpenPacket(const QByteArray &data)
{
    const auto handshake = decodeEngineIoHandshake(data);
    if (!handshake) {
        _log.warning(u"unreadable open packet: %1"_s.arg(handshake.error()));
        // Silenced with notify set to false, so the owner hears of a failed join through
        // connectError() and not through disconnected() as well.
        finish(QString::fromLatin1(keys::reasonParseError), false, false);
        emit connectError(QJsonObject{{u"message"_s, QString::fromLatin1(keys::reasonParseError)}});
        return;
    }
    // Stored first, because resetHeartbeat() works out the deadline from it. The deadline runs
    // from here, before the first ping.
    _handshake = *handshake;
    limitIncoming(_handshake.maxPayload);
    _phase = Phase::handshaking;
    resetHeartbeat();
    sendEngineIo(EngineIoPacketType::message,
                 encodeSocketIoPacket(SocketIoPacketType::connect, _nsp, std::nullopt, _options.authJson));
}

void SocketIoClient::onSocketIoPacket(const SocketIoPacket &packet)
{
    // One WebSocket can carry several namespaces; this client handles the one it joined.
    if (packet.nsp != _nsp) {
        _log.debug(u"dropped a packet for another namespace"_s);
        return;
    }
    switch (packet.type) {
    case SocketIoPacketType::connect:
        // A repeated CONNECT is ignored, so connected() is emitted once.
        if (_phase != Phase::handshaking)
            return;
        _sid = packet.data.toObject().value(u"sid"_s).toString();
        _phase = Phase::connected;
        emit connected();
        return;
    case SocketIoPacketType::connectError:
        if (_phase != Phase::handshaking)
            return;
        // The client is already closed when the handler of connectError() runs. The reason reaches
        // nobody: notify is off, and no ack can be pending before the connected phase.
        finish(u"connect error"_s, false, false);
        emit connectError(packet.data);
        return;
    case SocketIoPacketType::disconnect:
        if (_phase == Phase::connected)
            finish(QString::fromLatin1(keys::reasonServerDisconnect), false);
        return;
    case SocketIoPacketType::event:
        if (_phase == Phase::connected)
            onEvent(packet.data.toArray());
        return;
    case SocketIoPacketType::ack:
        if (_phase == Phase::connected)
            onAck(packet);
        return;
    case SocketIoPacketType::binaryEvent:
    case SocketIoPacketType::binaryAck:
        if (_phase != Phase::connected)
            return;
        // With no attachments announced, no binary frame will follow, so the packet is handled
        // like its text counterpart.
        if (packet.attachments == 0) {
            if (packet.type == SocketIoPacketType::binaryEvent)
                onEvent(packet.data.toArray());
            else
                onAck(packet);
            return;
        }
        _pendingBinary = PendingBinary{packet, packet.attachments};
        return;
    }
}

void SocketIoClient::onAck(const SocketIoPacket &packet)
{
    // The id is there: decodeSocketIoPacket() refuses an ack without one.
    auto it = _pendingAcks.find(*packet.id);
    if (it == _pendingAcks.end()) {
        _log.warning(u"dropped an acknowledgement for unknown id %1"_s.arg(*packet.id));
        return;
    }
    AckCallback callback = std::move(it->second);
    // Erased before the call, since the callback may emit again or end the connection and so
    // change the map. A second ack with the same id is then unknown.
    _pendingAcks.erase(it);
    callback(packet.data.toArray());
}

void SocketIoClient::onEvent(const QJsonArray &payload)
{
    // The decoder lets an event through only as a non-empty list that starts with a name, so
    // first() has a value.
    const QString event = payload.first().toString();
    const auto found = _listeners.constFind(event);
    if (found == _listeners.constEnd())
        return;
    QJsonArray args = payload;
    args.removeFirst();
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a listener may add or remove listeners
    const auto listeners = *found;
    // A listener may delete or close the client; the loop then stops before it touches another
    // member.
    QPointer<SocketIoClient> self(this);
    for (const auto &[id, listener] : listeners) {
        if (!self || _phase != Phase::connected)
            return;
        // Looked up again for each listener, because an earlier one may have removed it and the
        // copy would still hold it. Listeners added meanwhile wait for the next event.
        const auto current = _listeners.constFind(event);
        if (current == _listeners.constEnd())
            return;
        const bool stillThere = std::any_of(current->cbegin(), current->cend(),
                                            [id = id](const auto &entry) { return entry.first == id; });
        if (stillThere)
            listener(args);
    }
}

void SocketIoClient::onWebSocketDisconnected()
{
    if (_phase == Phase::opening) {
        failToOpen();
        return;
    }
    finish(QString::fromLatin1(keys::reasonTransportClose), false);
}

void SocketIoClient::onWebSocketError(QAbstractSocket::SocketError)
{
    if (_phase == Phase::closed)
        return;
    if (_phase == Phase::opening) {
        failToOpen();
        return;
    }
    const QString message = _webSocket.errorString();
    _log.warning(u"transport error: %1"_s.arg(message));
    emit errorOccurred(message);
    finish(QString::fromLatin1(keys::reasonTransportError), false);
}

void SocketIoClient::failToOpen()
{
    // QWebSocket reports a refused or failed handshake as a disconnect, an error, or both.
    const QString message = _webSocket.errorString();
    _log.warning(u"the WebSocket did not open: %1"_s.arg(message));
    // This leaves the opening phase, so when a disconnect and an error both come, the second has
    // no effect and connectError() is emitted once.
    finish(QString::fromLatin1(keys::reasonTransportError), false, false);
    emit connectError(QJsonObject{{u"message"_s, u"websocket error"_s}, {u"description"_s, message}});
}

void SocketIoClient::sendEngineIo(EngineIoPacketType type, const QByteArray &data)
{
    _webSocket.sendTextMessage(QString::fromUtf8(encodeEngineIoPacket(type, data)));
}

void SocketIoClient::resetHeartbeat()
{
    // Starting a running timer restarts it with the full interval.
    _heartbeat.start(heartbeatDeadlineMs(_handshake));
}

void SocketIoClient::finish(const QString &reason, bool sendDisconnect, bool notify)
{
    if (_phase == Phase::closed)
        return;
    const Phase was = _phase;
    // Set before anything else, because closing the socket or failing an ack can lead back into
    // finish(); the inner call then returns at once.
    _phase = Phase::closed;
    _heartbeat.stop();
    _pendingBinary.reset();
    // Must be sent before the WebSocket closes. It is left out when the server or the transport
    // ended the link.
    if (sendDisconnect && was == Phase::connected)
        sendEngineIo(EngineIoPacketType::message,
                     encodeSocketIoPacket(SocketIoPacketType::disconnect, _nsp, std::nullopt, {}));
    if (_webSocket.state() != QAbstractSocket::UnconnectedState)
        _webSocket.close(QWebSocketProtocol::CloseCodeNormal);
    // An ack callback may delete the client, so the pointer is tested before the signal is
    // emitted.
    QPointer<SocketIoClient> self(this);
    failPendingAcks(reason);
    if (self && notify && was != Phase::idle)
        emit disconnected(reason);
}

void SocketIoClient::failPendingAcks(const QString &reason)
{
    // Moved to a local map, so callbacks can use or even delete the client without disturbing the
    // loop. The clear() is needed because a moved-from map has no guaranteed content.
    auto pending = std::move(_pendingAcks);
    _pendingAcks.clear();
    for (auto &[id, callback] : pending)
        callback(core::unexpected(reason));
}

} // namespace osvara::socketio
