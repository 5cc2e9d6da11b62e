#pragma once
// KeyValueAccess: a read and a write of one text record by key, handed to whatever keeps a small
// record so that it never reaches for the storage itself; tests hand in a map.
#include <QString>
#include <functional>
#include <optional>

namespace osvara::core {

struct KeyValueAccess {
    std::function<std::optional<QString>(const QString &key)> read;
    std::function<void(const QString &key, const QString &value)> write;

    // The application's key-value storage, read and written only while it is open.
    static KeyValueAccess app();
    // The same records under keys of one owner (the signed-in user): "<key>:<owner>". Without an
    // owner nothing is read or kept, so no record lands where every account reads it.
    KeyValueAccess ownedBy(const QString &owner) const;
};

} // namespace osvara::core
