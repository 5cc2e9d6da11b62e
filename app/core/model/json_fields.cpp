/*
 * Reads single JSON fields into optional values and writes optionals back as JSON. The strict
 * readers separate three outcomes: absent (success with an empty optional), present, and wrong
 * kind (an error text with the key). The lenient ones go through textForm and do not fail; decimal
 * builds on it to accept numbers sent as texts.
 */
#include "core/model/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::core::json {
namespace {

QString wrongKind(const QString &key, const char *expected)
{
    return u"\"%1\" is not %2"_s.arg(key, QString::fromLatin1(expected));
}

// Guards the casts to qint64 below, which would be undefined for NaN, infinities or values out of
// range. The bound 2^53 itself is accepted.
bool fitsInteger(double d)
{
    // Doubles beyond 2^53 are no longer exact integers.
    return std::isfinite(d) && std::fabs(d) <= 9007199254740992.0;
}

} // namespace

bool has(const QJsonObject &object, const QString &key)
{
    // value() gives Undefined for a missing key, so absent and null end up alike.
    const QJsonValue v = object.value(key);
    return !v.isUndefined() && !v.isNull();
}

Field<QString> text(const QJsonObject &object, const QString &key)
{
    if (!has(object, key))
        return std::optional<QString>();
    const QJsonValue v = object.value(key);
    if (!v.isString())
        return unexpected(wrongKind(key, "a text"));
    return std::optional<QString>(v.toString());
}

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers go through qint64 to print plainly: 5.0 gives "5", while 2.5 takes the
        // line below.
        if (fitsInteger(d) && std::trunc(d) == d)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // A null or undefined value gives a null string; the overload by key tests has() first and so
    // returns nullopt instead.
    return {};
}

std::optional<QString> textForm(const QJsonObject &object, const QString &key)
{
    if (!has(object, key))
        return std::nullopt;
    return textForm(object.value(key));
}

Field<qint64> roundedNumber(const QJsonObject &object, const QString &key)
{
    if (!has(object, key))
        return std::optional<qint64>();
    const QJsonValue v = object.value(key);
    // Magnitudes beyond 2^53 fail with the same message as non-numbers.
    if (!v.isDouble() || !fitsInteger(v.toDouble()))
        return unexpected(wrongKind(key, "a number"));
    return std::optional<qint64>(static_cast<qint64>(std::round(v.toDouble())));
}

Field<qint64> integer(const QJsonObject &object, const QString &key)
{
    if (!has(object, key))
        return std::optional<qint64>();
    const QJsonValue v = object.value(key);
    const double d = v.toDouble();
    if (!v.isDouble() || !fitsInteger(d) || std::trunc(d) != d)
        return unexpected(wrongKind(key, "an integer"));
    return std::optional<qint64>(static_cast<qint64>(d));
}

Field<QDateTime> date(const QJsonObject &object, const QString &key)
{
    if (!has(object, key))
        return std::optional<QDateTime>();
    const QJsonValue v = object.value(key);
    if (!v.isString())
        return unexpected(wrongKind(key, "a text"));
    const QString t = v.toString().trimmed();
    QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(t, Qt::ISODate);
    // Unlike a value that is not a text, an unreadable date does not fail the record.
    if (!parsed.isValid())
        return std::optional<QDateTime>();
    return std::optional<QDateTime>(parsed);
}

double decimal(const QJsonObject &object, const QString &key)
{
    const std::optional<QString> t = textForm(object, key);
    if (!t)
        return 0;
    bool ok = false;
    const double d = t->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

QJsonValue dateValue(const std::optional<QDateTime> &value)
{
    // An invalid date would print as an empty text, so it is written as null.
    if (!value || !value->isValid())
        return QJsonValue::Null;
    return value->toString(Qt::ISODateWithMs);
}

QJsonValue textValue(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue integerValue(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace osvara::core::json
