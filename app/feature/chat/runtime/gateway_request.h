#pragma once
// GatewayRequest: how the chat runtime sends a "gateway:req" request; in the app it goes through
// ClientSocketService::request, in tests through a scripted stand-in.
#include "core/async/future.h"
#include "core/socketio/client_socket_service.h"

#include <QJsonObject>
#include <functional>

namespace osvara::chat {

using GatewayRequest = std::function<core::Future<session::ClientSocketService::RequestResult>(
    const QString &method, const QJsonObject &params)>;

// Requests through the given socket service with its default time-out.
inline GatewayRequest gatewayRequestThrough(session::ClientSocketService *socket)
{
    return [socket](const QString &method, const QJsonObject &params) {
        return socket->request(method, params);
    };
}

} // namespace osvara::chat
