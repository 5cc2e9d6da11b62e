/*
 * Answers the keychain calls from a hash in memory, with futures that are already resolved, so the
 * values end with the object. While the unavailable switch is on, calls fail before they touch the
 * hash, and the earlier values are there again once it is off.
 */
#include "core/secure/memory_secure_storage.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

Future<Expected<std::optional<QString>, SecureStorageError>> MemorySecureStorage::read(const QString &key)
{
    using R = Expected<std::optional<QString>, SecureStorageError>;
    if (_unavailable)
        return Future<R>::ready(unexpected(SecureStorageError{u"The keychain is locked"_s, true}));
    auto it = _values.constFind(key);
    // A key that was never written is a success with an empty optional; a stored empty string
    // comes back as an optional that holds it.
    return Future<R>::ready(it == _values.constEnd() ? std::optional<QString>{}
                                                     : std::optional<QString>(*it));
}

Future<Expected<Done, SecureStorageError>> MemorySecureStorage::write(const QString &key,
                                                                      const QString &value)
{
    using R = Expected<Done, SecureStorageError>;
    if (_unavailable)
        return Future<R>::ready(unexpected(SecureStorageError{u"The keychain is locked"_s, true}));
    _values.insert(key, value);
    return Future<R>::ready(Done{});
}

Future<Expected<Done, SecureStorageError>> MemorySecureStorage::remove(const QString &key)
{
    using R = Expected<Done, SecureStorageError>;
    if (_unavailable)
        return Future<R>::ready(unexpected(SecureStorageError{u"The keychain is locked"_s, true}));
    _values.remove(key);
    return Future<R>::ready(Done{});
}

} // namespace osvara::core
