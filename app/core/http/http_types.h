#pragma once
// Requests, responses and transport failures of the shared HTTP client.
#include "core/async/expected.h"

#include <QByteArray>
#include <QHash>
#include <QHttpMultiPart>
#include <QIODevice>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {

// Cancels the requests that carry it; a cancelled request fails with HttpErrorKind::cancel.
class CancelToken : public QObject {
    Q_OBJECT
public:
    void cancel(const QString &reason = {});
    bool isCancelled() const { return _cancelled; }
    QString reason() const { return _reason; }
signals:
    void cancelled();

private:
    bool _cancelled = false;
    QString _reason;
};

struct HttpRequest {
    QByteArray method = "GET";
    QString path;    // relative to the base address, or an absolute address
    QString baseUrl; // filled by the client when empty
    QUrlQuery query;
    QHash<QString, QString> headers;           // names in lower case
    std::optional<QJsonValue> json;            // JSON body
    QByteArray rawBody;                        // used when json is absent and no device or multipart is set
    std::shared_ptr<QIODevice> bodyDevice;     // streamed body (files); must stay open
    std::shared_ptr<QHttpMultiPart> multipart; // multipart/form-data body
    // Streamed bodies drain as they are sent: when set, these build a fresh body for every
    // transmission (a repeated request included) in place of bodyDevice / multipart. A multipart
    // built by the factory keeps the boundary of `multipart` when that is set. A factory that
    // returns null fails the request with HttpErrorKind::unknown.
    std::function<std::shared_ptr<QIODevice>()> bodyFactory;
    std::function<std::shared_ptr<QHttpMultiPart>()> multipartFactory;
    int connectTimeoutMs = 0; // 0: the client's default
    int sendTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    qint64 maxResponseBytes = 0; // 0: the client's cap; a larger reply fails the request
    QVariantMap extra;           // flags interceptors keep on a request (for example a retry mark)
    std::shared_ptr<CancelToken> cancelToken;
    std::function<void(qint64 sent, qint64 total)> onSendProgress;
    std::function<void(qint64 received, qint64 total)> onReceiveProgress;

    QString header(const QString &name) const { return headers.value(name.toLower()); }
    void setHeader(const QString &name, const QString &value) { headers.insert(name.toLower(), value); }
    // The full address: base + path + query.
    QUrl url() const;
    // Whether the full address lies on the origin of the base address (the service's own).
    bool isToBaseOrigin() const;
};

struct HttpResponse {
    int statusCode = 0;
    QString statusMessage;
    QByteArray body;
    QJsonValue data;                 // the decoded JSON body, or the body as text when it is not JSON
    QHash<QString, QString> headers; // names in lower case
    HttpRequest request;

    QString header(const QString &name) const { return headers.value(name.toLower()); }
};

enum class HttpErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::unknown;
    QString message;
    std::optional<HttpResponse> response; // present for badResponse and when the server answered
    HttpRequest request;
};

using HttpResult = Expected<HttpResponse, HttpError>;

} // namespace osvara::core
