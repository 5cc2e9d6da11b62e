#pragma once
// JSON text to and from the chat's JSON values. Integers stay integers and reals stay reals
// ("3.0" reads as the real 3.0 and is written back as 3.0); object keys keep their order.
#include "core/json/json_value.h"

#include <QByteArray>
#include <QJsonValue>

namespace osvara::core {

class JsonText {
public:
    // Deepest nesting of arrays and objects that parse accepts.
    static constexpr int maxDepth = 256;

    // Strict RFC 8259 parse of UTF-8 text. Invalid UTF-8, a nesting deeper than maxDepth or
    // trailing text fail. A lone surrogate escape reads as U+FFFD; a repeated key keeps its
    // first value. An integer beyond 64 bits reads as a real.
    static ParseResult<JsonValue> parse(const QByteArray &utf8);

    // Compact JSON text; reals use the shortest form that reads back ("3.0", "0.1", "1e+21"),
    // and values JSON cannot hold (non-finite reals, byte strings) are written as null.
    static QByteArray serialize(const JsonValue &value);

    // The text form of a real: shortest round-trip digits, ".0" on whole numbers, exponent
    // form from 1e21 and below 1e-6 ("Infinity" and "NaN" for the non-finite ones).
    static QString realText(double value);

    // Bridges to Qt's JSON types for callers that already hold them (QJsonValue has already
    // folded whole reals into integers at that point).
    static JsonValue fromQJsonValue(const QJsonValue &value);
    static QJsonValue toQJsonValue(const JsonValue &value);
};

// The compact JSON text of a Qt JSON value of any kind (QJsonDocument takes only objects and
// arrays); an undefined value gives an empty text.
QByteArray jsonText(const QJsonValue &value);

// Parses one JSON value of any kind into Qt's JSON types; nothing when the text is not exactly one
// JSON value.
std::optional<QJsonValue> parseJsonValue(const QByteArray &text);

} // namespace osvara::core
