#pragma once
// The HTTP client: a base address, time-outs and an interceptor chain over QNetworkAccessManager.
// Statuses outside 200..299 fail with HttpErrorKind::badResponse carrying the response. Redirects are
// followed only within the origin of the request; a reply body above the cap fails the request.
#include "core/async/future.h"
#include "core/http/http_interceptor.h"
#include "core/http/http_types.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <memory>
#include <vector>

namespace osvara::core {

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);

    QString baseUrl() const { return _baseUrl; }
    void setBaseUrl(const QString &url) { _baseUrl = url; }
    // The largest reply body a request accepts unless it names its own cap: well above the largest
    // page of history or conversations the service sends.
    static constexpr qint64 defaultMaxResponseBytes = 16 * 1024 * 1024;

    void setTimeouts(int connectMs, int sendMs, int receiveMs);
    int connectTimeoutMs() const { return _connectTimeoutMs; }
    int sendTimeoutMs() const { return _sendTimeoutMs; }
    int receiveTimeoutMs() const { return _receiveTimeoutMs; }

    // Appends the interceptor unless the list already holds it.
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    const std::vector<std::shared_ptr<HttpInterceptor>> &interceptors() const { return _interceptors; }

    // Sends a request through the whole interceptor chain.
    Future<HttpResult> fetch(HttpRequest request);

    Future<HttpResult> get(const QString &path, const QUrlQuery &query = {});
    Future<HttpResult> post(const QString &path, const QJsonValue &body = {});
    Future<HttpResult> put(const QString &path, const QJsonValue &body = {});
    Future<HttpResult> patch(const QString &path, const QJsonValue &body = {});
    Future<HttpResult> deleteRequest(const QString &path, const QJsonValue &body = {});

    QNetworkAccessManager &network() { return _network; }

private:
    void runRequestPhase(std::size_t index, HttpRequest request, Promise<HttpResult> promise);
    void runResponsePhase(std::size_t index, HttpResponse response, Promise<HttpResult> promise);
    void runErrorPhase(std::size_t index, HttpError error, Promise<HttpResult> promise);
    void transmit(HttpRequest request, Promise<HttpResult> promise);

    QNetworkAccessManager _network;
    QString _baseUrl;
    int _connectTimeoutMs = 80000;
    int _sendTimeoutMs = 80000;
    int _receiveTimeoutMs = 80000;
    std::vector<std::shared_ptr<HttpInterceptor>> _interceptors;
};

} // namespace osvara::core
