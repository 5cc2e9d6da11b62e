#pragma once
// The error-reporting DSN "{scheme}://{public key}[:{secret}]@{host}[:{port}]{path}/{project id}" and the
// ingestion address derived from it. Only HTTPS is accepted, except for a loopback host (local stand-in).
#include "core/async/expected.h"

#include <QString>
#include <QUrl>

namespace osvara::core {

class SentryDsn {
public:
    // Fails with a reason that never repeats the DSN itself.
    [[nodiscard]] static Expected<SentryDsn, QString> parse(const QString &dsn);

    const QString &publicKey() const { return _publicKey; }
    const QString &projectId() const { return _projectId; }
    // {scheme}://{host}[:{port}]{path}/api/{project id}/envelope/
    QUrl envelopeUrl() const;
    // The texts of the DSN that must never leave the process.
    QStringList secrets() const;

private:
    QString _raw;
    QString _scheme;
    QString _host;
    int _port = -1;
    QString _path;
    QString _publicKey;
    QString _secretKey;
    QString _projectId;
};

} // namespace osvara::core
