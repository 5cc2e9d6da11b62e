#pragma once
// The machine's local biometric authentication. This desktop has none, so the application's layer
// reports it unavailable; tests put a fake with sensors in its place.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QList>
#include <QString>

namespace osvara::session {

enum class BiometricKind { face, fingerprint, iris, strong, weak };

class LocalAuthentication {
public:
    virtual ~LocalAuthentication() = default;
    virtual bool canCheckBiometrics() = 0;
    virtual bool isDeviceSupported() = 0;
    virtual QList<BiometricKind> availableBiometrics() = 0;
    // Prompts with the reason: biometrics only, no password fallback. True when the user passed;
    // an error text when the check could not run.
    virtual core::Future<core::Expected<bool, QString>> authenticate(const QString &reason) = 0;
};

// No biometric hardware: nothing can be checked and every prompt fails.
class UnavailableLocalAuthentication : public LocalAuthentication {
public:
    bool canCheckBiometrics() override { return false; }
    bool isDeviceSupported() override { return false; }
    QList<BiometricKind> availableBiometrics() override { return {}; }
    core::Future<core::Expected<bool, QString>> authenticate(const QString &) override
    {
        return core::Future<core::Expected<bool, QString>>::ready(false);
    }
};

} // namespace osvara::session
