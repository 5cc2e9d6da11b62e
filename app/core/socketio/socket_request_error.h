#pragma once
// Why a gateway request gave no reply: a typed request failure (reported), or a state error of the
// connection (not reported: not connected, or the connection ended before the reply).
#include "core/socketio/socket_request_exception.h"

#include <optional>

namespace osvara::session {

struct SocketRequestError {
    std::optional<SocketRequestException> exception; // absent for a state error
    QString message;

    bool isStateError() const { return !exception.has_value(); }
    bool operator==(const SocketRequestError &) const = default;
};

} // namespace osvara::session
