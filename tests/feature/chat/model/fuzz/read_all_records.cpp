/*
 * Drives one piece of JSON text through the chat readers and, where a record can be written, back
 * out to text that must parse again. The text is parsed once, and the top-level object, or the
 * objects directly inside a top-level object or array, are then offered to the readers whatever
 * kind of record they look like. A reader that refuses its input is a normal outcome. The result
 * turns false only when written output does not parse, and a failure does not stop the remaining
 * calls.
 */
#include "read_all_records.h"

#include "core/json/json_text.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/chat_multipart_inspection_dto.h"
#include "feature/chat/model/chat_multipart_upload_dto.h"
#include "feature/chat/model/chat_presigned_upload_dto.h"
#include "feature/chat/model/chat_route_args.h"
#include "feature/chat/model/chat_upload_constraints_dto.h"
#include "feature/chat/model/conversation_folder.h"
#include "feature/chat/model/conversations_response.h"
#include "feature/chat/model/interactive_request_data.h"
#include "feature/chat/model/message_content.h"
#include "feature/chat/model/message_metadata.h"
#include "feature/chat/model/message_record_reader.h"
#include "feature/chat/model/messages_response.h"
#include "feature/chat/model/preview_text.h"
#include "feature/chat/model/scheduled_reply_context.h"
#include "feature/chat/model/selected_mini_app.h"
#include "feature/chat/model/timeline_event_payload.h"

namespace osvara::chat::fuzz {

namespace {

// Checks only that the output is valid JSON text, not that it equals what was written; comparing
// records is left to the corpus test.
bool reparses(const osvara::core::JsonObject &written)
{
    return osvara::core::JsonText::parse(osvara::core::JsonText::serialize(written)).hasValue();
}

bool readObject(const osvara::core::JsonObject &o)
{
    // Collected with &= and not &&, because && would skip the later readers after the first
    // failure.
    bool ok = true;
    // Both modes run on the same object, since an input refused by one may be accepted by the
    // other and reach the writer.
    for (const RecordStrictness strictness : {RecordStrictness::strict, RecordStrictness::lenient}) {
        if (auto m = MessageRecordReader::read(o, strictness)) {
            ok &= reparses(m->toJson());
            // Writes a changed copy too, so copyWith and the streaming state are exercised along
            // with the plain record.
            ok &= reparses(m->copyWith({.isStreaming = true}).toJson());
        }
    }
    // The unwrapped record is read only to show that reading survives it; its result is dropped
    // and nothing is written.
    if (auto flat = MessageRecordReader::unwrapRealtimeEnvelope(osvara::core::JsonValue(o)))
        (void)MessageRecordReader::read(*flat, RecordStrictness::lenient);
    if (auto r = MessagesResponse::fromJson(o))
        ok &= reparses(r->toJson());
    if (auto c = Conversation::fromJson(o))
        ok &= reparses(c->toJson());
    if (auto r = ConversationsResponse::fromJson(o))
        ok &= reparses(r->toJson());
    (void)ConversationFolder::fromJson(o);
    if (auto m = MessageMetadata::fromJson(o))
        ok &= reparses(m->toJson());
    // Takes the "content" value together with the whole object around it, and runs whether or not
    // that key is present.
    if (auto c = MessageContent::fromAny(o.value(QStringLiteral("content")), o))
        ok &= reparses(c->toJson());
    // These three readers return a record directly, with no failure result to test, so their
    // output is written for any object.
    ok &= reparses(InteractiveRequestData::fromJson(o).toJson());
    ok &= reparses(ChatAttachmentPayloadDto::fromJson(o).toJson());
    ok &= reparses(SelectedMiniApp::fromJson(o).toJson());
    (void)ChatUploadConstraintsDto::fromJson(o);
    (void)ChatPresignedUploadDto::fromJson(o);
    (void)ChatMultipartUploadDto::fromJson(o);
    (void)ChatMultipartInspectionDto::fromJson(o);
    (void)TimelineEventPayload::fromDynamic(o);
    (void)ChatRouteArgs::fromObject(osvara::core::JsonValue(o));
    if (auto c = ScheduledReplyContext::fromObject(osvara::core::JsonValue(o)))
        ok &= reparses(c->messageMetadata());
    (void)extractPreviewText(o);
    return ok;
}

} // namespace

bool readAllRecords(const QByteArray &text)
{
    const auto parsed = osvara::core::JsonText::parse(text);
    // Text that is not JSON is an accepted outcome, so it returns true at once and no reader runs.
    if (!parsed)
        return true;
    const osvara::core::JsonValue &value = parsed.value();
    bool ok = true;
    if (value.isMap()) {
        ok &= readObject(value.toMap());
        // Nested objects are records too (history pages, uploads inside envelopes).
        const osvara::core::JsonObject o = value.toMap();
        // Goes one level down only: {"data":{"a":{}}} reads the outer object and "data", but not
        // "a" by itself. The iterators need the named copy, because begin and end must come from
        // one map that outlives the loop.
        for (auto it = o.cbegin(); it != o.cend(); ++it)
            if (it.value().isMap())
                ok &= readObject(it.value().toMap());
    } else if (value.isArray()) {
        // Only elements that are objects are read as records; [{"_id":1},2] calls readObject once.
        // The other elements still reach the text and preview extraction below.
        for (const osvara::core::JsonValue e : value.toArray()) {
            if (e.isMap())
                ok &= readObject(e.toMap());
        }
        (void)MessageContent::extractTextFromBlocks(value.toArray());
    }
    (void)extractPreviewText(value);
    // Writes back the whole input as well, which also covers top-level strings, numbers and null,
    // for which no record is written.
    ok &= osvara::core::JsonText::parse(osvara::core::JsonText::serialize(value)).hasValue();
    return ok;
}

} // namespace osvara::chat::fuzz
