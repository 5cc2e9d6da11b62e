/*
 * Converts an interactive request between JSON and its struct and decides whether the client can
 * handle it. Reading accepts incomplete input and fills the gaps with empty values, so a request
 * that was read is not yet a usable one; isSupported makes that decision afterwards from the
 * stored fields.
 */
#include "feature/chat/model/interactive_request_data.h"

#include "core/json/json_read.h"
#include "feature/chat/model/chat_model_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString InteractiveRequestData::supportedCatalogId()
{
    return keys::interactiveCatalogV1;
}

InteractiveRequestData InteractiveRequestData::fromJson(const core::JsonObject &json)
{
    InteractiveRequestData r;
    const core::JsonValue form = json.value(u"form"_s);
    // A missing or malformed form is read as an empty object, so the form's own defaults apply: no
    // fields, the default submit label, declining allowed.
    r.form = InteractiveFormData::fromJson(form.isMap() ? form.toMap() : core::JsonObject());
    if (const core::JsonValue messages = json.value(u"a2uiMessages"_s); messages.isArray()) {
        for (const core::JsonValue e : messages.toArray())
            if (e.isMap())
                r.a2uiMessages.append(e.toMap());
    }
    // Text that is no integer gives 0, which isSupported turns down.
    r.version = core::json::parseIntegerText(core::json::textOrEmpty(json.value(u"version"_s))).value_or(0);
    r.requestId = core::json::trimmedText(json.value(u"requestId"_s)).value_or(QString());
    r.catalogId = core::json::trimmedText(json.value(u"catalogId"_s)).value_or(QString());
    // Folded to lower case here so that comparisons need not care about case; toJson writes the
    // folded form.
    r.status = core::json::trimmedText(json.value(u"status"_s)).value_or(QString()).toLower();
    r.fallbackText = core::json::textOrEmpty(json.value(u"fallbackText"_s));
    if (const core::JsonValue response = json.value(u"response"_s); response.isMap())
        r.response = response.toMap();
    return r;
}

core::JsonObject InteractiveRequestData::toJson() const
{
    core::JsonObject out;
    out.insert(u"version"_s, version);
    out.insert(u"requestId"_s, requestId);
    out.insert(u"catalogId"_s, catalogId);
    out.insert(u"status"_s, status);
    out.insert(u"form"_s, form.toJson());
    core::JsonArray messages;
    for (const core::JsonObject &m : a2uiMessages)
        messages.append(m);
    out.insert(u"a2uiMessages"_s, messages);
    out.insert(u"fallbackText"_s, fallbackText);
    if (response)
        out.insert(u"response"_s, *response);
    return out;
}

// The count covers only the objects kept on reading: a list of two objects and a null holds 2
// messages and is not supported.
bool InteractiveRequestData::isSupported() const
{
    return version == 1 && catalogId == supportedCatalogId() && !requestId.isEmpty() &&
           a2uiMessages.size() == 3;
}

} // namespace osvara::chat
