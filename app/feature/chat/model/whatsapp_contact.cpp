#include "feature/chat/model/whatsapp_contact.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ParseResult<WhatsappContact> WhatsappContact::fromJson(const JsonObject &json)
{
    const auto phone = json::strictText(json, u"phone"_s);
    if (!phone)
        return core::unexpected(phone.error());
    const auto name = json::strictText(json, u"name"_s);
    if (!name)
        return core::unexpected(name.error());
    return WhatsappContact{*phone, *name};
}

JsonObject WhatsappContact::toJson() const
{
    JsonObject out;
    out.insert(u"phone"_s, phone ? JsonValue(*phone) : JsonValue(nullptr));
    out.insert(u"name"_s, name ? JsonValue(*name) : JsonValue(nullptr));
    return out;
}

} // namespace osvara::chat
