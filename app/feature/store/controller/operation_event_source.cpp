/*
 * Passes subscriptions for the operation-updated event on to the realtime socket; both calls
 * quietly do nothing when the socket was null from the start or has been destroyed since, because
 * the guarded pointer then reads as null.
 */
#include "feature/store/controller/operation_event_source.h"

#include "core/socketio/client_socket_service.h"
#include "feature/store/model/store_keys.h"

namespace osvara::store {

SocketOperationEvents::SocketOperationEvents(session::ClientSocketService *socket) : _socket(socket) {}

void SocketOperationEvents::subscribe(const QObject *owner, const QString &name, Handler handler)
{
    if (_socket)
        _socket->onSocketEvent(keys::operationUpdatedEvent, owner, name, std::move(handler));
}

void SocketOperationEvents::unsubscribe(const QObject *owner, const QString &name)
{
    if (_socket)
        _socket->offSocketEvent(keys::operationUpdatedEvent, owner, name);
}

} // namespace osvara::store
