#pragma once
// The system keychain (Secret Service on Linux) through QtKeychain, under one fixed service name.
// A missing entry reads as nothing stored; a locked, missing or refusing keychain is an error, so
// the caller never mistakes it for a signed-out user. Never falls back to a plain file.
#include "core/secure/secure_storage.h"

#include <QString>

namespace osvara::session {

class KeychainSecureStorage : public core::SecureStorage {
public:
    explicit KeychainSecureStorage(QString service);

    // Starts reading an entry now; the next read of that entry, through any instance for the
    // service, takes this read's answer instead of asking again. A write or removal of the entry
    // drops the answer, so that a later read asks the keychain. UI thread only.
    static void readAhead(const QString &service, const QString &key);

    core::Future<core::Expected<std::optional<QString>, core::SecureStorageError>>
    read(const QString &key) override;
    core::Future<core::Expected<core::Done, core::SecureStorageError>> write(const QString &key,
                                                                             const QString &value) override;
    core::Future<core::Expected<core::Done, core::SecureStorageError>> remove(const QString &key) override;

private:
    static core::Future<core::Expected<std::optional<QString>, core::SecureStorageError>>
    startRead(const QString &service, const QString &key);

    QString _service;
};

} // namespace osvara::session
