#pragma once
// Helpers of the chat record tests: JSON from literal text and fixture files.
#include "../../../core/json/json_test_support.h"
#include "core/json/json_text.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace osvara::chat::test {

using core::test::compact;
using core::test::obj;
using core::test::parseJson;

inline osvara::core::JsonObject fixture(const QString &name)
{
    QFile file(QStringLiteral(OSVARA_FIXTURES_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture " << name.toStdString();
    auto parsed = osvara::core::JsonText::parse(file.readAll());
    EXPECT_TRUE(parsed.hasValue()) << name.toStdString();
    return parsed.hasValue() ? parsed.value().toMap() : osvara::core::JsonObject();
}

} // namespace osvara::chat::test
