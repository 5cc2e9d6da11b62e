#pragma once
// Helpers of the chat record tests: JSON from literal text and readable QString failures.
#include "feature/chat/model/json_text.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace osvara::chat::test {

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

inline JsonObject fixture(const QString &name)
{
    QFile file(QStringLiteral(OSVARA_FIXTURES_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture " << name.toStdString();
    auto parsed = JsonText::parse(file.readAll());
    EXPECT_TRUE(parsed.hasValue()) << name.toStdString();
    return parsed.hasValue() ? parsed.value().toMap() : JsonObject();
}

} // namespace osvara::chat::test
