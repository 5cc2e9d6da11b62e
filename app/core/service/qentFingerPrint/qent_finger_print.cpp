/*
 * Switches a biometric check on and off and runs it. Settings live in QentStorage and credentials
 * in the keychain reached through QentAuth, under one key per type; credentials are only looked up
 * or removed here. Enabling prompts first and stores the general settings after a pass, while
 * authenticating requires those settings before it prompts. Sensor queries and prompts go to the
 * replaceable _platform.
 */
#include "core/service/qentFingerPrint/qent_finger_print.h"

#include "core/service/qentAuth/qent_auth.h"
#include "core/storage/qent_storage.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::session {

using core::Future;

// Part of the storage and keychain keys, so changing a text here makes entries saved under the old
// one unreachable.
QString biometricAuthTypeName(BiometricAuthType type)
{
    switch (type) {
    case BiometricAuthType::login:
        return u"login"_s;
    case BiometricAuthType::pin:
        return u"pin"_s;
    case BiometricAuthType::general:
        return u"general"_s;
    }
    return {};
}

QString biometricAuthTypeLabel(BiometricAuthType type)
{
    switch (type) {
    case BiometricAuthType::login:
        return u"Login"_s;
    case BiometricAuthType::pin:
        return u"Transaction"_s;
    case BiometricAuthType::general:
        return u"General"_s;
    }
    return {};
}

// Doubles as the stored form: BiometricSettings::fromJson compares against these texts, so a
// changed text would no longer match records already saved.
QString biometricKindText(BiometricKind kind)
{
    switch (kind) {
    case BiometricKind::face:
        return u"BiometricType.face"_s;
    case BiometricKind::fingerprint:
        return u"BiometricType.fingerprint"_s;
    case BiometricKind::iris:
        return u"BiometricType.iris"_s;
    case BiometricKind::strong:
        return u"BiometricType.strong"_s;
    case BiometricKind::weak:
        return u"BiometricType.weak"_s;
    }
    return {};
}

// Enabled with one face sensor and no date gives
// {"isEnabled":true,"enabledAt":null,"supportedTypes":["BiometricType.face"]}. The date is quoted
// by hand, which works because ISO text holds nothing that needs escaping.
QByteArray BiometricSettings::toJson() const
{
    QJsonArray kinds;
    for (BiometricKind k : supportedTypes)
        kinds.append(biometricKindText(k));
    // Keys in order: isEnabled, enabledAt, supportedTypes.
    const QByteArray when =
        enabledAt ? '"' + enabledAt->toString(Qt::ISODateWithMs).toUtf8() + '"' : QByteArray("null");
    return "{\"isEnabled\":" + QByteArray(isEnabled ? "true" : "false") + ",\"enabledAt\":" + when +
           ",\"supportedTypes\":" + QJsonDocument(kinds).toJson(QJsonDocument::Compact) + '}';
}

// Reads leniently: a missing or mistyped field falls back to off, no date or an empty list, so
// there is no failure to report.
BiometricSettings BiometricSettings::fromJson(const QJsonObject &json)
{
    BiometricSettings s;
    s.isEnabled = json.value(u"isEnabled"_s).toBool(false);
    if (json.value(u"enabledAt"_s).isString()) {
        const QDateTime d = QDateTime::fromString(json.value(u"enabledAt"_s).toString(), Qt::ISODateWithMs);
        // An unreadable date is dropped while the rest of the record is kept.
        if (d.isValid())
            s.enabledAt = d;
    }
    for (const auto &entry : json.value(u"supportedTypes"_s).toArray()) {
        // Start value for a text that matches no kind: such an entry stays in the list as
        // fingerprint, so the list keeps its length and order.
        BiometricKind kind = BiometricKind::fingerprint;
        for (BiometricKind k : {BiometricKind::face, BiometricKind::fingerprint, BiometricKind::iris,
                                BiometricKind::strong, BiometricKind::weak})
            if (entry.toString() == biometricKindText(k))
                kind = k;
        s.supportedTypes.append(kind);
    }
    return s;
}

QString FingerprintStatus::toString() const
{
    QStringList kinds;
    for (BiometricKind k : availableBiometrics)
        kinds << biometricKindText(k);
    auto b = [](bool v) { return v ? u"true"_s : u"false"_s; };
    return u"FingerprintStatus(isEnabled: "_s + b(isEnabled) + u", isAvailable: "_s + b(isAvailable) +
           u", availableBiometrics: ["_s + kinds.join(u", "_s) + u"], hasStoredCredentials: "_s +
           b(hasStoredCredentials) + u')';
}

QentFingerPrint &QentFingerPrint::instance()
{
    static QentFingerPrint service;
    return service;
}

// Starts with the implementation that has no sensors, so _platform is usable before
// setLocalAuthentication is called; until then enabling stops before any prompt.
QentFingerPrint::QentFingerPrint()
    : _log(core::QentLogger::load(u"QentFingerPrint"_s)),
      _platform(std::make_shared<UnavailableLocalAuthentication>())
{}

// Later calls go to the new object, which must not be null because they dereference it unchecked.
void QentFingerPrint::setLocalAuthentication(std::shared_ptr<LocalAuthentication> platform)
{
    _platform = std::move(platform);
}

// For example "biometric_settings_general", the one settings key read and written here; those of
// the other types are only deleted.
QString QentFingerPrint::settingsKey(BiometricAuthType type)
{
    return u"biometric_settings_"_s + biometricAuthTypeName(type);
}

QString QentFingerPrint::credentialsKey(BiometricAuthType type)
{
    return u"secure_credentials_"_s + biometricAuthTypeName(type);
}

// Both queries run before they are combined, so the second is asked even when the first says no.
bool QentFingerPrint::isBiometricAvailable()
{
    const bool canCheck = _platform->canCheckBiometrics();
    const bool supported = _platform->isDeviceSupported();
    return canCheck && supported;
}

QList<BiometricKind> QentFingerPrint::getAvailableBiometrics()
{
    return _platform->availableBiometrics();
}

// Only the general settings decide. No entry, unreadable JSON, a document that is not an object
// and a thrown standard exception all give false, so doubt counts as disabled.
bool QentFingerPrint::isBiometricEnabled()
{
    try {
        const auto text = core::QentStorage::instance().read(settingsKey(BiometricAuthType::general));
        if (!text)
            return false;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            _log.error(u"[QentFingerPrint.isBiometricEnabled] Error: "_s + error.errorString());
            return false;
        }
        return BiometricSettings::fromJson(doc.object()).isEnabled;
    } catch (const std::exception &e) {
        _log.error(u"[QentFingerPrint.isBiometricEnabled] Error: "_s + QString::fromUtf8(e.what()));
        return false;
    }
}

// Availability and enrolment are checked before the prompt, and nothing is stored until it passes,
// so an early failure or a refused prompt leaves earlier settings untouched.
Future<FingerprintResult> QentFingerPrint::enableBiometric()
{
    if (!isBiometricAvailable())
        return Future<FingerprintResult>::ready(
            FingerprintResult::failure(u"Biometric authentication is not available on this device"_s));
    const QList<BiometricKind> kinds = getAvailableBiometrics();
    if (kinds.isEmpty())
        return Future<FingerprintResult>::ready(
            FingerprintResult::failure(u"No biometric methods are enrolled on this device"_s));
    // The handler works on copies of the logger and the kinds instead of the service's members;
    // the stored list is the one seen before the prompt.
    const core::QentLogger log = _log;
    return _platform->authenticate(u"Enable biometric lock for Osvara"_s)
        .then(nullptr, [log, kinds](const core::Expected<bool, QString> &passed) {
            if (!passed) {
                log.error(u"[QentFingerPrint.enableBiometric] Error: "_s + passed.error());
                return FingerprintResult::failure(u"Failed to enable general biometric: "_s + passed.error());
            }
            if (!passed.value())
                return FingerprintResult::failure(u"Authentication failed"_s);
            try {
                BiometricSettings s{true, QDateTime::currentDateTime(), kinds};
                core::QentStorage::instance().store(settingsKey(BiometricAuthType::general),
                                                    QString::fromUtf8(s.toJson()));
            } catch (const std::exception &e) {
                log.error(u"[QentFingerPrint.enableBiometric] Error: "_s + QString::fromUtf8(e.what()));
                return FingerprintResult::failure(u"Failed to enable general biometric: "_s +
                                                  QString::fromUtf8(e.what()));
            }
            log.info(u"[QentFingerPrint.enableBiometric] General biometric enabled successfully"_s);
            return FingerprintResult::success(u"General biometric authentication enabled successfully"_s);
        });
}

// Works in a fixed order: the settings go first, then the stored credentials if asked for. If the
// first step fails, the credentials are left alone; if the second fails, the result is a failure
// although the settings are already deleted.
Future<FingerprintResult> QentFingerPrint::disableBiometric(BiometricAuthType type,
                                                            bool clearStoredCredentials)
{
    const QString label = biometricAuthTypeLabel(type);
    const core::QentLogger log = _log;
    try {
        core::QentStorage::instance().deleteKey(settingsKey(type));
    } catch (const std::exception &e) {
        log.error(u"[QentFingerPrint.disableBiometric] Error: "_s + QString::fromUtf8(e.what()));
        return Future<FingerprintResult>::ready(FingerprintResult::failure(
            u"Failed to disable "_s + label.toLower() + u" biometric: "_s + QString::fromUtf8(e.what())));
    }
    // Shared by both ways out and called only once the last needed step has succeeded, so success
    // is not logged early.
    auto done = [log, label]() {
        log.info(u"[QentFingerPrint.disableBiometric] "_s + label + u" biometric disabled successfully"_s);
        return FingerprintResult::success(label + u" biometric authentication disabled successfully"_s);
    };
    if (!clearStoredCredentials)
        return Future<FingerprintResult>::ready(done());
    return QentAuth::secureStorage()
        .remove(credentialsKey(type))
        .then(nullptr, [log, label, done](const auto &removed) {
            if (!removed) {
                log.error(u"[QentFingerPrint.disableBiometric] Error: "_s + removed.error().message);
                return FingerprintResult::failure(u"Failed to disable "_s + label.toLower() +
                                                  u" biometric: "_s + removed.error().message);
            }
            return done();
        });
}

// Starts the removal for all three types, credentials included, without stopping at a failure
// result, so trouble with one type does not keep the others from being disabled.
Future<FingerprintResult> QentFingerPrint::disableAllBiometrics()
{
    std::vector<Future<FingerprintResult>> all;
    for (BiometricAuthType t : {BiometricAuthType::login, BiometricAuthType::pin, BiometricAuthType::general})
        all.push_back(disableBiometric(t, true));
    return core::whenAll(all).then(nullptr, [](const std::vector<FingerprintResult> &results) {
        QStringList failed;
        // Result i is read as the outcome for order[i], so this array must list the types as the
        // loop above does. A failure at index 1 alone makes the message end in "Transaction".
        const BiometricAuthType order[] = {BiometricAuthType::login, BiometricAuthType::pin,
                                           BiometricAuthType::general};
        for (std::size_t i = 0; i < results.size(); ++i)
            if (!results[i].isSuccess)
                failed << biometricAuthTypeLabel(order[i]);
        if (!failed.isEmpty())
            return FingerprintResult::failure(u"Failed to disable biometric for: "_s + failed.join(u", "_s));
        return FingerprintResult::success(u"All biometric authentication disabled successfully"_s);
    });
}

// The stored setting is checked first, then the hardware, so no prompt appears while the feature
// is off. The outcome does not change the stored settings, so a failed attempt leaves the feature
// enabled.
Future<FingerprintAuthResult> QentFingerPrint::authenticateWithBiometric()
{
    if (!isBiometricEnabled())
        return Future<FingerprintAuthResult>::ready(
            FingerprintResult::failure(u"General biometric authentication is not enabled"_s));
    if (!isBiometricAvailable())
        return Future<FingerprintAuthResult>::ready(
            FingerprintResult::failure(u"Biometric authentication is not available"_s));
    const core::QentLogger log = _log;
    return _platform->authenticate(u"Authenticate with Face ID or fingerprint to continue"_s)
        .then(nullptr, [log](const core::Expected<bool, QString> &passed) {
            if (!passed) {
                log.error(u"[QentFingerPrint.authenticateWithBiometric] Error: "_s + passed.error());
                return FingerprintResult::failure(u"Authentication error: "_s + passed.error());
            }
            if (!passed.value())
                return FingerprintResult::failure(u"General biometric authentication failed"_s);
            log.info(u"[QentFingerPrint.authenticateWithBiometric] General authentication successful"_s);
            return FingerprintResult::success(u"General biometric authentication successful"_s);
        });
}

// A keychain error also gives false, so a caller can tell it from an absent entry only through the
// log.
Future<bool> QentFingerPrint::hasStoredCredentials()
{
    const core::QentLogger log = _log;
    return QentAuth::secureStorage()
        .read(credentialsKey(BiometricAuthType::general))
        .then(nullptr, [log](const auto &read) {
            if (!read) {
                log.error(u"[QentFingerPrint.getStoredCredentials] Error: "_s + read.error().message);
                return false;
            }
            // An entry counts only when it is present, not blank and a JSON object: "{}" counts,
            // "[]" does not. The presence test must come first, as the later ones dereference the
            // text.
            return read.value() && !read.value()->trimmed().isEmpty() &&
                   QJsonDocument::fromJson(read.value()->toUtf8()).isObject();
        });
}

// The first three fields are read at once and the last when the keychain answers, so the status
// may mix two moments.
Future<FingerprintStatus> QentFingerPrint::getBiometricStatus()
{
    FingerprintStatus status;
    status.isEnabled = isBiometricEnabled();
    status.isAvailable = isBiometricAvailable();
    status.availableBiometrics = getAvailableBiometrics();
    return hasStoredCredentials().then(nullptr, [status](bool stored) mutable {
        status.hasStoredCredentials = stored;
        return status;
    });
}

} // namespace osvara::session
