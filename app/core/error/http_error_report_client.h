#pragma once
// Sends error events as the service's envelope over HTTPS to the address derived from the DSN.
// It has an HTTP client of its own without the shared interceptors (no bearer token, no device headers).
#include "core/error/error_report_client.h"
#include "core/error/sentry_dsn.h"
#include "core/http/http_client.h"

#include <QObject>

namespace osvara::core {

class HttpErrorReportClient : public QObject, public ErrorReportClient {
    Q_OBJECT
public:
    HttpErrorReportClient(SentryDsn dsn, QString clientName, QObject *parent = nullptr);

    Future<Expected<Done, QString>> captureEvent(const QJsonObject &event) override;

    // The envelope body of one event: envelope header, item header, event, one line each.
    static QByteArray envelopeFor(const QJsonObject &event, const QDateTime &sentAt);

    const SentryDsn &dsn() const { return _dsn; }

private:
    SentryDsn _dsn;
    QString _clientName;
    HttpClient _http;
};

} // namespace osvara::core
