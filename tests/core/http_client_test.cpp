#include "core/http/http_client.h"
#include "dev_server.h"
#include "wait.h"

#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>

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
} // namespace

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new osvara::test::DevServer;
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { client.setBaseUrl(server->url().toString()); }
    static inline osvara::test::DevServer *server = nullptr;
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

TEST(HttpRequestUrl, JoinsBasePathAndQuery)
{
    HttpRequest r;
    r.baseUrl = QStringLiteral("http://host:1/api/");
    r.path = QStringLiteral("conversations/a%2Fb/history");
    r.query.addQueryItem(QStringLiteral("cursor"), QStringLiteral("c 1"));
    EXPECT_EQ(r.url().toString(QUrl::FullyEncoded),
              QStringLiteral("http://host:1/api/conversations/a%2Fb/history?cursor=c%201"));
}
