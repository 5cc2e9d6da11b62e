#include "feature/chat/model/interactive_choice_data.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

InteractiveChoiceData InteractiveChoiceData::fromJson(const JsonObject &json)
{
    return {json::trimmedText(json.value(u"label"_s)).value_or(QString()),
            json::trimmedText(json.value(u"value"_s)).value_or(QString())};
}

JsonObject InteractiveChoiceData::toJson() const
{
    JsonObject out;
    out.insert(u"label"_s, label);
    out.insert(u"value"_s, value);
    return out;
}

} // namespace osvara::chat
