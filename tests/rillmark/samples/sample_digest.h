#pragma once

#include <QCryptographicHash>
#include <QString>
#include <string>

namespace rillmark::samples::test {

// The first 16 hex digits of the SHA-256 of the text's UTF-8.
inline std::string digest(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

} // namespace rillmark::samples::test
