#include "feature/store/model/storefront_section.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

StorefrontSection StorefrontSection::fromJson(const JsonObject &json)
{
    StorefrontSection s;
    s._id = json::trimmed(json.value(u"id"_s));
    s._title = json::trimmed(json.value(u"title"_s));
    s._layout = json::trimmed(json.value(u"layout"_s), u"compact"_s);
    s._packIds = json::trimmedTexts(json.value(u"packIds"_s));
    const JsonValue skills = json.value(u"skillIds"_s);
    if (skills.isArray()) {
        // Elements without a text form (null, lists, objects) read as empty texts.
        for (const JsonValue element : skills.toArray())
            s._skillIds.append(json::text(element));
    }
    return s;
}

} // namespace osvara::store
