#pragma once
// Removes credentials from texts and values that leave the process in error reports or log lines:
// bearer tokens, JSON web tokens, "token=..."-style pairs, DSN keys and values under secret-sounding keys.
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace osvara::core {

class SecretRedactor {
public:
    // Extra texts to hide wherever they appear (for example the DSN and its key).
    explicit SecretRedactor(QStringList knownSecrets = {});

    QString redact(const QString &text) const;
    // Texts inside objects and arrays are redacted; values under secret keys are replaced.
    QJsonValue redact(const QJsonValue &value) const;

    static bool isSecretKey(const QString &key);
    static QString placeholder();

private:
    QStringList _knownSecrets;
};

} // namespace osvara::core
