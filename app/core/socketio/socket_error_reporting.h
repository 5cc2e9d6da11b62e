#pragma once
// Hands a failed gateway request to the error reporter when the service locator holds one.
#include "core/socketio/socket_request_exception.h"

namespace osvara::session {

void reportSocketRequestException(const SocketRequestException &exception);

} // namespace osvara::session
