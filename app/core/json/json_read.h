#pragma once
// The reading conventions shared by the chat records: the text form of a JSON value, trimming,
// blank texts and integer texts. A JSON null reads like an absent key everywhere.
#include "core/json/json_value.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace osvara::core::json {

// Undefined (absent key) and null.
bool isAbsent(const JsonValue &value);

// A text is itself; an integer its decimal digits; a real keeps its point ("3.0"); booleans
// "true"/"false"; objects and arrays their compact JSON text; absent and null give nothing.
std::optional<QString> textForm(const JsonValue &value);

// The text form or the empty text.
QString textOrEmpty(const JsonValue &value);

// The text form trimmed (Unicode spaces included), or nothing for absent and null.
std::optional<QString> trimmedText(const JsonValue &value);

// The trimmed text form, or nothing when it is absent or blank.
std::optional<QString> optionalText(const JsonValue &value);

bool isBlank(QStringView text);

// Optional sign and decimal digits, or "0x" and hexadecimal digits; surrounding white space is
// ignored; anything else (a point, an overflow) gives nothing.
std::optional<qint64> parseIntegerText(QStringView text);

// An integer value as it is; any other value's trimmed text form read as an integer text.
std::optional<qint64> optionalInteger(const JsonValue &value);

// An integer value, or nothing for absent and null; another kind is a format error.
ParseResult<std::optional<qint64>> strictInteger(const JsonObject &object, const QString &key);

// A text value, or nothing for absent and null; another kind is a format error.
ParseResult<std::optional<QString>> strictText(const JsonObject &object, const QString &key);

// The value under key when it is an object, else an empty object.
JsonObject objectOrEmpty(const JsonValue &value);

// The first of the values whose trimmed text form is not empty, trimmed; else the empty text.
QString firstNonEmpty(std::initializer_list<JsonValue> values);

// Trimmed and lower-cased text form, empty when absent.
QString lowerTrimmed(const JsonValue &value);

} // namespace osvara::core::json
