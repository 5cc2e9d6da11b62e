#pragma once
// A failed gateway request, with the data its error report carries.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace osvara::session {

struct SocketRequestException {
    QString method;
    QString requestId;
    QString message;
    QString category;                                 // "timeout" or "server_error"
    std::optional<std::chrono::milliseconds> timeout; // only for "timeout"
    std::optional<QString> code;                      // only for "server_error", when the server gave one

    QString toString() const { return message; }
    QList<QPair<QString, QString>> sentryTags() const; // in order
    QVariantMap sentryExtra() const;
    QList<QPair<QString, QVariant>> sentryExtraInOrder() const;
    QStringList sentryFingerprint() const;

    bool operator==(const SocketRequestException &) const = default;
};

} // namespace osvara::session
