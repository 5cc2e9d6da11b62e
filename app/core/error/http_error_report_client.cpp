#include "core/error/http_error_report_client.h"

#include "core/error/error_report_keys.h"

#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::core {

HttpErrorReportClient::HttpErrorReportClient(SentryDsn dsn, QString clientName, QObject *parent)
    : QObject(parent), _dsn(std::move(dsn)), _clientName(std::move(clientName))
{
    _http.setTimeouts(30000, 30000, 30000);
}

QByteArray HttpErrorReportClient::envelopeFor(const QJsonObject &event, const QDateTime &sentAt)
{
    const QByteArray payload = QJsonDocument(event).toJson(QJsonDocument::Compact);
    const QJsonObject header{{u"event_id"_s, event.value(u"event_id"_s)},
                             {u"sent_at"_s, sentAt.toUTC().toString(Qt::ISODateWithMs)}};
    const QJsonObject item{
        {u"type"_s, u"event"_s}, {u"content_type"_s, u"application/json"_s}, {u"length"_s, payload.size()}};
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' +
           QJsonDocument(item).toJson(QJsonDocument::Compact) + '\n' + payload + '\n';
}

Future<Expected<Done, QString>> HttpErrorReportClient::captureEvent(const QJsonObject &event)
{
    HttpRequest request;
    request.method = "POST";
    request.path = _dsn.envelopeUrl().toString();
    request.rawBody = envelopeFor(event, QDateTime::currentDateTimeUtc());
    request.setHeader(u"content-type"_s, QString::fromLatin1(error_keys::envelopeContentType));
    request.setHeader(
        QString::fromLatin1(error_keys::authHeader),
        u"Sentry sentry_version=%1, sentry_client=%2, sentry_key=%3"_s.arg(error_keys::protocolVersion)
            .arg(_clientName, _dsn.publicKey()));
    return _http.fetch(std::move(request))
        .then(nullptr, [](const HttpResult &result) -> Expected<Done, QString> {
            if (result)
                return Done{};
            // The reason names the kind of failure only: the address carries the key.
            const auto &e = result.error();
            if (e.response)
                return unexpected(u"the error-reporting service answered %1"_s.arg(e.response->statusCode));
            return unexpected(
                u"the error report could not be sent (transport failure %1)"_s.arg(static_cast<int>(e.kind)));
        });
}

} // namespace osvara::core
