#pragma once
// The keychain: secrets by key. Reads distinguish "nothing stored" (empty optional) from
// "the keychain could not be reached" (an error), so a locked keychain is never taken for a
// signed-out user.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QString>
#include <optional>

namespace osvara::core {

struct SecureStorageError {
    QString message;
    bool unavailable = true; // the keychain is locked, missing or refused access
};

class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    virtual Future<Expected<std::optional<QString>, SecureStorageError>> read(const QString &key) = 0;
    virtual Future<Expected<Done, SecureStorageError>> write(const QString &key, const QString &value) = 0;
    virtual Future<Expected<Done, SecureStorageError>> remove(const QString &key) = 0;
};

} // namespace osvara::core
