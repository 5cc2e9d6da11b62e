/*
 * Copies the storefront's three texts from JSON, trimmed; the accent stays a raw text, which
 * StoreItem::accent and accentColor parse later.
 */
#include "feature/store/model/service_pack_storefront_presentation.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

ServicePackStorefrontPresentation ServicePackStorefrontPresentation::fromJson(const JsonObject &json)
{
    ServicePackStorefrontPresentation s;
    s._tagline = json::trimmed(json.value(u"tagline"_s));
    s._coverImageUrl = json::trimmed(json.value(u"coverImageUrl"_s));
    s._accentHex = json::trimmed(json.value(u"accentHex"_s));
    return s;
}

} // namespace osvara::store
