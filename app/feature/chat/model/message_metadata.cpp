/*
 * Converts the metadata object of a chat row to a typed MessageMetadata and back, failing on a
 * badly typed timestamp, WhatsApp id or contact but reading the remaining entries leniently.
 */
#include "feature/chat/model/message_metadata.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
// Writes an explicit null for a missing value, which keeps the key present in the output.
core::JsonValue metadataFieldOrNull(const std::optional<QString> &v)
{
    return v ? core::JsonValue(*v) : core::JsonValue(nullptr);
}
} // namespace

core::ParseResult<MessageMetadata> MessageMetadata::fromJson(const core::JsonObject &json)
{
    MessageMetadata m;
    const auto timestamp = core::json::strictText(json, u"timestamp"_s);
    // The first error ends the read, so a caller gets either a complete object or the error.
    if (!timestamp)
        return core::unexpected(timestamp.error());
    const auto whatsappMessageId = core::json::strictText(json, u"whatsappMessageId"_s);
    if (!whatsappMessageId)
        return core::unexpected(whatsappMessageId.error());
    m.timestamp = *timestamp;
    m.whatsappMessageId = *whatsappMessageId;
    const core::JsonValue contact = json.value(u"whatsappContact"_s);
    // An absent contact is fine and leaves the field empty; one that is present must be an object
    // that WhatsappContact accepts.
    if (!core::json::isAbsent(contact)) {
        if (!contact.isMap())
            return core::formatError(u"\"whatsappContact\" is not an object"_s);
        const auto parsed = WhatsappContact::fromJson(contact.toMap());
        if (!parsed)
            return core::unexpected(parsed.error());
        m.whatsappContact = *parsed;
    }
    // The three scheduling fields take the text form of whatever is there, so no kind of value
    // makes them fail.
    m.scheduledTaskId = core::json::textForm(json.value(u"scheduledTaskId"_s));
    m.scheduledRunId = core::json::textForm(json.value(u"scheduledRunId"_s));
    m.scheduledBlockerKind = core::json::textForm(json.value(u"scheduledBlockerKind"_s));
    // Interactive entries that are not objects are skipped without an error. The request is
    // parsed, while the response is kept as the raw map.
    if (const core::JsonValue request = json.value(u"interactiveRequest"_s); request.isMap())
        m.interactiveRequest = InteractiveRequestData::fromJson(request.toMap());
    if (const core::JsonValue response = json.value(u"interactiveResponse"_s); response.isMap())
        m.interactiveResponse = response.toMap();
    return m;
}

core::JsonObject MessageMetadata::toJson() const
{
    core::JsonObject out;
    out.insert(u"timestamp"_s, metadataFieldOrNull(timestamp));
    out.insert(u"whatsappMessageId"_s, metadataFieldOrNull(whatsappMessageId));
    out.insert(u"whatsappContact"_s,
               whatsappContact ? core::JsonValue(whatsappContact->toJson()) : core::JsonValue(nullptr));
    out.insert(u"scheduledTaskId"_s, metadataFieldOrNull(scheduledTaskId));
    out.insert(u"scheduledRunId"_s, metadataFieldOrNull(scheduledRunId));
    out.insert(u"scheduledBlockerKind"_s, metadataFieldOrNull(scheduledBlockerKind));
    // Unlike the keys above, these two are left out when unset, so a reader can test for the key
    // itself.
    if (interactiveRequest)
        out.insert(u"interactiveRequest"_s, interactiveRequest->toJson());
    if (interactiveResponse)
        out.insert(u"interactiveResponse"_s, *interactiveResponse);
    return out;
}

} // namespace osvara::chat
