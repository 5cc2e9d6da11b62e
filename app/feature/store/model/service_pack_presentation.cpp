/*
 * Turns presentation JSON into plain texts and bounded lists; the showcase and storefront objects
 * go to their own types' fromJson.
 */
#include "feature/store/model/service_pack_presentation.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

ServicePackPresentation ServicePackPresentation::fromJson(const JsonObject &json)
{
    ServicePackPresentation p;
    p._details = json::trimmed(json.value(u"details"_s));
    p._featuredPrompt = json::trimmed(json.value(u"featuredPrompt"_s));
    const JsonValue prompts = json.value(u"examplePrompts"_s);
    if (prompts.isArray()) {
        for (const JsonValue element : prompts.toArray()) {
            // Skipped elements use up no place: a number, a blank text and six prompts give the
            // first five prompts.
            if (!element.isString())
                continue;
            const QString prompt = element.toString().trimmed();
            if (prompt.isEmpty())
                continue;
            p._examplePrompts.append(prompt);
            // Testing after the append is enough, since the list starts empty and grows by one.
            if (p._examplePrompts.size() == maxExamplePrompts)
                break;
        }
    }
    for (const JsonObject &element : json::objects(json.value(u"showcase"_s))) {
        ServiceShowcaseItem item = ServiceShowcaseItem::fromJson(element);
        // An invalid item is dropped before it counts, so later valid ones can still fill the
        // three places.
        if (!item.isValid())
            continue;
        p._showcase.append(std::move(item));
        if (p._showcase.size() == maxShowcaseItems)
            break;
    }
    p._storefront = ServicePackStorefrontPresentation::fromJson(json::object(json.value(u"storefront"_s)));
    return p;
}

} // namespace osvara::store
