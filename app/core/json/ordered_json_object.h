#pragma once
// OrderedJsonObject: a JSON object writer that keeps its keys in the order they were added
// (QJsonObject sorts them).
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace osvara::core {

class OrderedJsonObject {
public:
    OrderedJsonObject &add(const QString &key, const QJsonValue &value);
    // Adds a value that is already JSON text (a nested ordered object).
    OrderedJsonObject &addJson(const QString &key, const QByteArray &json);
    QByteArray toJson() const;

private:
    QList<QPair<QString, QByteArray>> _entries;
};

} // namespace osvara::core
