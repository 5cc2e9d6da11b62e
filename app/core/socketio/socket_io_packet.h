#pragma once
// Socket.IO 5 packets, the payload of an Engine.IO message:
// "<type>[<attachments>-][<namespace>,][<ack id>][<JSON payload>]", the namespace omitted for "/".
#include "core/async/expected.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace osvara::socketio {

enum class SocketIoPacketType {
    connect = 0,
    disconnect = 1,
    event = 2,
    ack = 3,
    connectError = 4,
    binaryEvent = 5,
    binaryAck = 6,
};

struct SocketIoPacket {
    SocketIoPacketType type = SocketIoPacketType::connect;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    int attachments = 0;                                 // binary frames that follow (binary types only)
    QJsonValue data = QJsonValue(QJsonValue::Undefined); // undefined when there is no payload
    bool operator==(const SocketIoPacket &) const = default;
};

// Decodes a packet and checks the payload's shape for its type (CONNECT: an object or nothing,
// DISCONNECT: nothing, EVENT: a list that starts with a non-reserved name, ACK: a list with an id,
// CONNECT_ERROR: an object or a text); fails with the reason otherwise.
core::Expected<SocketIoPacket, QString> decodeSocketIoPacket(const QByteArray &text);

// Encodes a packet whose payload is given as JSON text (empty for none).
QByteArray encodeSocketIoPacket(SocketIoPacketType type, const QString &nsp, std::optional<qint64> id,
                                const QByteArray &payloadJson, int attachments = 0);

} // namespace osvara::socketio
