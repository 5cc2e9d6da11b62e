/*
 * Adapts the application's socket service to the small interface the setup uses, passing calls
 * straight through and reducing the service's connection states and connect results to booleans.
 */
#include "feature/onboarding/controller/onboarding_progress_socket.h"

#include "core/socketio/client_socket_service.h"

namespace osvara::onboarding {

void ClientSocketProgressSocket::onSocketEvent(const QString &event, const QObject *owner,
                                               const QString &name, Handler handler)
{
    _service.onSocketEvent(event, owner, name, std::move(handler));
}

void ClientSocketProgressSocket::offSocketEvent(const QString &event, const QObject *owner,
                                                const QString &name)
{
    _service.offSocketEvent(event, owner, name);
}

bool ClientSocketProgressSocket::isUpOrComingUp() const
{
    using session::SocketConnectionState;
    const SocketConnectionState s = _service.connectionState();
    // An attempt already under way counts as up, so a caller that tests this first does not start
    // a second connect beside it.
    return s == SocketConnectionState::connected || s == SocketConnectionState::connecting ||
           s == SocketConnectionState::reconnecting;
}

core::Future<bool> ClientSocketProgressSocket::connect(const QString &deviceId, const QString &token,
                                                       const QString &address)
{
    // Drops the error detail; a failed connect becomes a plain false.
    return _service.connect(deviceId, token, address)
        .then(nullptr, [](const session::ClientSocketService::ConnectResult &r) { return r.hasValue(); });
}

} // namespace osvara::onboarding
