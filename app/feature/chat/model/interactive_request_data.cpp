#include "feature/chat/model/interactive_request_data.h"

#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString InteractiveRequestData::supportedCatalogId()
{
    return keys::interactiveCatalogV1;
}

InteractiveRequestData InteractiveRequestData::fromJson(const JsonObject &json)
{
    InteractiveRequestData r;
    const JsonValue form = json.value(u"form"_s);
    r.form = InteractiveFormData::fromJson(form.isMap() ? form.toMap() : JsonObject());
    if (const JsonValue messages = json.value(u"a2uiMessages"_s); messages.isArray()) {
        for (const JsonValue &e : messages.toArray())
            if (e.isMap())
                r.a2uiMessages.append(e.toMap());
    }
    r.version = json::parseIntegerText(json::textOrEmpty(json.value(u"version"_s))).value_or(0);
    r.requestId = json::trimmedText(json.value(u"requestId"_s)).value_or(QString());
    r.catalogId = json::trimmedText(json.value(u"catalogId"_s)).value_or(QString());
    r.status = json::trimmedText(json.value(u"status"_s)).value_or(QString()).toLower();
    r.fallbackText = json::textOrEmpty(json.value(u"fallbackText"_s));
    if (const JsonValue response = json.value(u"response"_s); response.isMap())
        r.response = response.toMap();
    return r;
}

JsonObject InteractiveRequestData::toJson() const
{
    JsonObject out;
    out.insert(u"version"_s, version);
    out.insert(u"requestId"_s, requestId);
    out.insert(u"catalogId"_s, catalogId);
    out.insert(u"status"_s, status);
    out.insert(u"form"_s, form.toJson());
    JsonArray messages;
    for (const JsonObject &m : a2uiMessages)
        messages.append(m);
    out.insert(u"a2uiMessages"_s, messages);
    out.insert(u"fallbackText"_s, fallbackText);
    if (response)
        out.insert(u"response"_s, *response);
    return out;
}

bool InteractiveRequestData::isSupported() const
{
    return version == 1 && catalogId == supportedCatalogId() && !requestId.isEmpty() &&
           a2uiMessages.size() == 3;
}

} // namespace osvara::chat
