/*
 * Fills four word lists from JSON, each from its own key and through the same trimming helper, so
 * the lists stay independent of one another.
 */
#include "feature/store/model/service_pack_discovery.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

ServicePackDiscovery ServicePackDiscovery::fromJson(const JsonObject &json)
{
    ServicePackDiscovery d;
    d._keywords = json::trimmedTexts(json.value(u"keywords"_s));
    d._intents = json::trimmedTexts(json.value(u"intents"_s));
    d._synonyms = json::trimmedTexts(json.value(u"synonyms"_s));
    d._examples = json::trimmedTexts(json.value(u"examples"_s));
    return d;
}

} // namespace osvara::store
