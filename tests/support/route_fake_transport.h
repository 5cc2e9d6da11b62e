#pragma once
// A transport at the HTTP client's seam: records every request and answers it from a route table
// ("GET /journey" to a status and body, or a transport failure), through an optional responder
// asked first, at once or when the test releases it. `answer` turns one canned reply into the
// client's response or error for any fake.
#include "core/http/http_client.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace osvara::test {

struct RouteReply {
    int status = 200;
    QByteArray body;
    std::optional<core::HttpErrorKind> failure; // a transport failure in place of a reply
    QHash<QString, QString> headers;

    RouteReply() = default;
    RouteReply(int status_, QByteArray body_, std::optional<core::HttpErrorKind> failure_ = std::nullopt,
               QHash<QString, QString> headers_ = {})
        : status(status_), body(std::move(body_)), failure(failure_), headers(std::move(headers_))
    {}

    static RouteReply json(const char *text, int status = 200) { return {status, QByteArray(text)}; }
    static RouteReply fail(core::HttpErrorKind kind) { return {0, {}, kind}; }

    // Resolves a 2xx reply, rejects any other status or a failure; a JSON body becomes the data.
    void answer(const core::HttpRequest &request, const core::RequestHandler &handler) const
    {
        if (failure) {
            handler.reject(core::HttpError{*failure, QStringLiteral("failed"), std::nullopt, request});
            return;
        }
        core::HttpResponse response;
        response.statusCode = status;
        response.body = body;
        response.headers = headers;
        response.request = request;
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (doc.isObject())
            response.data = doc.object();
        else if (doc.isArray())
            response.data = doc.array();
        else if (!body.isEmpty())
            response.data = QString::fromUtf8(body);
        if (status >= 200 && status < 300) {
            handler.resolve(std::move(response));
            return;
        }
        handler.reject(core::HttpError{core::HttpErrorKind::badResponse,
                                       QStringLiteral("status %1").arg(status), std::move(response),
                                       request});
    }
};

class RouteFakeTransport : public core::HttpInterceptor {
public:
    struct Held {
        core::HttpRequest request;
        core::RequestHandler handler;
    };

    std::vector<core::HttpRequest> requests;
    // "GET /journey" -> reply; a missing route answers an empty success envelope.
    QHash<QString, RouteReply> routes;
    // Asked before the route table; none: the table answers.
    std::function<std::optional<RouteReply>(const core::HttpRequest &)> responder;
    // Requests wait in `held` until release() while this is set.
    bool hold = false;
    std::vector<Held> held;

    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        requests.push_back(request);
        if (hold) {
            held.push_back({std::move(request), std::move(handler)});
            return;
        }
        answer(request, handler);
    }

    // Answers the held request at index i with its route's current reply (or with reply).
    void release(std::size_t i = 0, std::optional<RouteReply> reply = std::nullopt)
    {
        Held h = held.at(i);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        answer(h.request, h.handler, reply);
    }

    qsizetype count(const QString &route) const
    {
        qsizetype n = 0;
        for (const auto &r : requests)
            n += routeOf(r) == route ? 1 : 0;
        return n;
    }

    static QString routeOf(const core::HttpRequest &r)
    {
        return QString::fromLatin1(r.method) + u' ' + r.path;
    }

private:
    void answer(const core::HttpRequest &request, const core::RequestHandler &handler,
                std::optional<RouteReply> given = std::nullopt) const
    {
        if (!given && responder)
            given = responder(request);
        const RouteReply reply =
            given ? *given : routes.value(routeOf(request), RouteReply::json(R"({"statusCode":200})"));
        reply.answer(request, handler);
    }
};

// A client whose only interceptor is the route-table transport.
struct RouteFakeClient {
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<RouteFakeTransport> transport = std::make_shared<RouteFakeTransport>();
    RouteFakeClient()
    {
        client->setBaseUrl(QStringLiteral("http://backend.test"));
        client->addInterceptor(transport);
    }
};

} // namespace osvara::test
