#pragma once
// A keychain held in memory: for tests, and the fallback while the system keychain is unavailable.
#include "core/secure/secure_storage.h"

#include <QHash>

namespace osvara::core {

class MemorySecureStorage : public SecureStorage {
public:
    Future<Expected<std::optional<QString>, SecureStorageError>> read(const QString &key) override;
    Future<Expected<Done, SecureStorageError>> write(const QString &key, const QString &value) override;
    Future<Expected<Done, SecureStorageError>> remove(const QString &key) override;

    // Makes every call fail as a locked keychain would (tests).
    void setUnavailable(bool unavailable) { _unavailable = unavailable; }
    const QHash<QString, QString> &values() const { return _values; }

private:
    QHash<QString, QString> _values;
    bool _unavailable = false;
};

} // namespace osvara::core
