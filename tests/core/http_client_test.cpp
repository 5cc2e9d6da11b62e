#include "core/http/http_client.h"
#include "core/http/http_interceptor.h"
#include "dev_server_suite.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace osvara::core;
using osvara::test::await;

namespace {
class TaggingInterceptor : public HttpInterceptor {
public:
    TaggingInterceptor(QString tag, QStringList &log) : _tag(std::move(tag)), _log(log) {}
    void onRequest(HttpRequest request, RequestHandler handler) override
    {
        _log << _tag;
        request.setHeader(QStringLiteral("x-tag-") + _tag, _tag);
        handler.next(std::move(request));
    }

private:
    QString _tag;
    QStringList &_log;
};
class HttpClientTest : public osvara::test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        client.setBaseUrl(server->url().toString());
    }
    HttpClient client;
};

TEST_F(HttpClientTest, InterceptorsRunInOrderOnceEach)
{
    QStringList log;
    auto first = std::make_shared<TaggingInterceptor>(QStringLiteral("a"), log);
    client.addInterceptor(first);
    client.addInterceptor(std::make_shared<TaggingInterceptor>(QStringLiteral("b"), log));
    client.addInterceptor(first);
    ASSERT_EQ(client.interceptors().size(), 2u);
    const HttpResult result = await(client.get(QStringLiteral("/health")));
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().statusCode, 200);
    EXPECT_EQ(result.value().data.toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("ok"));
    EXPECT_EQ(log.join(u','), QStringLiteral("a,b"));
    EXPECT_EQ(result.value().request.header(QStringLiteral("X-Tag-B")), QStringLiteral("b"));
}

TEST_F(HttpClientTest, StatusOutsideSuccessIsBadResponseWithTheBody)
{
    const HttpResult result =
        await(client.post(QStringLiteral("/nowhere"), QJsonObject{{QStringLiteral("a"), 1}}));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().kind, HttpErrorKind::badResponse);
    ASSERT_TRUE(result.error().response.has_value());
    EXPECT_EQ(result.error().response->statusCode, 404);
    EXPECT_EQ(result.error().response->data.toObject().value(QStringLiteral("statusCode")).toInt(), 404);
}

TEST_F(HttpClientTest, TimeoutsRefusalsAndCancellation)
{
    // A server that accepts and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    HttpRequest slow;
    slow.path = QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort());
    slow.receiveTimeoutMs = 300;
    slow.connectTimeoutMs = 300;
    const HttpResult timedOut = await(client.fetch(slow));
    ASSERT_FALSE(timedOut.hasValue());
    EXPECT_TRUE(timedOut.error().kind == HttpErrorKind::connectionTimeout ||
                timedOut.error().kind == HttpErrorKind::receiveTimeout);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const HttpResult refused = await(client.get(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().kind, HttpErrorKind::connectionError);

    HttpRequest cancelled = slow;
    cancelled.receiveTimeoutMs = 10000;
    cancelled.connectTimeoutMs = 10000;
    cancelled.cancelToken = std::make_shared<CancelToken>();
    auto pending = client.fetch(cancelled);
    cancelled.cancelToken->cancel();
    const HttpResult result = await(pending);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().kind, HttpErrorKind::cancel);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWithinTheOrigin)
{
    server->post(QStringLiteral("/__control/reset"));
    const QString port = QString::number(server->url().port());
    struct Case {
        const char *name;
        QString to;
        bool followed;
    };
    const Case cases[] = {
        {"same origin", QStringLiteral("/health"), true},
        {"same origin, absolute", server->url(QStringLiteral("/health")).toString(), true},
        {"other host name", QStringLiteral("http://localhost:") + port + QStringLiteral("/health"), false},
        {"other port", QStringLiteral("http://127.0.0.1:9/health"), false},
        {"other scheme", QStringLiteral("https://127.0.0.1:") + port + QStringLiteral("/health"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->post(QStringLiteral("/__control/reset"));
        HttpRequest r;
        r.path = QStringLiteral("/echo/redirect");
        r.query.addQueryItem(QStringLiteral("to"), c.to);
        r.setHeader(QStringLiteral("authorization"), QStringLiteral("Bearer secret"));
        const HttpResult result = await(client.fetch(r));
        int reached = 0;
        for (const auto &q :
             server->get(QStringLiteral("/__control/requests")).value(QStringLiteral("requests")).toArray())
            reached += q.toObject().value(QStringLiteral("path")).toString() == QStringLiteral("/health");
        if (c.followed) {
            ASSERT_TRUE(result.hasValue()) << qPrintable(result.error().message);
            EXPECT_EQ(result.value().data.toObject().value(QStringLiteral("status")).toString(),
                      QStringLiteral("ok"));
            EXPECT_EQ(reached, 1);
        } else {
            ASSERT_FALSE(result.hasValue());
            EXPECT_TRUE(result.error().message.startsWith(
                QStringLiteral("The server redirected the request to another address")))
                << qPrintable(result.error().message);
            EXPECT_EQ(reached, 0);
        }
    }
}

TEST_F(HttpClientTest, ReplyBodiesAboveTheCapFail)
{
    struct Case {
        const char *name;
        qint64 cap;
        qint64 bytes;
        bool chunked;
        bool accepted;
    };
    const Case cases[] = {
        {"at the cap", 4096, 4096, false, true},
        {"declared above the cap", 4096, 4097, false, false},
        {"streamed at the cap", 4096, 4096, true, true},
        {"streamed above the cap", 4096, 100000, true, false},
        {"the default cap", 0, HttpClient::defaultMaxResponseBytes + 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest r;
        r.path = QStringLiteral("/echo/bytes");
        r.query.addQueryItem(QStringLiteral("n"), QString::number(c.bytes));
        r.query.addQueryItem(QStringLiteral("chunked"),
                             c.chunked ? QStringLiteral("1") : QStringLiteral("0"));
        r.maxResponseBytes = c.cap;
        const HttpResult result = await(client.fetch(r));
        if (c.accepted) {
            ASSERT_TRUE(result.hasValue()) << qPrintable(result.error().message);
            EXPECT_EQ(result.value().body.size(), c.bytes);
        } else {
            ASSERT_FALSE(result.hasValue());
            EXPECT_EQ(result.error().message,
                      QStringLiteral("The server's reply is larger than the %1 bytes this request accepts")
                          .arg(c.cap > 0 ? c.cap : HttpClient::defaultMaxResponseBytes));
        }
    }
}

// Holds each phase's handler, as an interceptor waiting on an answer (a token renewal) does.
class HoldingInterceptor : public QueuedHttpInterceptor {
public:
    struct Held {
        std::vector<RequestHandler> requests;
        std::vector<ResponseHandler> responses;
        std::vector<ErrorHandler> errors;
    };
    explicit HoldingInterceptor(Held &held) : _held(held) {}

protected:
    void handleRequest(HttpRequest, RequestHandler handler) override { _held.requests.push_back(handler); }
    void handleResponse(HttpResponse, ResponseHandler handler) override
    {
        _held.responses.push_back(handler);
    }
    void handleError(HttpError, ErrorHandler handler) override { _held.errors.push_back(handler); }

private:
    Held &_held;
};

TEST(QueuedHttpInterceptor, AnAnswerAfterReleaseNeitherPassesOnNorStartsTheNextItem)
{
    for (const bool releasedFirst : {false, true}) {
        SCOPED_TRACE(releasedFirst ? "released before the answers" : "answered while alive");
        HoldingInterceptor::Held held;
        int passedOn = 0;
        RequestHandler toRequest{[&](HttpRequest) { ++passedOn; }, [&](HttpResponse) { ++passedOn; },
                                 [&](HttpError) { ++passedOn; }};
        ResponseHandler toResponse{[&](HttpResponse) { ++passedOn; }, [&](HttpError) { ++passedOn; }};
        ErrorHandler toError{[&](HttpError) { ++passedOn; }, [&](HttpResponse) { ++passedOn; }};
        auto interceptor = std::make_unique<HoldingInterceptor>(held);
        for (int i = 0; i < 2; ++i) {
            interceptor->onRequest(HttpRequest{}, toRequest);
            interceptor->onResponse(HttpResponse{}, toResponse);
            interceptor->onError(HttpError{}, toError);
        }
        // One item a phase runs; the second waits for the first's handler.
        ASSERT_EQ(held.requests.size(), 1u);
        ASSERT_EQ(held.responses.size(), 1u);
        ASSERT_EQ(held.errors.size(), 1u);
        if (releasedFirst)
            interceptor.reset();
        held.requests.front().next(HttpRequest{});
        held.responses.front().reject(HttpError{});
        held.errors.front().resolve(HttpResponse{});
        EXPECT_EQ(passedOn, releasedFirst ? 0 : 3);
        const std::size_t started = releasedFirst ? 1u : 2u;
        EXPECT_EQ(held.requests.size(), started);
        EXPECT_EQ(held.responses.size(), started);
        EXPECT_EQ(held.errors.size(), started);
    }
}

TEST(HttpRequestUrl, OriginOfTheBaseAddress)
{
    HttpRequest r;
    r.baseUrl = QStringLiteral("https://api.example.com");
    r.path = QStringLiteral("/users/me");
    EXPECT_TRUE(r.isToBaseOrigin());
    r.path = QStringLiteral("https://api.example.com:443/x");
    EXPECT_TRUE(r.isToBaseOrigin());
    for (const char *other : {"https://bucket.storage.example.com/x", "http://api.example.com/x",
                              "https://api.example.com:8443/x", "https://api.example.com.evil.test/x"}) {
        r.path = QString::fromLatin1(other);
        EXPECT_FALSE(r.isToBaseOrigin()) << other;
    }
}

TEST(HttpRequestUrl, JoinsBasePathAndQuery)
{
    HttpRequest r;
    r.baseUrl = QStringLiteral("http://host:1/api/");
    r.path = QStringLiteral("conversations/a%2Fb/history");
    r.query.addQueryItem(QStringLiteral("cursor"), QStringLiteral("c 1"));
    EXPECT_EQ(r.url().toString(QUrl::FullyEncoded),
              QStringLiteral("http://host:1/api/conversations/a%2Fb/history?cursor=c%201"));
}

} // namespace
