#pragma once
// Helpers of the JSON tests: values from literal text, their compact text, readable QString failures.
#include "core/json/json_text.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace osvara::core::test {

inline JsonValue parseJson(const char *text)
{
    auto parsed = JsonText::parse(QByteArray(text));
    EXPECT_TRUE(parsed.hasValue()) << "fixture JSON does not parse: " << text;
    return parsed.hasValue() ? parsed.value() : JsonValue();
}

inline JsonObject obj(const char *text)
{
    return parseJson(text).toMap();
}

inline QString compact(const JsonValue &value)
{
    return QString::fromUtf8(JsonText::serialize(value));
}

} // namespace osvara::core::test
