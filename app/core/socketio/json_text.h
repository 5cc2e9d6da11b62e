#pragma once
// Compact JSON text for any value (QJsonDocument takes only objects and arrays), and an object
// writer that keeps its keys in the order they were added (QJsonObject sorts them).
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace osvara::socketio {

// The compact JSON text of a value; an undefined value gives an empty text.
QByteArray jsonText(const QJsonValue &value);

// Parses one JSON value of any kind; nothing when the text is not exactly one JSON value.
std::optional<QJsonValue> parseJsonValue(const QByteArray &text);

class OrderedJsonObject {
public:
    OrderedJsonObject &add(const QString &key, const QJsonValue &value);
    // Adds a value that is already JSON text (a nested ordered object).
    OrderedJsonObject &addJson(const QString &key, const QByteArray &json);
    QByteArray toJson() const;

private:
    QList<QPair<QString, QByteArray>> _entries;
};

} // namespace osvara::socketio
