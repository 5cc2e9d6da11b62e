#pragma once
// A transport at the HTTP client's seam: records every request and answers from a queue of
// canned replies (status and body), without a network, the way the route-table transport does.
#include "core/http/http_client.h"
#include "route_fake_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <deque>
#include <memory>
#include <vector>

namespace osvara::test {

struct CannedReply {
    int status = 200;
    QByteArray body;
    QHash<QString, QString> headers;

    static CannedReply json(int status, const QJsonObject &object)
    {
        return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
    }
};

class FakeTransport : public core::HttpInterceptor {
public:
    std::vector<core::HttpRequest> requests;
    std::deque<CannedReply> replies;

    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        requests.push_back(request);
        CannedReply reply =
            replies.empty() ? CannedReply::json(200, {{QStringLiteral("statusCode"), 200}}) : replies.front();
        if (!replies.empty())
            replies.pop_front();
        RouteReply{reply.status, reply.body, std::nullopt, reply.headers}.answer(request, handler);
    }

    // The body of the last request, given as JSON or as JSON text.
    QJsonObject lastBody() const
    {
        const auto &r = requests.back();
        if (r.json)
            return r.json->toObject();
        return QJsonDocument::fromJson(r.rawBody).object();
    }
    QString lastPath() const { return requests.back().path; }
};

// A client whose only interceptor is the fake transport.
struct FakeClient {
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    FakeClient()
    {
        client->setBaseUrl(QStringLiteral("http://backend.test"));
        client->addInterceptor(transport);
    }
};

} // namespace osvara::test
