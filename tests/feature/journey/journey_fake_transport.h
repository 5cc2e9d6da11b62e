/*
 * Requests sent through the client arrive at onRequest, which logs each one and then either parks
 * it with its handler in held or passes it straight to answer. For its reply, answer takes the one
 * given to release first, then the responder's, then the route table's, and settles the handler by
 * resolving or rejecting it. JourneyFakeClient puts the transport into a real client, so the code
 * under test sends requests as usual while the test steers the answers through the public fields.
 */
#pragma once
// A transport at the HTTP client's seam for the journey's tests: records every request and answers
// it from a route table ("GET /journey" to a status and body), at once or when the test releases it.
#include "core/http/http_client.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace osvara::journey::journeytest {

struct Reply {
    int status = 200;
    QByteArray body;
    std::optional<core::HttpErrorKind> failure; // a transport failure in place of a reply

    static Reply json(const char *text, int status = 200) { return {status, QByteArray(text), std::nullopt}; }
    static Reply fail(core::HttpErrorKind kind) { return {0, {}, kind}; }
};

class JourneyFakeTransport : public core::HttpInterceptor {
public:
    struct Held {
        core::HttpRequest request;
        core::RequestHandler handler;
    };

    std::vector<core::HttpRequest> requests;
    QHash<QString, Reply> routes;
    // Asked before the route table; none: the table answers.
    std::function<std::optional<Reply>(const core::HttpRequest &)> responder;
    // Read only when a request arrives: switching it off later does not answer what is already in
    // held, which still needs release.
    bool hold = false;
    std::vector<Held> held;

    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        // Logged before the hold check and copied before the move, so count also sees requests
        // that are still waiting.
        requests.push_back(request);
        if (hold) {
            held.push_back({std::move(request), std::move(handler)});
            return;
        }
        answer(request, handler);
    }

    // Later entries move down by one: after release(0) the request that was second is at index 0.
    // An index past the end throws from at.
    void release(std::size_t i = 0, std::optional<Reply> reply = std::nullopt)
    {
        // Copied out and erased before it is answered, so a handler that sends another held
        // request can append to held without disturbing this one.
        Held h = held.at(i);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        answer(h.request, h.handler, reply);
    }

    qsizetype count(const QString &route) const
    {
        qsizetype n = 0;
        for (const auto &r : requests)
            n += (QString::fromLatin1(r.method) + u' ' + r.path) == route ? 1 : 0;
        return n;
    }

    static QString routeOf(const core::HttpRequest &r)
    {
        return QString::fromLatin1(r.method) + u' ' + r.path;
    }

private:
    void answer(const core::HttpRequest &request, const core::RequestHandler &handler,
                std::optional<Reply> given = std::nullopt) const
    {
        if (!given && responder)
            given = responder(request);
        // A route absent from the table is answered with status 200 and a minimal envelope, so a
        // test that wants an error has to set one.
        const Reply reply =
            given ? *given : routes.value(routeOf(request), Reply::json(R"({"statusCode":200})"));
        if (reply.failure) {
            handler.reject(core::HttpError{*reply.failure, QStringLiteral("failed"), std::nullopt, request});
            return;
        }
        core::HttpResponse response;
        response.statusCode = reply.status;
        response.body = reply.body;
        response.request = request;
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        if (doc.isObject())
            response.data = doc.object();
        else if (doc.isArray())
            response.data = doc.array();
        else if (!reply.body.isEmpty())
            response.data = QString::fromUtf8(reply.body);
        if (reply.status >= 200 && reply.status < 300) {
            handler.resolve(std::move(response));
            return;
        }
        // Any status outside 200 to 299 lands here: 404 gives the message "status 404", and the
        // error carries the response with its body.
        handler.reject(core::HttpError{core::HttpErrorKind::badResponse,
                                       QStringLiteral("status %1").arg(reply.status), std::move(response),
                                       request});
    }
};

struct JourneyFakeClient {
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<JourneyFakeTransport> transport = std::make_shared<JourneyFakeTransport>();
    JourneyFakeClient()
    {
        client->setBaseUrl(QStringLiteral("http://backend.test"));
        client->addInterceptor(transport);
    }
};

} // namespace osvara::journey::journeytest
