#pragma once
// The JSON value types of the chat records. QJsonValue folds 3.0 into 3 and sorts object keys;
// the chat records need to tell integers from reals and to write keys in a fixed order, so
// they use the CBOR tree, which keeps both (a text key per entry, insertion order kept).
#include "core/async/expected.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>

namespace osvara::core {

using JsonValue = QCborValue;
using JsonObject = QCborMap;
using JsonArray = QCborArray;

// A record that could not be read: which key and why. Nothing is partly built on failure.
struct FormatError {
    QString message{};
    bool operator==(const FormatError &) const = default;
};

template <typename T> using ParseResult = core::Expected<T, FormatError>;

inline core::Unexpected<FormatError> formatError(const QString &message)
{
    return core::unexpected(FormatError{message});
}

} // namespace osvara::core
