#include "feature/store/model/store_json.h"

#include "core/json/json_read.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::store::json {

std::optional<QString> asText(const JsonValue &value)
{
    if (value.isArray() || value.isMap())
        return std::nullopt;
    return core::json::textForm(value);
}

QString text(const JsonValue &value, const QString &fallback)
{
    return asText(value).value_or(fallback);
}

QString trimmed(const JsonValue &value, const QString &fallback)
{
    const auto form = asText(value);
    return form ? form->trimmed() : fallback;
}

std::optional<QString> optionalTrimmed(const JsonValue &value)
{
    const QString form = trimmed(value);
    if (form.isEmpty())
        return std::nullopt;
    return form;
}

std::optional<qint64> truncatedNumber(const JsonValue &value)
{
    if (value.isInteger())
        return value.toInteger();
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    if (std::isnan(number))
        return 0;
    // 2^63 is the first real above the 64-bit range.
    constexpr double limit = 9223372036854775808.0;
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

std::optional<qint64> wholeNumberText(const JsonValue &value)
{
    const auto form = asText(value);
    if (!form)
        return std::nullopt;
    return core::json::parseIntegerText(*form);
}

std::optional<double> realText(const JsonValue &value)
{
    const auto form = asText(value);
    if (!form)
        return std::nullopt;
    bool ok = false;
    const double number = form->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

JsonObject object(const JsonValue &value)
{
    return value.isMap() ? value.toMap() : JsonObject();
}

QList<JsonObject> objects(const JsonValue &value)
{
    QList<JsonObject> out;
    if (!value.isArray())
        return out;
    const JsonArray list = value.toArray();
    out.reserve(list.size());
    for (const JsonValue element : list) {
        if (element.isMap())
            out.append(element.toMap());
    }
    return out;
}

QStringList trimmedTexts(const JsonValue &value)
{
    QStringList out;
    if (!value.isArray())
        return out;
    for (const JsonValue element : value.toArray()) {
        const QString form = trimmed(element);
        if (!form.isEmpty())
            out.append(form);
    }
    return out;
}

JsonObject payload(const JsonObject &envelope)
{
    const JsonValue data = envelope.value(u"data"_s);
    return data.isMap() ? data.toMap() : envelope;
}

std::optional<QDateTime> dateTime(const JsonValue &value)
{
    const QString form = trimmed(value);
    if (form.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(form, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace osvara::store::json
