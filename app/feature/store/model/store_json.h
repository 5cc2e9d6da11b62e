#pragma once
// The one reading helper of the store's records. Store JSON is read leniently: an absent key, a
// null, or a list or object where a scalar is expected gives the field its default, so that one odd
// entry never hides the rest of the catalog. "As text" is the value's text form: a text is itself,
// an integer its digits, a real keeps its point (12.0 stays "12.0"), a boolean "true"/"false".
#include "core/json/json_value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::store {

using core::FormatError;
using core::JsonArray;
using core::JsonObject;
using core::JsonValue;
template <typename T> using ParseResult = core::ParseResult<T>;

namespace json {

// The text form of a scalar; none for absent, null, lists and objects.
std::optional<QString> asText(const JsonValue &value);
// The text form, or the fallback when there is none.
QString text(const JsonValue &value, const QString &fallback = {});
// The text form trimmed, or the fallback when there is none.
QString trimmed(const JsonValue &value, const QString &fallback = {});
// The trimmed text form, none when it is empty.
std::optional<QString> optionalTrimmed(const JsonValue &value);

// A JSON number truncated to an integer (clamped to 64 bits); none for any other value.
std::optional<qint64> truncatedNumber(const JsonValue &value);
// The value's text form parsed as a whole number ("12" and 12 give 12; 12.0 and "x" give none).
std::optional<qint64> wholeNumberText(const JsonValue &value);
// The value's text form parsed as a finite real number.
std::optional<double> realText(const JsonValue &value);

// The value when it is an object, else an empty object.
JsonObject object(const JsonValue &value);
// The object elements of a list, in order; elements of other kinds are skipped; empty when not a list.
QList<JsonObject> objects(const JsonValue &value);
// Each element of a list as text, trimmed, empty ones dropped; empty when not a list.
QStringList trimmedTexts(const JsonValue &value);

// "data" when it is an object, else the envelope itself.
JsonObject payload(const JsonObject &envelope);

// The trimmed text form read as an ISO 8601 date-time; none when blank or when it does not parse.
std::optional<QDateTime> dateTime(const JsonValue &value);

} // namespace json
} // namespace osvara::store
