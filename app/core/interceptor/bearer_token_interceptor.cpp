/*
 * Puts the stored bearer token on requests to the base origin and recovers from refused ones. On
 * the way out a request gets the token from QentAuth, after a renewal if none is stored. On the
 * way back a 401 or 403 leads either to a renewal or, if the token has changed meanwhile, straight
 * to repeat. Every path has to call its handler, because the queued base class holds back the next
 * item until then.
 */
#include "core/interceptor/bearer_token_interceptor.h"

#include "core/http/http_client.h"
#include "core/service/qentAuth/jwt_controller.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace osvara::session {

using core::HttpError;
using core::HttpRequest;

namespace {

inline const QString kOfflineMessage = u"Please check your internet connection and try again."_s;
inline const QString kExpiredMessage = u"Your session has expired. Please sign in again."_s;

// The mark is set by repeat, and it is what limits a request to one repetition.
bool isRetried(const HttpRequest &request)
{
    return request.extra.value(kAuthRetriedMark).toBool();
}

// Resolves the path first so that an absolute address and a relative path are judged alike; an
// address that does not parse falls back to the raw path.
QString pathOf(const HttpRequest &request)
{
    const QUrl url = request.url();
    return url.isValid() ? url.path() : request.path;
}

QString bearerOf(const HttpRequest &request)
{
    const QString value = request.header(u"authorization"_s);
    // "Bearer " is 7 characters, so "Bearer abc" gives "abc". A missing header or another scheme
    // gives the empty text.
    return value.startsWith(u"Bearer "_s) ? value.mid(7).trimmed() : QString();
}

} // namespace

BearerTokenInterceptor::BearerTokenInterceptor() : _log(core::QentLogger::load(u"BearerTokenInterceptor"_s))
{}

bool BearerTokenInterceptor::isAuthPath(const QString &path)
{
    // Matching by substring also covers a path behind a prefix: "/V1/Auth/Refresh" is lowered and
    // found to contain "/auth/refresh".
    const QString lower = path.toLower();
    return lower.contains(kGoogleAuthPath) || lower.contains(kAppleAuthPath) || lower.contains(kRefreshPath);
}

bool BearerTokenInterceptor::shouldAttemptRefreshBeforeRequest(const HttpRequest &request)
{
    return !isRetried(request) && !isAuthPath(pathOf(request)) && !isAuthPath(request.path);
}

bool BearerTokenInterceptor::shouldAttemptRefresh(const HttpError &error)
{
    // Status 0 stands for a failure without an answer, such as a time-out, which says nothing
    // about the token and so never renews it.
    const int status = error.response ? error.response->statusCode : 0;
    return (status == 401 || status == 403) && error.request.isToBaseOrigin() &&
           shouldAttemptRefreshBeforeRequest(error.request);
}

HttpError BearerTokenInterceptor::friendlyAuthError(const HttpError &error)
{
    // The message depends on the most recent renewal failure, which is shared state, so it is read
    // when the error is built.
    const QString message = QentAuth::lastRefreshFailure() == AuthRefreshFailureReason::temporary
                                ? kOfflineMessage
                                : kExpiredMessage;
    HttpError friendly = error;
    friendly.message = message;
    if (error.response) {
        // Both data and body are rewritten so that they agree whichever one the caller reads. An
        // object keeps its other fields and only has its message replaced; anything else becomes a
        // new object.
        QJsonObject body;
        if (error.response->data.isObject()) {
            body = error.response->data.toObject();
            body.insert(u"message"_s, message);
        } else {
            const int status = error.response->statusCode ? error.response->statusCode : 401;
            body = QJsonObject{{u"statusCode"_s, status}, {u"message"_s, message}};
        }
        friendly.response->data = body;
        friendly.response->body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    return friendly;
}

void BearerTokenInterceptor::handleRequest(HttpRequest request, core::RequestHandler handler)
{
    if (!request.isToBaseOrigin()) {
        // Another host (object storage, a download address) never sees the service's token.
        handler.next(std::move(request));
        return;
    }
    // A request that brings its own bearer (one read before a logout cleared the session) keeps it.
    if (!bearerOf(request).isEmpty()) {
        handler.next(std::move(request));
        return;
    }
    const QString stored = QentAuth::token().value_or(QString());
    // The handler is captured by value because this may run after handleRequest has returned.
    auto attach = [handler](HttpRequest r, const QString &token) {
        if (!token.isEmpty())
            r.setHeader(u"authorization"_s, u"Bearer "_s + token);
        handler.next(std::move(r));
    };
    if (!stored.isEmpty() || !shouldAttemptRefreshBeforeRequest(request)) {
        attach(std::move(request), stored);
        return;
    }
    const QString base = request.baseUrl;
    QentAuth::refreshAccessToken(base).onFinished(nullptr,
                                                  [request, attach](const std::optional<QString> &renewed) {
                                                      // A failed renewal does not fail the request: it
                                                      // leaves without the header and the service's answer
                                                      // decides.
                                                      attach(request, renewed.value_or(QString()).trimmed());
                                                  });
}

void BearerTokenInterceptor::handleError(HttpError error, core::ErrorHandler handler)
{
    if (!shouldAttemptRefresh(error)) {
        handler.next(std::move(error));
        return;
    }
    // A request refused with a token that has been renewed since it left only needs repeating:
    // a burst of refused requests thereby costs one renewal, not one each.
    const QString current = QentAuth::token().value_or(QString());
    const QString sentWith = bearerOf(error.request);
    // If either token is empty there is no evidence of a renewal since the request left, so the
    // code goes on to renew.
    if (!current.isEmpty() && !sentWith.isEmpty() && current != sentWith) {
        repeat(std::move(error), current, std::move(handler));
        return;
    }
    QentAuth::refreshAccessToken(error.request.baseUrl)
        .onFinished(nullptr, [error, handler](const std::optional<QString> &renewed) {
            const QString token = renewed.value_or(QString()).trimmed();
            if (token.isEmpty()) {
                handler.next(friendlyAuthError(error));
                return;
            }
            repeat(error, token, handler);
        });
}

void BearerTokenInterceptor::repeat(HttpError first, const QString &token, core::ErrorHandler handler)
{
    // The copy shares bodyDevice and multipart, which the first transmission may have drained, so
    // a streamed request needs its factories to be repeated with a full body.
    HttpRequest again = first.request;
    again.setHeader(u"authorization"_s, u"Bearer "_s + token);
    again.extra.insert(kAuthRetriedMark, true);
    again.onReceiveProgress = nullptr;
    // A separate client is needed: on the shared one a second refusal would queue behind this
    // error, whose handler has not been called yet, and both would wait forever. The deleter uses
    // deleteLater because the last reference may be dropped inside the client's own callback.
    std::shared_ptr<core::HttpClient> client(new core::HttpClient,
                                             [](core::HttpClient *c) { c->deleteLater(); });
    client->setBaseUrl(again.baseUrl);
    // Capturing the client keeps it alive until the result arrives.
    client->fetch(again).onFinished(nullptr, [client, handler](const core::HttpResult &result) {
        if (result) {
            handler.resolve(result.value());
            return;
        }
        const HttpError &second = result.error();
        const int status = second.response ? second.response->statusCode : 0;
        if (status == 401 || status == 403) {
            // Even a token newer than the refused one was rejected, so the session itself is
            // reported as expired. A renewal that fails earlier does not reach this call.
            JwtController::internal().sessionExpired();
            handler.next(friendlyAuthError(second));
            return;
        }
        handler.next(second);
    });
}

} // namespace osvara::session
