/*
 * Reads one showcase entry and judges it; fromJson keeps a bad entry as it is, so the caller must
 * ask isValid, as ServicePackPresentation does.
 */
#include "feature/store/model/service_showcase_item.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

ServiceShowcaseItem ServiceShowcaseItem::fromJson(const JsonObject &json)
{
    ServiceShowcaseItem i;
    i._prompt = json::trimmed(json.value(u"prompt"_s));
    i._mediaUrl = json::trimmed(json.value(u"mediaUrl"_s));
    i._mediaType = json::trimmed(json.value(u"mediaType"_s));
    return i;
}

bool ServiceShowcaseItem::isValid() const
{
    return !_prompt.isEmpty() && _mediaUrl.startsWith(u"https://"_s) &&
           (_mediaType == u"image"_s || _mediaType == u"video"_s);
}

} // namespace osvara::store
