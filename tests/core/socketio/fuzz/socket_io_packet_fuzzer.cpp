// libFuzzer: the frame decoders on arbitrary input. They must never crash, and whatever decodes must
// encode back to a frame that decodes to the same packet.
#include "core/json/json_text.h"
#include "core/socketio/engine_io_packet.h"
#include "core/socketio/socket_io_packet.h"

#include <cstdlib>

using namespace osvara::socketio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto engine = decodeEngineIoFrame(frame);
    if (engine) {
        if (encodeEngineIoPacket(engine->type, engine->data) != frame)
            std::abort();
        if (engine->type == EngineIoPacketType::open)
            (void)decodeEngineIoHandshake(engine->data);
    }

    const auto packet = decodeSocketIoPacket(frame);
    if (packet) {
        const QByteArray again = encodeSocketIoPacket(
            packet->type, packet->nsp, packet->id, osvara::core::jsonText(packet->data), packet->attachments);
        const auto decoded = decodeSocketIoPacket(again);
        if (!decoded || !(*decoded == *packet))
            std::abort();
    }
    return 0;
}
