#pragma once
// The realtime connection's state as the gateway client reports it.
#include <QMetaType>
#include <QString>

namespace osvara::session {

enum class SocketConnectionState { connecting, connected, reconnecting, disconnected, error };

// "SocketConnectionState." followed by the name.
QString toString(SocketConnectionState state);

} // namespace osvara::session

Q_DECLARE_METATYPE(osvara::session::SocketConnectionState)
