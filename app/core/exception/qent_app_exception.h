#pragma once
// The application's own failure: a user-facing message plus what the error report needs.
// A value, never thrown: it travels inside Expected<T, QentAppException>.
#include "core/async/expected.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace osvara::core {

struct HttpError;
class ServerResponse;

struct QentAppException {
    QString message;                     // user-facing; empty: none
    QString operation;                   // the failed operation, e.g. "billing.credit_balance"
    QString endpoint;                    // the request path
    std::optional<int> statusCode;       // HTTP status
    QString category;                    // "http_404", "timeout", "network", ... (see handleError)
    QList<QPair<QString, QString>> tags; // more report tags, after (and over) the computed ones
    QVariantMap extra;                   // more report fields, over the computed ones
    QStringList fingerprint;             // report grouping; empty: the service groups by its own rules

    // The message, or "An unknown error occurred" when there is none.
    QString toString() const;

    // Report tags in order: "handled", "operation", "endpoint", "http.status_code", "error.category"
    // (each when present), then `tags`.
    QList<QPair<QString, QString>> sentryTags() const;
    // Report fields: "operation", "endpoint", "statusCode", "category" (each when present), then `extra`.
    QVariantMap sentryExtra() const;
    QStringList sentryFingerprint() const { return fingerprint; }

    // Turns a failed request of the HTTP client into the server's envelope (an error response with a
    // JSON object body) or into the exception, with a category and a grouping fingerprint.
    // Defined with the REST envelope: include "core/network/handle_error.h" to call it.
    static Expected<ServerResponse, QentAppException>
    handleError(const HttpError &error, const QString &operation = {}, const QString &endpoint = {});

    bool operator==(const QentAppException &) const = default;
};

} // namespace osvara::core
