/*
 * Gets JSON text for single values by passing them through a one-element array, in both
 * directions. OrderedJsonObject builds on this: it stores each value as finished text and joins
 * the entries when toJson() is called.
 */
#include "core/socketio/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace osvara::socketio {

QByteArray jsonText(const QJsonValue &value)
{
    if (value.isUndefined())
        return {};
    // Wrapped in an array, then unwrapped: "[" + value + "]".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the two brackets: "[5]" has three bytes, so one byte from index 1 is left, "5".
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> parseJsonValue(const QByteArray &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    // "1,2" would parse as two values.
    if (array.size() != 1)
        return std::nullopt;
    return array.first();
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const QJsonValue &value)
{
    _entries.append({key, jsonText(value)});
    return *this;
}

OrderedJsonObject &OrderedJsonObject::addJson(const QString &key, const QByteArray &json)
{
    // The text goes in unchecked, so it must be one complete JSON value. A repeated key is not
    // replaced; both entries are written.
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
        // The key is serialised as a JSON string, which adds the quotes and escapes.
        out += jsonText(QJsonValue(key));
        out += ':';
        out += json;
    }
    out += '}';
    return out;
}

} // namespace osvara::socketio
