#pragma once
// Whether a failed gateway connect was the gateway refusing the access token (a CONNECT_ERROR that
// names an expired or invalid token, or 401 on the WebSocket upgrade), as opposed to the gateway
// being unreachable or unavailable (refused connection, time-out, 5xx), where the same token is
// tried again.
#include "core/socketio/socket_connect_error.h"

namespace osvara::chat {

bool isGatewayTokenRefusal(const session::SocketConnectError &error);

} // namespace osvara::chat
