#pragma once
// The client's one realtime connection to the gateway. It connects only when told to (never
// reconnects by itself), keeps a registry of event handlers that outlives every reconnect, sends
// "gateway:req" requests answered by acknowledgement, and reports its connection state.
// Every callback of a socket is guarded by the connection generation, so late callbacks of a
// replaced socket do nothing. UI thread only.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/json/json_value.h"
#include "core/socketio/socket_connect_error.h"
#include "core/socketio/socket_connection_state.h"
#include "core/socketio/socket_error_reporting.h"
#include "core/socketio/socket_request_error.h"
#include "core/socketio/socket_timers.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace osvara::socketio {
class SocketIoClient;
}

namespace osvara::session {

class ClientSocketService : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const QJsonValue &data)>;
    using ConnectResult = core::Expected<core::Done, SocketConnectError>;
    using RequestResult = core::Expected<QJsonValue, SocketRequestError>;

    static constexpr std::chrono::milliseconds defaultRequestTimeout{8000};
    static constexpr std::chrono::milliseconds defaultConnectTimeout{8000};

    explicit ClientSocketService(QObject *parent = nullptr);
    // connectTimeout: how long connect waits for the connection (8 seconds unless a test says otherwise).
    explicit ClientSocketService(std::chrono::milliseconds connectTimeout, QObject *parent = nullptr);
    // failureReport: where a request that timed out or that the server refused is reported.
    explicit ClientSocketService(SocketFailureReport failureReport,
                                 std::chrono::milliseconds connectTimeout = defaultConnectTimeout,
                                 QObject *parent = nullptr);
    // timers: where the connect and request deadlines run (the event loop unless a test drives them).
    ClientSocketService(std::chrono::milliseconds connectTimeout, std::shared_ptr<SocketTimers> timers,
                        QObject *parent = nullptr);
    ClientSocketService(SocketFailureReport failureReport, std::chrono::milliseconds connectTimeout,
                        std::shared_ptr<SocketTimers> timers, QObject *parent = nullptr);
    ~ClientSocketService() override;

    // Opens a fresh connection (the previous one is disposed first) with the access token and device id
    // at the backend base address; completes when it is up, fails with what ended the attempt.
    core::Future<ConnectResult> connect(const QString &deviceId, const QString &token,
                                        const QString &address);
    // Closes the connection at once; the handler registry stays.
    core::Future<core::Done> disconnect();

    // Handlers are identified by owner and name: registering the same pair again has no effect, and
    // offSocketEvent removes by the pair. A handler is dropped when its owner is destroyed.
    void onSocketEvent(const QString &event, const QObject *owner, const QString &name, EventHandler handler);
    void offSocketEvent(const QString &event, const QObject *owner, const QString &name);

    // A gateway request; the reply's payload, or why there is none.
    core::Future<RequestResult> request(const QString &method, const QJsonObject &params = {},
                                        std::chrono::milliseconds timeout = defaultRequestTimeout);
    // The same, the parameters' keys sent in the order they were added.
    core::Future<RequestResult> requestInOrder(const QString &method, const core::JsonObject &params,
                                               std::chrono::milliseconds timeout = defaultRequestTimeout);

    SocketConnectionState connectionState() const { return _connectionState; }
    // Grows with every connect (and disconnect): states reported for one generation belong to one socket.
    int connectionGeneration() const { return _generation; }

    // The address the socket is created for: "ws"/"wss" become "http"/"https" without path; one
    // trailing "/" is removed.
    static QString normalizeAddress(const QString &address);
    // The handshake's authentication object, keys in order, empty values left out.
    static QByteArray authenticationJson(const QString &token, const QString &deviceId);

signals:
    // Every state change in order, also when the state is unchanged (the state stream).
    void connectionStateChanged(osvara::session::SocketConnectionState state);

private:
    struct HandlerKey {
        const QObject *owner = nullptr;
        QString name;
        bool operator==(const HandlerKey &) const = default;
    };
    // A started time-out; release stops it (also once the service is gone).
    struct Deadline {
        std::weak_ptr<SocketTimers> timers;
        SocketTimers::TimerId id = 0;
        void release() const;
    };
    struct Registration {
        HandlerKey key;
        EventHandler handler;
    };

    Deadline startDeadline(std::chrono::milliseconds timeout, std::function<void()> onTimeout);
    void setState(SocketConnectionState state);
    bool isCurrent(const socketio::SocketIoClient *socket, int generation) const;
    void forgetSocket();
    static void disposeSocket(socketio::SocketIoClient *socket);
    void attach(const QString &event, const HandlerKey &key);
    void watchOwner(const QObject *owner);
    void sendConnectAnnouncement();
    QString nextRequestId();
    core::Future<RequestResult> sendRequest(const QString &method, const QByteArray &paramsJson,
                                            std::chrono::milliseconds timeout);
    RequestResult readReply(const QString &method, const QString &requestId, const QJsonValue &reply) const;
    void reportFailure(const SocketRequestException &exception) const;

    socketio::SocketIoClient *_socket = nullptr;             // the current connection
    QHash<QString, QList<Registration>> _listeners;          // the listener registry
    QHash<QString, QList<QPair<HandlerKey, int>>> _attached; // wrappers installed on the current socket
    int _generation = 0;
    SocketConnectionState _connectionState = SocketConnectionState::disconnected;
    std::chrono::milliseconds _connectTimeout;
    std::shared_ptr<SocketTimers> _timers;
    SocketFailureReport _reportFailure;
    QSet<const QObject *> _watchedOwners;
    qint64 _lastRequestMicros = 0;
};

} // namespace osvara::session
