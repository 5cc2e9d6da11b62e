/*
 * Connects the notifications' socket interface to the application's ClientSocketService, which is
 * held by reference and must outlive this object. Events and state changes are tied to an owner,
 * while requests are sent and their results dropped.
 */
#include "feature/notifications/notification_socket.h"

#include "core/socketio/client_socket_service.h"

using namespace Qt::StringLiterals;

namespace osvara::notifications {

bool ClientSocketNotificationSocket::isConnected() const
{
    return _socket.connectionState() == session::SocketConnectionState::connected;
}

void ClientSocketNotificationSocket::onEvent(const QString &event, QObject *owner, EventHandler handler)
{
    _socket.onSocketEvent(event, owner, u"notifications"_s, std::move(handler));
}

// Reacts to state changes only, so a connection that is already up does not run the handler;
// callers can ask isConnected() for that case.
void ClientSocketNotificationSocket::onConnected(QObject *owner, std::function<void()> handler)
{
    QObject::connect(&_socket, &session::ClientSocketService::connectionStateChanged, owner,
                     [handler = std::move(handler)](session::SocketConnectionState state) {
                         if (state == session::SocketConnectionState::connected)
                             handler();
                     });
}

void ClientSocketNotificationSocket::send(const QString &method, const core::JsonObject &params,
                                          int timeoutMs)
{
    (void)_socket.requestInOrder(method, params, std::chrono::milliseconds(timeoutMs));
}

} // namespace osvara::notifications
