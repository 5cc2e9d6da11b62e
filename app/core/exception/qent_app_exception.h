#pragma once
// The application's own failure: a user-facing message plus what the error report needs.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace osvara::core {

struct QentAppException {
    QString message;
    QString operation;
    QString endpoint;
    std::optional<int> statusCode;
    QString category;
    QList<QPair<QString, QString>> tags; // in order
    QVariantMap extra;
    QStringList fingerprint;

    // Error-report data of a reportable exception.
    QList<QPair<QString, QString>> sentryTags() const { return tags; }
    QVariantMap sentryExtra() const { return extra; }
    QStringList sentryFingerprint() const { return fingerprint; }

    bool operator==(const QentAppException &) const = default;
};

} // namespace osvara::core
