#pragma once
// Engine.IO 4 packets over WebSocket: one packet per text frame, "<type digit><data>".
#include "core/async/expected.h"

#include <QByteArray>
#include <QString>

namespace osvara::socketio {

enum class EngineIoPacketType { open = 0, close = 1, ping = 2, pong = 3, message = 4, upgrade = 5, noop = 6 };

struct EngineIoPacket {
    EngineIoPacketType type = EngineIoPacketType::noop;
    QByteArray data;
    bool operator==(const EngineIoPacket &) const = default;
};

// The largest maxPayload an open packet may announce; a larger one is held to this.
inline constexpr qint64 kMaxPayloadCeiling = 16 * 1024 * 1024;

// What the server's open packet announces.
struct EngineIoHandshake {
    QString sid;
    int pingInterval = 25000;    // ms
    int pingTimeout = 20000;     // ms
    qint64 maxPayload = 1000000; // bytes
    bool operator==(const EngineIoHandshake &) const = default;
};

// Decodes one text frame; fails with the reason for an empty frame or an unknown type.
core::Expected<EngineIoPacket, QString> decodeEngineIoFrame(const QByteArray &frame);

QByteArray encodeEngineIoPacket(EngineIoPacketType type, const QByteArray &data = {});

// Reads the open packet's JSON; fails unless it holds a sid and positive ping interval and time-out.
// maxPayload is held to kMaxPayloadCeiling.
core::Expected<EngineIoHandshake, QString> decodeEngineIoHandshake(const QByteArray &data);
// How long the link may stay silent before it counts as dead: interval and time-out, each held to
// at least a second, so that a tiny figure cannot make the watchdog fire at once, forever.
int heartbeatDeadlineMs(const EngineIoHandshake &handshake);

} // namespace osvara::socketio
