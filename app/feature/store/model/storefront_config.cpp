#include "feature/store/model/storefront_config.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

StorefrontConfig StorefrontConfig::fromJson(const JsonObject &json)
{
    StorefrontConfig c;
    c._heroPackId = json::trimmed(json.value(u"heroPackId"_s));
    c._heroSkillId = json::trimmed(json.value(u"heroSkillId"_s));
    for (const JsonObject &element : json::objects(json.value(u"sections"_s))) {
        StorefrontSection section = StorefrontSection::fromJson(element);
        if (!section.id().isEmpty())
            c._sections.append(std::move(section));
    }
    return c;
}

} // namespace osvara::store
