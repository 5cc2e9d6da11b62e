/*
 * Reads JSON values leniently or strictly. The lenient readers all build on textForm, so a number
 * or boolean can stand where a text is expected, and they differ only in trimming and in how they
 * report a blank. The strict readers accept a single kind and return a format error for others.
 * Both treat null and an absent key as no value.
 */
#include "core/json/json_read.h"

#include "core/json/json_text.h"

using namespace Qt::StringLiterals;

namespace osvara::core::json {

bool isAbsent(const JsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<QString> textForm(const JsonValue &value)
{
    switch (value.type()) {
    case QCborValue::Undefined:
    case QCborValue::Null:
        return std::nullopt;
    case QCborValue::String:
        return value.toString();
    case QCborValue::Integer:
        return QString::number(value.toInteger());
    case QCborValue::Double:
        // realText keeps the point, so 3.0 reads as "3.0" and stays distinct from the integer 3.
        return JsonText::realText(value.toDouble());
    case QCborValue::True:
        return u"true"_s;
    case QCborValue::False:
        return u"false"_s;
    default:
        return QString::fromUtf8(JsonText::serialize(value));
    }
}

QString textOrEmpty(const JsonValue &value)
{
    return textForm(value).value_or(QString());
}

std::optional<QString> trimmedText(const JsonValue &value)
{
    auto text = textForm(value);
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

std::optional<QString> optionalText(const JsonValue &value)
{
    auto text = trimmedText(value);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

std::optional<qint64> parseIntegerText(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    // At least one character must follow the prefix: "-0x10" gives -16, while a bare "0x" stays
    // decimal and fails on the x.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate as a negative number so that the smallest 64-bit integer fits.
    qint64 acc = 0;
    constexpr qint64 minValue = std::numeric_limits<qint64>::min();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            return std::nullopt;
        // Tests before multiplying, since signed overflow is undefined. In base 10 with acc at
        // -922337203685477580, a digit 8 still fits and gives the minimum, while a digit 9 is
        // refused.
        if (acc < (minValue + d) / base)
            return std::nullopt;
        acc = acc * base - d;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" is refused but the
        // same digits with a minus are accepted.
        if (acc == minValue)
            return std::nullopt;
        return -acc;
    }
    return acc;
}

std::optional<qint64> optionalInteger(const JsonValue &value)
{
    if (value.isInteger())
        return value.toInteger();
    // The text " 42 " gives 42, but a real 3.0 has the text form "3.0", whose point makes it no
    // integer.
    const auto text = trimmedText(value);
    if (!text)
        return std::nullopt;
    return parseIntegerText(*text);
}

ParseResult<std::optional<qint64>> strictInteger(const JsonObject &object, const QString &key)
{
    const JsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<qint64>();
    // No conversion here: the text "5" is an error, although optionalInteger would read it as 5.
    if (!value.isInteger())
        return formatError(u"\""_s + key + u"\" is not an integer"_s);
    return std::optional<qint64>(value.toInteger());
}

ParseResult<std::optional<QString>> strictText(const JsonObject &object, const QString &key)
{
    const JsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<QString>();
    if (!value.isString())
        return formatError(u"\""_s + key + u"\" is not a text"_s);
    return std::optional<QString>(value.toString());
}

JsonObject objectOrEmpty(const JsonValue &value)
{
    return value.isMap() ? value.toMap() : JsonObject();
}

QString firstNonEmpty(std::initializer_list<JsonValue> values)
{
    for (const JsonValue &value : values) {
        // Zero and false count as present, since their text forms "0" and "false" are not empty.
        if (auto text = trimmedText(value); text && !text->isEmpty())
            return *text;
    }
    return QString();
}

QString lowerTrimmed(const JsonValue &value)
{
    return textOrEmpty(value).trimmed().toLower();
}

} // namespace osvara::core::json
