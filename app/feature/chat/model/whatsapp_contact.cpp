/*
 * Reads and writes a contact's two optional texts; reading stops at the first bad one, so an error
 * in the phone is reported before the name is looked at.
 */
#include "feature/chat/model/whatsapp_contact.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

core::ParseResult<WhatsappContact> WhatsappContact::fromJson(const core::JsonObject &json)
{
    const auto phone = core::json::strictText(json, u"phone"_s);
    if (!phone)
        return core::unexpected(phone.error());
    const auto name = core::json::strictText(json, u"name"_s);
    if (!name)
        return core::unexpected(name.error());
    return WhatsappContact{*phone, *name};
}

core::JsonObject WhatsappContact::toJson() const
{
    core::JsonObject out;
    // A missing value is written as null rather than left out, so the object has both keys.
    out.insert(u"phone"_s, phone ? core::JsonValue(*phone) : core::JsonValue(nullptr));
    out.insert(u"name"_s, name ? core::JsonValue(*name) : core::JsonValue(nullptr));
    return out;
}

} // namespace osvara::chat
