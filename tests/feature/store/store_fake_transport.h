#pragma once
// A transport at the HTTP client's seam for the store's tests: records every request and answers
// it from a route table (verb and path to status and body), at once or when the test releases it.
#include "core/http/http_client.h"
#include "core/json/json_text.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <vector>

namespace osvara::store::storetest {

struct Reply {
    int status = 200;
    QByteArray body;

    static Reply json(const char *text, int status = 200) { return {status, QByteArray(text)}; }
};

class StoreFakeTransport : public core::HttpInterceptor {
public:
    struct Held {
        core::HttpRequest request;
        core::RequestHandler handler;
    };

    std::vector<core::HttpRequest> requests;
    // "GET /saas-store/catalog" -> reply; a missing route answers an empty success envelope.
    QHash<QString, Reply> routes;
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
    void release(std::size_t i = 0, std::optional<Reply> reply = std::nullopt)
    {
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

private:
    void answer(const core::HttpRequest &request, const core::RequestHandler &handler,
                std::optional<Reply> given = std::nullopt) const
    {
        const QString key = QString::fromLatin1(request.method) + u' ' + request.path;
        const Reply reply = given ? *given : routes.value(key, Reply::json(R"({"statusCode":200})"));
        core::HttpResponse response;
        response.statusCode = reply.status;
        response.body = reply.body;
        response.request = request;
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        if (doc.isObject())
            response.data = doc.object();
        else if (!reply.body.isEmpty())
            response.data = QString::fromUtf8(reply.body);
        if (reply.status >= 200 && reply.status < 300) {
            handler.resolve(std::move(response));
            return;
        }
        handler.reject(core::HttpError{core::HttpErrorKind::badResponse,
                                       QStringLiteral("status %1").arg(reply.status), std::move(response),
                                       request});
    }
};

// A client whose only interceptor is the fake transport.
struct StoreFakeClient {
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<StoreFakeTransport> transport = std::make_shared<StoreFakeTransport>();
    StoreFakeClient()
    {
        client->setBaseUrl(QStringLiteral("http://backend.test"));
        client->addInterceptor(transport);
    }
};

inline core::JsonObject object(const char *json)
{
    auto parsed = core::JsonText::parse(QByteArray(json));
    return parsed && parsed.value().isMap() ? parsed.value().toMap() : core::JsonObject();
}

} // namespace osvara::store::storetest
