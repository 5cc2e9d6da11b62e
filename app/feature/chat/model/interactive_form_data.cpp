/*
 * Converts a whole form between JSON and its struct, handing each question to
 * InteractiveFieldData. Missing parts get defaults on reading, and apart from the body every key
 * is written, so defaults become explicit in the output.
 */
#include "feature/chat/model/interactive_form_data.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString InteractiveFormData::defaultSubmitLabel()
{
    return u"Continue"_s;
}

InteractiveFormData InteractiveFormData::fromJson(const core::JsonObject &json)
{
    InteractiveFormData form;
    form.title = core::json::trimmedText(json.value(u"title"_s)).value_or(QString());
    form.body = core::json::optionalText(json.value(u"body"_s));
    if (const core::JsonValue fields = json.value(u"fields"_s); fields.isArray()) {
        for (const core::JsonValue e : fields.toArray())
            if (e.isMap())
                form.fields.append(InteractiveFieldData::fromJson(e.toMap()));
    }
    // Uses the same default as the member initialiser in the struct, so a parsed form and one
    // built in code agree.
    form.submitLabel = core::json::optionalText(json.value(u"submitLabel"_s)).value_or(defaultSubmitLabel());
    form.allowDecline = !json.value(u"allowDecline"_s).isFalse();
    return form;
}

core::JsonObject InteractiveFormData::toJson() const
{
    core::JsonObject out;
    out.insert(u"title"_s, title);
    if (body)
        out.insert(u"body"_s, *body);
    core::JsonArray arr;
    for (const InteractiveFieldData &f : fields)
        arr.append(f.toJson());
    // Written even when there are no questions, unlike a field's empty "options".
    out.insert(u"fields"_s, arr);
    out.insert(u"submitLabel"_s, submitLabel);
    out.insert(u"allowDecline"_s, allowDecline);
    return out;
}

} // namespace osvara::chat
