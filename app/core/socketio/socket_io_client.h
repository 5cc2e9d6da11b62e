#pragma once
// One Socket.IO 5 connection to one namespace over an Engine.IO 4 WebSocket transport.
// It never reconnects by itself: after a close it stays closed, and the owner makes a new client.
// Every pending acknowledgement fails at once when the connection ends. UI thread only.
#include "core/async/expected.h"
#include "core/logging/qent_logger.h"
#include "core/socketio/engine_io_packet.h"
#include "core/socketio/socket_io_packet.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <functional>
#include <map>
#include <optional>

namespace osvara::socketio {

struct SocketIoOptions {
    QUrl url; // http(s) address; its path names the namespace ("/" when empty)
    QString path = QStringLiteral("/socket.io"); // where the server listens
    QByteArray authJson;                         // the CONNECT payload (a JSON object), or empty for none
};

class SocketIoClient : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, opening, handshaking, connected, closed };

    // The arguments of an event, after its name.
    using EventListener = std::function<void(const QJsonArray &args)>;
    // The acknowledgement's arguments, or why none will come.
    using AckCallback = std::function<void(const core::Expected<QJsonArray, QString> &reply)>;

    explicit SocketIoClient(SocketIoOptions options, QObject *parent = nullptr);
    ~SocketIoClient() override;

    // Opens the WebSocket and joins the namespace; the outcome comes as connected(),
    // connectError() or disconnected(). Does nothing unless the client is idle.
    void open();
    // Leaves the namespace and closes the WebSocket cleanly; emits disconnected("io client disconnect")
    // when the namespace was joined. Does nothing when already closed.
    void close();

    Phase phase() const { return _phase; }
    bool isConnected() const { return _phase == Phase::connected; }
    const EngineIoHandshake &handshake() const { return _handshake; }
    // The session id the namespace gave on CONNECT.
    const QString &sid() const { return _sid; }
    // The full WebSocket address this client opens.
    QUrl webSocketUrl() const;

    // Listeners per event name; returns an id for off().
    int on(const QString &event, EventListener listener);
    void off(const QString &event, int listenerId);

    // Emits an event with one argument given as JSON text (empty: no argument). With an ack callback the
    // server's acknowledgement completes it; it fails at once when not connected, when the packet is
    // larger than the server accepts, and when the connection ends first. Returns whether it was sent.
    bool emitEvent(const QString &event, const QByteArray &dataJson, AckCallback ack = {});

signals:
    void connected();
    void disconnected(const QString &reason);
    // The server refused the namespace (its CONNECT_ERROR payload) or the transport failed before joining.
    void connectError(const QJsonValue &data);
    // A transport error; a disconnect follows.
    void errorOccurred(const QString &message);

private:
    void onTextMessage(const QString &message);
    void onBinaryMessage(const QByteArray &message);
    void onEngineIoPacket(const EngineIoPacket &packet);
    void onOpenPacket(const QByteArray &data);
    // Incoming messages and frames above this many bytes close the link before they are buffered.
    void limitIncoming(qint64 bytes);
    void onSocketIoPacket(const SocketIoPacket &packet);
    void onAck(const SocketIoPacket &packet);
    void onEvent(const QJsonArray &payload);
    void onWebSocketDisconnected();
    void onWebSocketError(QAbstractSocket::SocketError error);
    void failToOpen();
    void sendEngineIo(EngineIoPacketType type, const QByteArray &data = {});
    void resetHeartbeat();
    // Ends the connection: fails every pending ack, closes the WebSocket and tells the owner why.
    void finish(const QString &reason, bool sendDisconnect, bool notify = true);
    void failPendingAcks(const QString &reason);

    struct PendingBinary {
        SocketIoPacket packet;
        int remaining = 0;
    };

    SocketIoOptions _options;
    QString _nsp;
    core::QentLogger _log;
    QWebSocket _webSocket;
    QTimer _heartbeat;
    Phase _phase = Phase::idle;
    EngineIoHandshake _handshake;
    QString _sid;
    qint64 _nextAckId = 0;
    std::map<qint64, AckCallback> _pendingAcks;
    QHash<QString, QList<QPair<int, EventListener>>> _listeners;
    int _nextListenerId = 1;
    std::optional<PendingBinary> _pendingBinary;
};

} // namespace osvara::socketio
