#include "feature/chat/model/message_metadata.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
JsonValue orNull(const std::optional<QString> &v)
{
    return v ? JsonValue(*v) : JsonValue(nullptr);
}
} // namespace

ParseResult<MessageMetadata> MessageMetadata::fromJson(const JsonObject &json)
{
    MessageMetadata m;
    const auto timestamp = json::strictText(json, u"timestamp"_s);
    if (!timestamp)
        return core::unexpected(timestamp.error());
    const auto whatsappMessageId = json::strictText(json, u"whatsappMessageId"_s);
    if (!whatsappMessageId)
        return core::unexpected(whatsappMessageId.error());
    m.timestamp = *timestamp;
    m.whatsappMessageId = *whatsappMessageId;
    const JsonValue contact = json.value(u"whatsappContact"_s);
    if (!json::isAbsent(contact)) {
        if (!contact.isMap())
            return formatError(u"\"whatsappContact\" is not an object"_s);
        const auto parsed = WhatsappContact::fromJson(contact.toMap());
        if (!parsed)
            return core::unexpected(parsed.error());
        m.whatsappContact = *parsed;
    }
    m.scheduledTaskId = json::textForm(json.value(u"scheduledTaskId"_s));
    m.scheduledRunId = json::textForm(json.value(u"scheduledRunId"_s));
    m.scheduledBlockerKind = json::textForm(json.value(u"scheduledBlockerKind"_s));
    if (const JsonValue request = json.value(u"interactiveRequest"_s); request.isMap())
        m.interactiveRequest = InteractiveRequestData::fromJson(request.toMap());
    if (const JsonValue response = json.value(u"interactiveResponse"_s); response.isMap())
        m.interactiveResponse = response.toMap();
    return m;
}

JsonObject MessageMetadata::toJson() const
{
    JsonObject out;
    out.insert(u"timestamp"_s, orNull(timestamp));
    out.insert(u"whatsappMessageId"_s, orNull(whatsappMessageId));
    out.insert(u"whatsappContact"_s,
               whatsappContact ? JsonValue(whatsappContact->toJson()) : JsonValue(nullptr));
    out.insert(u"scheduledTaskId"_s, orNull(scheduledTaskId));
    out.insert(u"scheduledRunId"_s, orNull(scheduledRunId));
    out.insert(u"scheduledBlockerKind"_s, orNull(scheduledBlockerKind));
    if (interactiveRequest)
        out.insert(u"interactiveRequest"_s, interactiveRequest->toJson());
    if (interactiveResponse)
        out.insert(u"interactiveResponse"_s, *interactiveResponse);
    return out;
}

} // namespace osvara::chat
