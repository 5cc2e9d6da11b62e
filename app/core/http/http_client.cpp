/*
 * Sends HTTP requests through a chain of interceptors and answers with a response or an error. A
 * request passes the interceptors in order and is transmitted; its outcome then starts again at
 * the first interceptor, as a response for a 2xx status and as an error otherwise. An interceptor
 * moves the item on through its handler, and may turn a request into an error or an error into a
 * response, which continues with the interceptor after it. QueuedHttpInterceptor adds lanes in
 * which items of one kind are handled one at a time.
 */
#include "core/http/http_client.h"

#include "core/http/url_policy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::core {

void CancelToken::cancel(const QString &reason)
{
    // Only the first call counts: a later one neither changes the reason nor emits again. The flag
    // and the reason are set before the signal, so a slot already sees the cancelled state.
    if (_cancelled)
        return;
    _cancelled = true;
    _reason = reason;
    emit cancelled();
}

QUrl HttpRequest::url() const
{
    QUrl target = QUrl(path);
    // An absolute address in path is used as it is and ignores baseUrl. Otherwise the two are
    // joined, with a slash supplied where it is missing: a base ending in "/v1/" and the path
    // "users" give "/v1/users".
    if (target.isRelative() || target.scheme().isEmpty()) {
        QString base = baseUrl;
        while (base.endsWith(u'/'))
            base.chop(1);
        QString p = path;
        if (!p.isEmpty() && !p.startsWith(u'/'))
            p.prepend(u'/');
        // The path is already percent-encoded by whoever built it.
        target = QUrl(base + p, QUrl::TolerantMode);
    }
    // Items are added to the query already in path and do not replace equal keys: "?a=1" with a=2
    // gives "a=1&a=2". The items are copied percent-encoded, so an encoded "&" inside a value does
    // not split it.
    if (!query.isEmpty()) {
        QUrlQuery merged(target);
        for (const auto &item : query.queryItems(QUrl::FullyEncoded))
            merged.addQueryItem(item.first, item.second);
        target.setQuery(merged.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return target;
}

bool HttpRequest::isToBaseOrigin() const
{
    return isSameOrigin(url(), QUrl(baseUrl));
}

HttpClient::HttpClient(QObject *parent) : QObject(parent)
{
    // Each redirect is checked against the request's origin before it is followed.
    _network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

// Milliseconds. These are defaults: a request's own value wins when it is above zero.
void HttpClient::setTimeouts(int connectMs, int sendMs, int receiveMs)
{
    _connectTimeoutMs = connectMs;
    _sendTimeoutMs = sendMs;
    _receiveTimeoutMs = receiveMs;
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    // Compares pointers, so adding the same object twice runs it once. The order of adding is the
    // order of running, in all three phases.
    if (std::find(_interceptors.begin(), _interceptors.end(), interceptor) == _interceptors.end())
        _interceptors.push_back(std::move(interceptor));
}

Future<HttpResult> HttpClient::fetch(HttpRequest request)
{
    // Filled in before the first interceptor runs, so that url() and isToBaseOrigin() already work
    // there.
    if (request.baseUrl.isEmpty())
        request.baseUrl = _baseUrl;
    Promise<HttpResult> promise;
    runRequestPhase(0, std::move(request), promise);
    return promise.future();
}

namespace {
HttpRequest makeRequest(QByteArray method, const QString &path, const QJsonValue &body)
{
    HttpRequest r;
    r.method = std::move(method);
    r.path = path;
    // Null and undefined both mean no body, which is why get can pass {}; a literal JSON null
    // needs a request built by hand for fetch.
    if (!body.isUndefined() && !body.isNull())
        r.json = body;
    return r;
}
} // namespace

Future<HttpResult> HttpClient::get(const QString &path, const QUrlQuery &query)
{
    HttpRequest r = makeRequest("GET", path, {});
    r.query = query;
    return fetch(std::move(r));
}

Future<HttpResult> HttpClient::post(const QString &path, const QJsonValue &body)
{
    return fetch(makeRequest("POST", path, body));
}

Future<HttpResult> HttpClient::put(const QString &path, const QJsonValue &body)
{
    return fetch(makeRequest("PUT", path, body));
}

Future<HttpResult> HttpClient::patch(const QString &path, const QJsonValue &body)
{
    return fetch(makeRequest("PATCH", path, body));
}

Future<HttpResult> HttpClient::deleteRequest(const QString &path, const QJsonValue &body)
{
    return fetch(makeRequest("DELETE", path, body));
}

// Calls itself with index + 1 each time an interceptor calls next, and transmits once the list is
// used up. An interceptor may answer later; until then the request rests with it.
void HttpClient::runRequestPhase(std::size_t index, HttpRequest request, Promise<HttpResult> promise)
{
    if (index >= _interceptors.size()) {
        transmit(std::move(request), promise);
        return;
    }
    // The handlers can outlive the client when an interceptor answers late, so they check a
    // QPointer instead of using this.
    QPointer<HttpClient> self(this);
    RequestHandler handler;
    handler.next = [self, index, promise](HttpRequest r) {
        if (self)
            self->runRequestPhase(index + 1, std::move(r), promise);
    };
    // Answers the caller at once: nothing is transmitted and no response interceptor runs.
    handler.resolve = [promise](HttpResponse response) { promise.resolve(HttpResult(std::move(response))); };
    // The error goes to the interceptors after this one; neither this one nor those before it get
    // it in onError.
    handler.reject = [self, index, promise](HttpError e) {
        if (self)
            self->runErrorPhase(index + 1, std::move(e), promise);
    };
    _interceptors[index]->onRequest(std::move(request), std::move(handler));
}

void HttpClient::runResponsePhase(std::size_t index, HttpResponse response, Promise<HttpResult> promise)
{
    if (index >= _interceptors.size()) {
        promise.resolve(HttpResult(std::move(response)));
        return;
    }
    QPointer<HttpClient> self(this);
    ResponseHandler handler;
    handler.next = [self, index, promise](HttpResponse r) {
        if (self)
            self->runResponsePhase(index + 1, std::move(r), promise);
    };
    handler.reject = [self, index, promise](HttpError e) {
        if (self)
            self->runErrorPhase(index + 1, std::move(e), promise);
    };
    _interceptors[index]->onResponse(std::move(response), std::move(handler));
}

// Entered at 0 for a failed transmission and at index + 1 when an interceptor rejects. With three
// interceptors, a reject from index 0 is offered to 1 and then 2, and if both pass it on the
// caller gets the error.
void HttpClient::runErrorPhase(std::size_t index, HttpError error, Promise<HttpResult> promise)
{
    if (index >= _interceptors.size()) {
        promise.resolve(HttpResult(unexpected(std::move(error))));
        return;
    }
    QPointer<HttpClient> self(this);
    ErrorHandler handler;
    handler.next = [self, index, promise](HttpError e) {
        if (self)
            self->runErrorPhase(index + 1, std::move(e), promise);
    };
    handler.resolve = [self, index, promise](HttpResponse r) {
        if (self)
            self->runResponsePhase(index + 1, std::move(r), promise);
    };
    _interceptors[index]->onError(std::move(error), std::move(handler));
}

namespace {

HttpResponse readResponse(QNetworkReply *reply, const HttpRequest &request)
{
    HttpResponse response;
    response.request = request;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.insert(QString::fromLatin1(pair.first).toLower(), QString::fromLatin1(pair.second));
    // JSON is tried whatever the content type says. An object or array becomes structured data,
    // other non-empty text a string, and an empty body leaves data as it was created.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error == QJsonParseError::NoError && !doc.isNull())
        response.data = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    else if (!response.body.isEmpty())
        response.data = QString::fromUtf8(response.body);
    return response;
}

// Used when the reply has no HTTP status and none of transmit's own stops was recorded, so aborts
// by time-out, size, redirect or token are not classified here.
HttpErrorKind kindOf(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpErrorKind::badCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::cancel;
    case QNetworkReply::TimeoutError:
        return HttpErrorKind::receiveTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpErrorKind::connectionError;
    default:
        return HttpErrorKind::unknown;
    }
}

} // namespace

void HttpClient::transmit(HttpRequest request, Promise<HttpResult> promise)
{
    // The token emits once, so one cancelled before the connection below is made would go
    // unnoticed without this check.
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        runErrorPhase(0, HttpError{HttpErrorKind::cancel, u"Request cancelled"_s, std::nullopt, request},
                      promise);
        return;
    }
    // A streamed body is rebuilt for each transmission, so that a repeat does not send a drained one.
    std::shared_ptr<QHttpMultiPart> multipart = request.multipart;
    std::shared_ptr<QIODevice> device = request.bodyDevice;
    if (request.multipartFactory) {
        multipart = request.multipartFactory();
        // A content-type header set for the first body names its boundary, so the rebuilt body
        // takes the same one.
        if (multipart && request.multipart)
            multipart->setBoundary(request.multipart->boundary());
    } else if (request.bodyFactory) {
        device = request.bodyFactory();
    }
    if ((request.multipartFactory && !multipart) ||
        (!request.multipartFactory && request.bodyFactory && !device)) {
        runErrorPhase(
            0,
            HttpError{HttpErrorKind::unknown, u"The request body could not be read"_s, std::nullopt, request},
            promise);
        return;
    }

    QNetworkRequest net(request.url());
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        net.setRawHeader(it.key().toLatin1(), it.value().toUtf8());

    QNetworkReply *reply = nullptr;
    if (multipart) {
        // The server splits the parts by the boundary, so the type must name the one this body uses.
        const QByteArray type = net.rawHeader("content-type");
        const QByteArray expected = QByteArray("multipart/form-data; boundary=" + multipart->boundary());
        if (!type.contains(QByteArray("boundary=" + multipart->boundary())))
            net.setRawHeader("content-type", expected);
        reply = _network.sendCustomRequest(net, request.method, multipart.get());
    } else if (device) {
        reply = _network.sendCustomRequest(net, request.method, device.get());
    } else {
        QByteArray body = request.rawBody;
        if (request.json) {
            // QJsonDocument holds only an object or an array, so a single value is wrapped and the
            // brackets are cut off: 5 becomes "[5]", then "5".
            const QJsonValue &v = *request.json;
            body = v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                   : v.isArray()
                       ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            if (!net.hasRawHeader("content-type"))
                net.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        }
        reply = _network.sendCustomRequest(net, request.method, body);
    }

    // Time-outs: connect until the first byte moves, send while uploading, receive after that.
    const int connectMs = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : _connectTimeoutMs;
    const int sendMs = request.sendTimeoutMs > 0 ? request.sendTimeoutMs : _sendTimeoutMs;
    const int receiveMs = request.receiveTimeoutMs > 0 ? request.receiveTimeoutMs : _receiveTimeoutMs;
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // The slots run after transmit has returned, so they share their state through shared_ptr.
    // phase holds the error kind to report if the timer runs out now; timedOut stays empty unless
    // it did.
    auto timedOut = std::make_shared<std::optional<HttpErrorKind>>();
    auto phase = std::make_shared<HttpErrorKind>(HttpErrorKind::connectionTimeout);
    timer->start(connectMs);
    // The flag is set before abort(), because abort() emits finished and that handler reads it.
    // The other stops below keep the same order.
    connect(timer, &QTimer::timeout, reply, [reply, timedOut, phase] {
        *timedOut = *phase;
        reply->abort();
    });
    connect(reply, &QNetworkReply::uploadProgress, reply,
            [timer, phase, sendMs, receiveMs, request](qint64 sent, qint64 total) {
                // 50 of 100 bytes restarts the send limit, 100 of 100 starts the receive limit.
                // Each progress signal restarts the timer, so the limits bound the silence between
                // signals, not the whole transfer. An unknown total (-1) counts as still sending.
                const bool done = total > 0 && sent >= total;
                *phase = done ? HttpErrorKind::receiveTimeout : HttpErrorKind::sendTimeout;
                timer->start(done ? receiveMs : sendMs);
                if (request.onSendProgress)
                    request.onSendProgress(sent, total);
            });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [timer, phase, receiveMs, request](qint64 received, qint64 total) {
                *phase = HttpErrorKind::receiveTimeout;
                timer->start(receiveMs);
                if (request.onReceiveProgress)
                    request.onReceiveProgress(received, total);
            });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [timer, phase, receiveMs] {
        *phase = HttpErrorKind::receiveTimeout;
        timer->start(receiveMs);
    });
    // A redirect keeps the request's headers, so it is followed only within the same origin.
    auto refusedRedirect = std::make_shared<QUrl>();
    const QUrl origin = net.url();
    connect(reply, &QNetworkReply::redirected, reply, [reply, origin, refusedRedirect](const QUrl &target) {
        // The target may be relative, so it is resolved against the current address. The
        // comparison is with the request's first address, so a chain of redirects cannot drift to
        // another origin step by step.
        const QUrl next = reply->url().resolved(target);
        if (isSameOrigin(origin, next)) {
            emit reply->redirectAllowed();
            return;
        }
        *refusedRedirect = next;
        reply->abort();
    });
    // The body is capped before Qt buffers it whole: by its declared length, then by what arrived.
    const qint64 maxBytes = request.maxResponseBytes > 0 ? request.maxResponseBytes : defaultMaxResponseBytes;
    auto oversized = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, oversized] {
        // A missing length reads as 0 and passes; the check on received bytes then applies. A body
        // of exactly maxBytes is accepted.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes) {
            *oversized = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, maxBytes, oversized](qint64 received, qint64) {
                if (received > maxBytes) {
                    *oversized = true;
                    reply->abort();
                }
            });
    auto cancelled = std::make_shared<bool>(false);
    if (request.cancelToken) {
        connect(request.cancelToken.get(), &CancelToken::cancelled, reply, [reply, cancelled] {
            *cancelled = true;
            reply->abort();
        });
    }

    QPointer<HttpClient> self(this);
    // multipart and device are captured only to keep the body alive until the reply has finished,
    // since Qt reads it while sending.
    connect(
        reply, &QNetworkReply::finished, this,
        [self, reply, request, promise, timedOut, cancelled, refusedRedirect, oversized, maxBytes, multipart,
         device] {
            reply->deleteLater();
            if (!self)
                return;
            // The recorded stops are checked before the status: a download aborted by the size
            // limit or a time-out may already carry status 200 and would pass as a success with
            // part of its body.
            if (!refusedRedirect->isEmpty()) {
                const QString message = u"The server redirected the request to another address (%1)"_s.arg(
                    refusedRedirect->adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo)
                        .toString());
                self->runErrorPhase(0, HttpError{HttpErrorKind::unknown, message, std::nullopt, request},
                                    promise);
                return;
            }
            if (*oversized) {
                const QString message =
                    u"The server's reply is larger than the %1 bytes this request accepts"_s.arg(maxBytes);
                self->runErrorPhase(0, HttpError{HttpErrorKind::unknown, message, std::nullopt, request},
                                    promise);
                return;
            }
            const QNetworkReply::NetworkError code = reply->error();
            const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            if (*timedOut) {
                self->runErrorPhase(
                    0, HttpError{**timedOut, u"The request timed out"_s, std::nullopt, request}, promise);
                return;
            }
            if (*cancelled) {
                self->runErrorPhase(
                    0, HttpError{HttpErrorKind::cancel, u"Request cancelled"_s, std::nullopt, request},
                    promise);
                return;
            }
            // Qt also sets an error code for statuses such as 404, so the status decides and the
            // code is used only when none came.
            if (hasStatus) {
                HttpResponse response = readResponse(reply, request);
                if (response.statusCode >= 200 && response.statusCode < 300) {
                    self->runResponsePhase(0, std::move(response), promise);
                } else {
                    const QString message =
                        u"The request returned an invalid status code of %1."_s.arg(response.statusCode);
                    self->runErrorPhase(
                        0, HttpError{HttpErrorKind::badResponse, message, std::move(response), request},
                        promise);
                }
                return;
            }
            self->runErrorPhase(0, HttpError{kindOf(code), reply->errorString(), std::nullopt, request},
                                promise);
        });
}

// Runs work at once when the lane is free, otherwise queues it in order of arrival. The work gets
// a function that frees the lane and starts the next item; until it is called, the lane stays busy
// and later items wait.
void QueuedHttpInterceptor::enqueue(Lane &lane, std::function<void(std::function<void()>)> work)
{
    auto start = [this, &lane, work]() {
        lane.busy = true;
        auto finished = std::make_shared<bool>(false);
        work([this, &lane, finished]() {
            // A second call would clear busy while the next item is running and let two items in
            // together.
            if (*finished)
                return;
            *finished = true;
            lane.busy = false;
            if (!lane.waiting.empty()) {
                auto nextItem = std::move(lane.waiting.front());
                lane.waiting.pop_front();
                nextItem();
            }
        });
    };
    if (lane.busy)
        lane.waiting.push_back(std::move(start));
    else
        start();
}

namespace {

// Frees the lane, then hands the item on; an answer arriving once the interceptor is gone does
// neither, so it touches no released lane and starts nothing.
template <typename Item>
std::function<void(Item)> passOn(std::weak_ptr<const int> life, std::function<void()> done,
                                 std::function<void(Item)> to)
{
    // done() starts the next waiting item before this one moves on. The life check comes first
    // because done holds plain pointers to the interceptor and its lane.
    return [life = std::move(life), done = std::move(done), to = std::move(to)](Item item) {
        if (life.expired())
            return;
        done();
        to(std::move(item));
    };
}

} // namespace

// Requests, responses and errors each have their own lane, so a request held back here does not
// block the other two. handleRequest must call one of the three handlers, now or later, for the
// next request to start.
void QueuedHttpInterceptor::onRequest(HttpRequest request, RequestHandler handler)
{
    enqueue(_requests, [this, request = std::move(request), handler](std::function<void()> done) mutable {
        RequestHandler wrapped;
        wrapped.next = passOn(_life, done, handler.next);
        wrapped.resolve = passOn(_life, done, handler.resolve);
        wrapped.reject = passOn(_life, done, handler.reject);
        handleRequest(std::move(request), std::move(wrapped));
    });
}

void QueuedHttpInterceptor::onResponse(HttpResponse response, ResponseHandler handler)
{
    enqueue(_responses, [this, response = std::move(response), handler](std::function<void()> done) mutable {
        ResponseHandler wrapped;
        wrapped.next = passOn(_life, done, handler.next);
        wrapped.reject = passOn(_life, done, handler.reject);
        handleResponse(std::move(response), std::move(wrapped));
    });
}

// Errors queue apart from requests, so handleError can have a new request sent while it holds this
// lane. It must not wait for the outcome of a request whose error would come back to this lane,
// because that error queues behind the current one.
void QueuedHttpInterceptor::onError(HttpError error, ErrorHandler handler)
{
    enqueue(_errors, [this, error = std::move(error), handler](std::function<void()> done) mutable {
        ErrorHandler wrapped;
        wrapped.next = passOn(_life, done, handler.next);
        wrapped.resolve = passOn(_life, done, handler.resolve);
        handleError(std::move(error), std::move(wrapped));
    });
}

} // namespace osvara::core
