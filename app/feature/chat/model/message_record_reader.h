#pragma once
// MessageRecordReader: the one reader of a message record, whether a stored history row, a
// timeline event row or a row pushed over the realtime connection. It gives a row the fields the
// backend leaves implicit (id, conversation, sender, type, trigger, content, tool name and call
// id, row kind, durability) by one set of rules; the strictness decides what a field of the
// wrong kind does. Stateless; an id-less row takes a unique time id from the clock.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_message.h"

#include <optional>

namespace osvara::chat {

enum class RecordStrictness {
    // A stored record (a history page, an activity snapshot): a field of the wrong kind fails the
    // record; "createdAt" and "updatedAt" are ISO 8601 texts; a "streamStartedAt" beyond the date
    // range fails; the row's "metadata" is merged into its content's metadata, and the content's
    // own attachments are listed before the row's.
    strict,
    // A row pushed over the realtime connection: a field of the wrong kind reads as absent (only
    // unreadable "content" or "metadata" objects fail); dates may also be milliseconds since the
    // epoch, "createdAt" falls back to "timestamp", and "conversation" may be a bare id; the row's
    // "metadata" stays out of its content's, the row's attachments are listed before the
    // content's, and "streamInsertionOrder" is left to the runtime.
    lenient,
};

class MessageRecordReader {
public:
    // The row. A tool event row gets "tool-" + conversation (or "noconversation") + "-" + call id
    // as its id, so its start, progress and end collapse into one row; a row without id gets a
    // process-unique time id; a missing or unreadable time stays absent.
    static core::ParseResult<ChatMessage> read(const core::JsonObject &row, RecordStrictness strictness);

    // The flat message map of a realtime event's data (a map, or a list whose first item is the
    // map): the inner "payload" map completed with the envelope's routing fields it lacks, or the
    // map itself. Nothing when the data holds no map.
    static std::optional<core::JsonObject> unwrapRealtimeEnvelope(const core::JsonValue &data);
};

} // namespace osvara::chat
