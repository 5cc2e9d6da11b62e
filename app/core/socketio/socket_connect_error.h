#pragma once
// Why a connect of the gateway client did not end in a connection.
#include <QJsonValue>
#include <QString>

namespace osvara::session {

struct SocketConnectError {
    enum class Kind {
        disconnected, // the socket closed first; message is the reason
        connectError, // the server refused the connection; data is what it sent
        socketError,  // a transport error
        timeout,      // nothing within the connect time-out
    };
    Kind kind = Kind::connectError;
    QString message;
    QJsonValue data; // the server's CONNECT_ERROR payload, when it sent one

    bool operator==(const SocketConnectError &) const = default;
};

} // namespace osvara::session
