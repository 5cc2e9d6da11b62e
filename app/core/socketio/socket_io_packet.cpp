/*
 * Reads and writes the text form of Socket.IO packets: type digit, attachment count, namespace,
 * ack id and JSON payload, in that order. The decoder moves one index from left to right and
 * recognises each optional part by its first character. It then checks the payload against the
 * type, so the client's handlers can rely on its shape. The encoder writes the same order but
 * checks nothing.
 */
#include "core/socketio/socket_io_packet.h"

#include "core/json/json_text.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace osvara::socketio {
namespace {

constexpr int maxAttachments = 1000;
constexpr int maxIdDigits = 15; // stays an exact integer on the JavaScript side

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Socket.IO keeps these names for its own life-cycle events, so a packet that uses one as an event
// name is refused.
bool isReservedEventName(const QString &name)
{
    static const QStringList reserved{u"connect"_s,       u"connect_error"_s, u"disconnect"_s,
                                      u"disconnecting"_s, u"newListener"_s,   u"removeListener"_s};
    return reserved.contains(name);
}

// Returns an empty string when the payload suits the packet type, otherwise the reason it does
// not.
QString checkPayload(const SocketIoPacket &packet)
{
    const QJsonValue &data = packet.data;
    switch (packet.type) {
    case SocketIoPacketType::connect:
        // Undefined means that no payload came. A JSON null is a payload and is refused here.
        return data.isUndefined() || data.isObject() ? QString() : u"CONNECT payload is not an object"_s;
    case SocketIoPacketType::disconnect:
        return data.isUndefined() ? QString() : u"DISCONNECT carries a payload"_s;
    case SocketIoPacketType::connectError:
        return data.isObject() || data.isString() ? QString() : u"CONNECT_ERROR payload is not an object"_s;
    case SocketIoPacketType::event:
    case SocketIoPacketType::binaryEvent: {
        if (!data.isArray() || data.toArray().isEmpty())
            return u"EVENT payload is not a non-empty list"_s;
        const QJsonValue name = data.toArray().first();
        if (!name.isString() || isReservedEventName(name.toString()))
            return u"EVENT has no valid event name"_s;
        return {};
    }
    case SocketIoPacketType::ack:
    case SocketIoPacketType::binaryAck:
        if (!packet.id)
            return u"ACK without an id"_s;
        return data.isArray() ? QString() : u"ACK payload is not a list"_s;
    }
    return u"unknown packet type"_s;
}

} // namespace

core::Expected<SocketIoPacket, QString> decodeSocketIoPacket(const QByteArray &text)
{
    if (text.isEmpty())
        return core::unexpected(u"empty packet"_s);
    SocketIoPacket packet;
    const char type = text.at(0);
    if (type < '0' || type > '6')
        return core::unexpected(u"unknown Socket.IO packet type"_s);
    packet.type = static_cast<SocketIoPacketType>(type - '0');
    qsizetype i = 1;
    const qsizetype size = text.size();

    if (packet.type == SocketIoPacketType::binaryEvent || packet.type == SocketIoPacketType::binaryAck) {
        const qsizetype start = i;
        while (i < size && isDigit(text.at(i)))
            ++i;
        // At least one digit and a '-' are required. Four digits are enough for the maximum of
        // 1000 and keep toInt() far from overflow. In "52-[...]" the type is 5 and the count 2.
        if (i == start || i >= size || text.at(i) != '-' || i - start > 4)
            return core::unexpected(u"binary packet without a valid attachment count"_s);
        packet.attachments = text.mid(start, i - start).toInt();
        if (packet.attachments > maxAttachments)
            return core::unexpected(u"binary packet with too many attachments"_s);
        ++i; // '-'
    }

    if (i < size && text.at(i) == '/') {
        const qsizetype start = i;
        while (i < size && text.at(i) != ',')
            ++i;
        // "/chat,7[...]" gives "/chat" and leaves the index at 7. Without a comma the rest of the
        // text is the namespace, as in "0/chat". When no '/' comes first, the packet keeps its
        // initial namespace.
        packet.nsp = QString::fromUtf8(text.mid(start, i - start));
        if (i < size)
            ++i; // ','
    }

    // Digits here are read as the id, never as a payload; no packet type accepts a bare number as
    // payload anyway.
    if (i < size && isDigit(text.at(i))) {
        const qsizetype start = i;
        while (i < size && isDigit(text.at(i)))
            ++i;
        // Fifteen digits reach at most 999999999999999, which fits a qint64, so the conversion
        // below cannot overflow.
        if (i - start > maxIdDigits)
            return core::unexpected(u"ack id too long"_s);
        packet.id = text.mid(start, i - start).toLongLong();
    }

    // All that is left must be one JSON value; trailing text makes the parse fail.
    if (i < size) {
        const std::optional<QJsonValue> data = core::parseJsonValue(text.mid(i));
        if (!data)
            return core::unexpected(u"payload is not valid JSON"_s);
        packet.data = *data;
    }

    const QString shapeError = checkPayload(packet);
    if (!shapeError.isEmpty())
        return core::unexpected(shapeError);
    return packet;
}

QByteArray encodeSocketIoPacket(SocketIoPacketType type, const QString &nsp, std::optional<qint64> id,
                                const QByteArray &payloadJson, int attachments)
{
    QByteArray out;
    out.reserve(payloadJson.size() + 24);
    out += char('0' + static_cast<int>(type));
    // Written for the binary types even when the count is 0, because the decoder refuses them
    // without it.
    if (type == SocketIoPacketType::binaryEvent || type == SocketIoPacketType::binaryAck)
        out += QByteArray::number(attachments) + '-';
    // The default namespace is left out: an event goes as 2["a"] there and as 2/chat,["a"] in
    // "/chat".
    if (!nsp.isEmpty() && nsp != u"/"_s)
        out += nsp.toUtf8() + ',';
    if (id)
        out += QByteArray::number(*id);
    // Appended as it stands. After an id it must not start with a digit, or the reader would take
    // that digit as part of the id.
    out += payloadJson;
    return out;
}

} // namespace osvara::socketio
