/*
 * Gives each connection state a fixed text, spelled out case by case so that the result does not
 * depend on the enum's numbers.
 */
#include "core/socketio/socket_connection_state.h"

using namespace Qt::StringLiterals;

namespace osvara::session {

QString toString(SocketConnectionState state)
{
    switch (state) {
    case SocketConnectionState::connecting:
        return u"SocketConnectionState.connecting"_s;
    case SocketConnectionState::connected:
        return u"SocketConnectionState.connected"_s;
    case SocketConnectionState::reconnecting:
        return u"SocketConnectionState.reconnecting"_s;
    case SocketConnectionState::disconnected:
        return u"SocketConnectionState.disconnected"_s;
    case SocketConnectionState::error:
        return u"SocketConnectionState.error"_s;
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return {};
}

} // namespace osvara::session
