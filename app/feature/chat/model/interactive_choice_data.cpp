/*
 * Converts one choice between JSON and its two texts; both keys are written even when empty, so
 * the written object has the same shape for every choice.
 */
#include "feature/chat/model/interactive_choice_data.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

InteractiveChoiceData InteractiveChoiceData::fromJson(const core::JsonObject &json)
{
    return {core::json::trimmedText(json.value(u"label"_s)).value_or(QString()),
            core::json::trimmedText(json.value(u"value"_s)).value_or(QString())};
}

core::JsonObject InteractiveChoiceData::toJson() const
{
    core::JsonObject out;
    out.insert(u"label"_s, label);
    out.insert(u"value"_s, value);
    return out;
}

} // namespace osvara::chat
