#include "feature/chat/model/interactive_form_data.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString InteractiveFormData::defaultSubmitLabel()
{
    return u"Continue"_s;
}

InteractiveFormData InteractiveFormData::fromJson(const JsonObject &json)
{
    InteractiveFormData form;
    form.title = json::trimmedText(json.value(u"title"_s)).value_or(QString());
    form.body = json::optionalText(json.value(u"body"_s));
    if (const JsonValue fields = json.value(u"fields"_s); fields.isArray()) {
        for (const JsonValue &e : fields.toArray())
            if (e.isMap())
                form.fields.append(InteractiveFieldData::fromJson(e.toMap()));
    }
    form.submitLabel = json::optionalText(json.value(u"submitLabel"_s)).value_or(defaultSubmitLabel());
    form.allowDecline = !json.value(u"allowDecline"_s).isFalse();
    return form;
}

JsonObject InteractiveFormData::toJson() const
{
    JsonObject out;
    out.insert(u"title"_s, title);
    if (body)
        out.insert(u"body"_s, *body);
    JsonArray arr;
    for (const InteractiveFieldData &f : fields)
        arr.append(f.toJson());
    out.insert(u"fields"_s, arr);
    out.insert(u"submitLabel"_s, submitLabel);
    out.insert(u"allowDecline"_s, allowDecline);
    return out;
}

} // namespace osvara::chat
