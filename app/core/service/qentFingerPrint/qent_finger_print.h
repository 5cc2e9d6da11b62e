#pragma once
// QentFingerPrint: the biometric lock settings per scope (key-value storage), the keychain record
// of credentials, and the prompt. No operation fails: errors are logged and become answers.
#include "core/logging/qent_logger.h"
#include "core/service/qentFingerPrint/local_authentication.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

namespace osvara::session {

enum class BiometricAuthType { login, pin, general };

QString biometricAuthTypeName(BiometricAuthType type);  // "login", "pin", "general"
QString biometricAuthTypeLabel(BiometricAuthType type); // "Login", "Transaction", "General"
QString biometricKindText(BiometricKind kind);          // "BiometricType.face", ...

struct BiometricSettings {
    bool isEnabled = false;
    std::optional<QDateTime> enabledAt;
    QList<BiometricKind> supportedTypes;

    QByteArray toJson() const;
    // An entry of "supportedTypes" that matches no kind reads as fingerprint.
    static BiometricSettings fromJson(const QJsonObject &json);
};

struct FingerprintStatus {
    bool isEnabled = false;
    bool isAvailable = false;
    QList<BiometricKind> availableBiometrics;
    bool hasStoredCredentials = false;
    QString toString() const;
};

struct FingerprintResult {
    bool isSuccess = false;
    QString message;
    static FingerprintResult success(const QString &m) { return {true, m}; }
    static FingerprintResult failure(const QString &m) { return {false, m}; }
};
using FingerprintAuthResult = FingerprintResult;

class QentFingerPrint {
public:
    static QentFingerPrint &instance();

    void setLocalAuthentication(std::shared_ptr<LocalAuthentication> platform);

    bool isBiometricAvailable();
    QList<BiometricKind> getAvailableBiometrics();
    bool isBiometricEnabled();
    core::Future<FingerprintResult> enableBiometric();
    core::Future<FingerprintResult> disableBiometric(BiometricAuthType type,
                                                     bool clearStoredCredentials = true);
    core::Future<FingerprintResult> disableAllBiometrics();
    core::Future<FingerprintAuthResult> authenticateWithBiometric();
    // Whether a credential record of the general scope is stored.
    core::Future<bool> hasStoredCredentials();
    core::Future<FingerprintStatus> getBiometricStatus();

    static QString settingsKey(BiometricAuthType type);
    static QString credentialsKey(BiometricAuthType type);

private:
    QentFingerPrint();
    core::QentLogger _log;
    std::shared_ptr<LocalAuthentication> _platform;
};

} // namespace osvara::session
