#pragma once
// The private Secret Service of scripts/test (scripts/lib/secret_service.sh) seen over D-Bus:
// whether it is there, and locking and unlocking its login keyring.
#include <QString>

namespace osvara::test {

class SecretServiceBus {
public:
    // Empty when the suite runs inside the private Secret Service, else why it is skipped.
    static QString skipReason();
    // Locks the login keyring, as a screen lock or a timeout does; false with the bus error otherwise.
    static bool lockLogin(QString *error);
    // Unlocks it again with the throw-away password the wrapper chose.
    static bool unlockLogin(QString *error);
    static bool loginLocked();
};

} // namespace osvara::test
