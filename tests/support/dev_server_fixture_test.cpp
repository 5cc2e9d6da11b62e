// The shared fixture of the stand-in backend's suites: a test begins on the suite's backend with the
// previous test's scripted failures and request log gone; a signed-in user holds the backend's
// tokens; the session's client and a fixed-token client sign their requests with the token given.
#include "core/http/http_client.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "fixed_bearer_interceptor.h"
#include "session_env.h"
#include "wait.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

using namespace osvara;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

// `server` is static and shared by the suite, while `env` is made anew for each test.
class DevServerFixture : public test::DevServerSuite<> {
protected:
    // The paths the backend logged, in order.
    QStringList loggedPaths(const QString &method = {}, const QString &pathPrefix = {})
    {
        QStringList out;
        for (const QJsonObject &r : server->requests(method, pathPrefix))
            out << r[u"path"_s].toString();
        return out;
    }

    test::SessionEnv env;
};

TEST_F(DevServerFixture, TheNextTestFindsTheSameBackendWithoutTheLastOnesFailuresOrLog)
{
    // Kept to show further down that the reset reached the same running backend and not a new one.
    const int port = server->port();
    // Two failures are scripted and the request below uses up one. The other is still pending when
    // SetUp runs, so the reset has something to clear.
    server->post(u"/__control/fail"_s, {{u"path"_s, u"/health"_s}, {u"status"_s, 503}, {u"times"_s, 2}});
    EXPECT_NE(server->get(u"/health"_s).value(u"status"_s).toString(), u"ok"_s);
    (void)server->post(u"/echo/unrouted"_s); // logged although no route answers it
    // The list is exact because the /__control calls are not logged: of the three requests so far
    // only two appear.
    ASSERT_EQ(loggedPaths(), (QStringList{u"/health"_s, u"/echo/unrouted"_s}));
    EXPECT_EQ(loggedPaths(u"POST"_s), QStringList{u"/echo/unrouted"_s});
    EXPECT_EQ(loggedPaths({}, u"/he"_s), QStringList{u"/health"_s});
    // Both filters must hold at once. The one path under /echo was a POST, so asking for GET
    // leaves nothing.
    EXPECT_TRUE(loggedPaths(u"GET"_s, u"/echo"_s).isEmpty());

    SetUp(); // as the suite's next test begins
    // A failed ASSERT inside SetUp returns from SetUp alone, so this body has to stop itself.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(server->port(), port);
    EXPECT_TRUE(loggedPaths().isEmpty());
    EXPECT_EQ(server->get(u"/health"_s).value(u"status"_s).toString(), u"ok"_s); // the second failure is gone
}

TEST_F(DevServerFixture, ASignedInUserHoldsTheBackendsUserAndTokens)
{
    const QJsonObject both = test::signIn(*server, u"Both@Example.com"_s);
    ASSERT_TRUE(session::QentAuth::isLoggeIn());
    // Compared with the backend's own reply, so the id and both tokens must have passed through
    // login unchanged.
    EXPECT_EQ(session::QentAuth::curentUser()->id,
              std::optional<QString>(both[u"user"_s][u"id"_s].toString()));
    EXPECT_EQ(session::QentAuth::token(), std::optional<QString>(both[u"accessToken"_s].toString()));
    EXPECT_EQ(session::QentAuth::refreshTokenValue(),
              std::optional<QString>(both[u"refreshToken"_s].toString()));

    (void)await(session::QentAuth::logout());
    // The reply still contains an access token, but signIn withholds it from the session. The user
    // counts as logged in on the refresh token alone, and token() is empty.
    const QJsonObject refreshOnly =
        test::signIn(*server, u"refresh@example.com"_s, test::StoredTokens::refreshOnly);
    ASSERT_TRUE(session::QentAuth::isLoggeIn());
    EXPECT_EQ(session::QentAuth::curentUser()->id,
              std::optional<QString>(refreshOnly[u"user"_s][u"id"_s].toString()));
    EXPECT_EQ(session::QentAuth::token(), std::nullopt);
    EXPECT_EQ(session::QentAuth::refreshTokenValue(),
              std::optional<QString>(refreshOnly[u"refreshToken"_s].toString()));
}

// One way of giving a client its address and token. `prepare` gets a bare client and returns the
// token that the backend should then see.
struct ClientCase {
    const char *name;
    // Makes the client ready given the signed-in reply; the token its requests should carry.
    std::function<QString(core::HttpClient &, test::DevServer &, const QJsonObject &)> prepare;
};

class SignedClients : public DevServerFixture, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(SignedClients, RequestsReachTheBackendWithTheToken)
{
    // Signs in for every case, also the one with a fixed token, so that a client wrongly using the
    // session's token would be noticed.
    const QJsonObject signedIn = test::signIn(*server, u"client@example.com"_s);
    core::HttpClient client;
    const QString token = GetParam().prepare(client, *server, signedIn);
    // An empty token would reduce the last comparison to a bare "Bearer " and prove little.
    ASSERT_FALSE(token.isEmpty());
    const core::HttpResult reply = await(client.get(u"/users/me"_s));
    ASSERT_TRUE(reply.hasValue()) << reply.error().message.toStdString();
    const QList<QJsonObject> requests = server->requests();
    // Signing in and fetching the other user's token go through /__control and are not logged, so
    // the client's own request is the single entry.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][u"path"_s].toString(), u"/users/me"_s);
    // Read from the backend's log, so it is the header as it arrived and not as the client meant
    // to send it.
    EXPECT_EQ(requests[0][u"headers"_s][u"authorization"_s].toString(), u"Bearer "_s + token);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignedClients,
    ::testing::Values(ClientCase{"session",
                                 [](core::HttpClient &client, test::DevServer &server, const QJsonObject &s) {
                                     // The interceptor takes its token from the session, where
                                     // signIn stored the one returned here.
                                     test::connectWithSession(client, server);
                                     return s[u"accessToken"_s].toString();
                                 }},
                      ClientCase{"fixedToken",
                                 [](core::HttpClient &client, test::DevServer &server, const QJsonObject &) {
                                     // Another user's token: the client signs with it, not with the
                                     // session's.
                                     QString other = server
                                                         .post(u"/__control/auth/session"_s,
                                                               {{u"email"_s, u"other@example.com"_s}})
                                                         .value(u"accessToken"_s)
                                                         .toString();
                                     // Set up by hand instead of through connectWithSession, which
                                     // would add the session's interceptor as well.
                                     client.setBaseUrl(server.url().toString());
                                     client.addInterceptor(
                                         std::make_shared<test::FixedBearerInterceptor>(other));
                                     return other;
                                 }}),
    [](const ::testing::TestParamInfo<ClientCase> &p) { return std::string(p.param.name); });

} // namespace
