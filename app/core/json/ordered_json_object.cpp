/*
 * Collects keys with their values already turned into JSON text, then joins them in the order
 * added.
 */
#include "core/json/ordered_json_object.h"

#include "core/json/json_text.h"

namespace osvara::core {

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const QJsonValue &value)
{
    _entries.append({key, jsonText(value)});
    return *this;
}

OrderedJsonObject &OrderedJsonObject::addJson(const QString &key, const QByteArray &json)
{
    // The text goes into the output unchanged, so it must be one complete JSON value.
    _entries.append({key, json});
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &[key, json] : _entries) {
        if (!first)
            out += ',';
        first = false;
        // Writing the key as a JSON string adds its quotes and escapes.
        out += jsonText(QJsonValue(key));
        out += ':';
        out += json;
    }
    out += '}';
    return out;
}

} // namespace osvara::core
