/*
 * Translates between raw Engine.IO text frames and typed packets, and turns the open packet's JSON
 * into figures the client can use. Decoders return the reason for a failure instead of throwing,
 * so the caller chooses between dropping a frame and ending the link. The handshake they produce
 * then feeds heartbeatDeadlineMs().
 */
#include "core/socketio/engine_io_packet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::socketio {

core::Expected<EngineIoPacket, QString> decodeEngineIoFrame(const QByteArray &frame)
{
    if (frame.isEmpty())
        return core::unexpected(u"empty frame"_s);
    const char type = frame.at(0);
    if (type < '0' || type > '6')
        return core::unexpected(u"unknown Engine.IO packet type"_s);
    // The check above keeps the digit within the enum. A frame of one character gives empty data:
    // "2" is a ping with nothing after it.
    return EngineIoPacket{static_cast<EngineIoPacketType>(type - '0'), frame.mid(1)};
}

QByteArray encodeEngineIoPacket(EngineIoPacketType type, const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + 1);
    out += char('0' + static_cast<int>(type));
    out += data;
    return out;
}

core::Expected<EngineIoHandshake, QString> decodeEngineIoHandshake(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return core::unexpected(u"open packet is not a JSON object"_s);
    const QJsonObject object = document.object();
    EngineIoHandshake handshake;
    handshake.sid = object.value(u"sid"_s).toString();
    if (handshake.sid.isEmpty())
        return core::unexpected(u"open packet has no sid"_s);
    const QJsonValue interval = object.value(u"pingInterval"_s);
    const QJsonValue timeout = object.value(u"pingTimeout"_s);
    if (!interval.isDouble() || !timeout.isDouble() || interval.toDouble() <= 0 || timeout.toDouble() <= 0 ||
        interval.toDouble() > 86400000 || timeout.toDouble() > 86400000)
        return core::unexpected(u"open packet has no valid ping interval and time-out"_s);
    // Rounded, never down to 0: a fraction of a millisecond is still a figure the server gave.
    handshake.pingInterval = std::max(1, int(std::round(interval.toDouble())));
    handshake.pingTimeout = std::max(1, int(std::round(timeout.toDouble())));
    const QJsonValue maxPayload = object.value(u"maxPayload"_s);
    // Compared as a double before the cast, since casting a double beyond the integer's range is
    // undefined. A missing, non-numeric or non-positive value leaves the default of 1000000.
    if (maxPayload.isDouble() && maxPayload.toDouble() > 0)
        handshake.maxPayload = maxPayload.toDouble() >= double(kMaxPayloadCeiling)
                                   ? kMaxPayloadCeiling
                                   : static_cast<qint64>(maxPayload.toDouble());
    return handshake;
}

int heartbeatDeadlineMs(const EngineIoHandshake &handshake)
{
    constexpr int minimumMs = 1000;
    // 25000 and 20000 give 45000 ms; 1 and 1 give 2000 ms.
    return std::max(handshake.pingInterval, minimumMs) + std::max(handshake.pingTimeout, minimumMs);
}

} // namespace osvara::socketio
