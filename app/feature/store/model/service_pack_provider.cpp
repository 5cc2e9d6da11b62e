#include "feature/store/model/service_pack_provider.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

ServicePackProvider ServicePackProvider::fromJson(const JsonObject &json)
{
    ServicePackProvider p;
    p._id = json::trimmed(json.value(u"id"_s));
    p._name = json::trimmed(json.value(u"name"_s));
    p._capabilities = json::trimmedTexts(json.value(u"capabilities"_s));
    p._logoUrl = json::trimmed(json.value(u"logoUrl"_s));
    p._status = json::trimmed(json.value(u"status"_s), u"active"_s);
    return p;
}

} // namespace osvara::store
