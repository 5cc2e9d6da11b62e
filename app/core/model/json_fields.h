#pragma once
// Strict and lenient readers of JSON fields for the records' fromJson. A strict reader fails (with the
// field's name) when a present, non-null value has the wrong kind; null and absent read as absent.
#include "core/async/expected.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace osvara::core::json {

template <typename T> using Field = Expected<std::optional<T>, QString>;

// Present and not null.
bool has(const QJsonObject &object, const QString &key);

// A text when present.
Field<QString> text(const QJsonObject &object, const QString &key);
// Any value, as its text: texts unchanged, numbers in their shortest form, booleans "true"/"false",
// lists and maps as compact JSON.
std::optional<QString> textForm(const QJsonObject &object, const QString &key);
QString textForm(const QJsonValue &value);
// A number when present, rounded to the nearest integer, halves away from zero.
Field<qint64> roundedNumber(const QJsonObject &object, const QString &key);
// A whole number when present.
Field<qint64> integer(const QJsonObject &object, const QString &key);
// A text when present, parsed as ISO 8601; a text that does not parse gives an absent date.
Field<QDateTime> date(const QJsonObject &object, const QString &key);
// The text form parsed as a decimal number; 0 when absent or not a number.
double decimal(const QJsonObject &object, const QString &key);

// ISO 8601 text of a date, null when absent.
QJsonValue dateValue(const std::optional<QDateTime> &value);
QJsonValue textValue(const std::optional<QString> &value);
QJsonValue integerValue(const std::optional<qint64> &value);

} // namespace osvara::core::json
