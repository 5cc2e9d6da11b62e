/*
 * Reads one category from JSON: an empty key means there is no category at all, while an empty
 * label falls back to "General".
 */
#include "feature/store/model/service_catalog_category.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

std::optional<ServiceCatalogCategory> ServiceCatalogCategory::fromJson(const JsonObject &json)
{
    ServiceCatalogCategory c;
    c._key = json::trimmed(json.value(u"key"_s)).toLower();
    if (c._key.isEmpty())
        return std::nullopt;
    c._label = json::trimmed(json.value(u"label"_s));
    if (c._label.isEmpty())
        c._label = u"General"_s;
    return c;
}

} // namespace osvara::store
