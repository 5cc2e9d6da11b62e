// The shared client's interceptors against the stand-in backend: bearer token, one renewal for a
// burst of refused requests, the friendly errors, the auth paths, content type and device headers.
#include "core/device/platform_information.h"
#include "core/device/qent_device_info.h"
#include "core/http/http_client.h"
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/interceptor/content_type_interceptor.h"
#include "core/interceptor/user_agent_interceptor.h"
#include "core/service/qentAuth/session_keys.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "session_env.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using session::JwtController;
using session::JwtState;
using session::QentAuth;

namespace {

// Puts one HttpClient with the three session interceptors in front of the inherited server. Tests
// act through the client, then judge the outcome by the server's own record of what arrived, so a
// missing renewal or an extra repeat shows up as a wrong count.
class InterceptorTest : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that what it prepares is in place before server->url() is
        // read for the client's base URL.
        DevServerSuite::SetUp();
        env = std::make_unique<test::SessionEnv>();
        client = std::make_unique<core::HttpClient>();
        client->setBaseUrl(server->url().toString());
        client->addInterceptor(std::make_shared<session::ContentTypeInterceptor>());
        client->addInterceptor(std::make_shared<session::BearerTokenInterceptor>());
        client->addInterceptor(std::make_shared<session::UserAgentInterceptor>());
    }
    // Releases in the reverse order of SetUp, so the client and its interceptors do not outlive
    // the session environment they were created in.
    void TearDown() override
    {
        client.reset();
        env.reset();
    }

    // With storeAccess false only the refresh token is stored, which leaves a session that has to
    // renew before it can send a bearer at all.
    QJsonObject signIn(const QString &email = u"i@b.co"_s, bool storeAccess = true)
    {
        return test::signIn(*server, email,
                            storeAccess ? test::StoredTokens::both : test::StoredTokens::refreshOnly);
    }
    // Filters the server's record by exact, case-sensitive path and keeps its order. Tests count
    // on that order when they read entry 0 as the first sending and entry 1 as the repeat or the
    // next request.
    QJsonArray requests(const QString &path)
    {
        QJsonArray out;
        for (const auto &r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            if (r.toObject().value(u"path"_s).toString() == path)
                out.append(r);
        return out;
    }
    // The lookup is case-sensitive, so names are given in lower case as the record holds them. An
    // absent header reads as an empty string, the same as an empty one; tests of absence therefore
    // ask the headers object with contains().
    static QString header(const QJsonValue &request, const QString &name)
    {
        return request.toObject().value(u"headers"_s).toObject().value(name).toString();
    }

    // Declared before the client, so that member destruction too would take the client down first.
    std::unique_ptr<test::SessionEnv> env;
    std::unique_ptr<core::HttpClient> client;
};

// Twenty refusals must share a single renewal and then each be repeated with its result: 20 first
// sendings plus 20 repeats make the 40 entries expected below.
TEST_F(InterceptorTest, BurstOfRequestsWithExpiredTokenCostsOneRenewal)
{
    signIn();
    server->post(u"/__control/auth/expire-access"_s);
    std::vector<core::Future<core::HttpResult>> calls;
    // The calls are started without settling any in between. Waiting for each one here would let
    // the first renewal serve the rest, and nothing would overlap.
    for (int i = 0; i < 20; ++i)
        calls.push_back(client->get(u"/users/me"_s));
    const auto results = test::settle(core::whenAll(calls), 30000);
    ASSERT_EQ(results.size(), 20u);
    // On failure the message shows the HTTP status, or -1 when the error carries no response.
    for (const auto &r : results)
        EXPECT_TRUE(r.hasValue()) << (r ? 0 : r.error().response ? r.error().response->statusCode : -1);
    EXPECT_EQ(requests(session::kRefreshPath).size(), 1);
    EXPECT_EQ(requests(u"/users/me"_s).size(), 40); // each refused once, repeated once
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none);
}

// The renewal happens ahead of the request rather than after a refusal, which is why /users/me is
// recorded once and not twice.
TEST_F(InterceptorTest, MissingAccessTokenIsRenewedBeforeTheRequest)
{
    signIn(u"i@b.co"_s, false);
    const auto result = test::settle(client->get(u"/users/me"_s));
    ASSERT_TRUE(result.hasValue());
    const auto sent = requests(u"/users/me"_s);
    ASSERT_EQ(sent.size(), 1);
    // The token is read after the call, so this compares the sent bearer with the one the renewal
    // stored.
    EXPECT_EQ(header(sent[0], u"authorization"_s), u"Bearer "_s + *QentAuth::token());
    EXPECT_EQ(requests(session::kRefreshPath).size(), 1);
}

TEST_F(InterceptorTest, SignedOutRequestGoesWithoutAuthorization)
{
    const auto result = test::settle(client->get(u"/health"_s));
    ASSERT_TRUE(result.hasValue());
    // Asks for the key itself, since header() could not tell a missing authorization from an empty
    // one.
    EXPECT_FALSE(
        requests(u"/health"_s)[0].toObject().value(u"headers"_s).toObject().contains(u"authorization"_s));
    EXPECT_EQ(requests(session::kRefreshPath).size(), 0);
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none);
}

// A logout reads the bearer before it clears the session; the request that leaves afterwards
// keeps that bearer and renews nothing.
TEST_F(InterceptorTest, ARequestBringingItsBearerKeepsItOnceTheSessionIsCleared)
{
    signIn();
    // Copied out before the logout, because QentAuth::token() has no value afterwards and the
    // request below still needs the old bearer.
    const QString token = QentAuth::token().value_or(QString());
    ASSERT_FALSE(token.isEmpty());
    (void)test::settle(QentAuth::logout());
    ASSERT_FALSE(QentAuth::token().has_value());
    core::HttpRequest request;
    request.method = "DELETE";
    request.path = u"/users/push-registrations/current"_s;
    request.json = QJsonObject{{u"installationId"_s, u"inst-1"_s}};
    // Set on the request before the interceptors see it. With the session already cleared, the
    // header found on the server can only come from here.
    request.setHeader(u"authorization"_s, u"Bearer "_s + token);
    const auto result = test::settle(client->fetch(request));
    EXPECT_TRUE(result.hasValue()) << (result                    ? 0
                                       : result.error().response ? result.error().response->statusCode
                                                                 : -1);
    const auto sent = requests(u"/users/push-registrations/current"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(header(sent[0], u"authorization"_s), u"Bearer "_s + token);
    EXPECT_EQ(requests(session::kRefreshPath).size(), 0);
}

// Adds a path parameter to the fixture, so each path runs with its own client and session.
class AuthPathTest : public InterceptorTest, public ::testing::WithParamInterface<const char *> {};

// A 401 from an auth path comes back as it is: the backend's own message survives instead of the
// expired-session text, and neither a renewal nor a repeat follows, although a signed-in session
// is there to renew.
TEST_P(AuthPathTest, AuthPathsAreNeverRenewedFor)
{
    signIn();
    const QString path = QString::fromUtf8(GetParam());
    server->post(u"/__control/fail"_s, {{u"path"_s, path}, {u"status"_s, 401}});
    const auto result = test::settle(client->post(path, QJsonObject{{u"idToken"_s, u"x"_s}}));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().response->statusCode, 401);
    EXPECT_EQ(result.error().response->data.toObject().value(u"message"_s).toString(), u"Scripted failure"_s);
    // For /AUTH/REFRESH this count and the next stay apart because requests() compares case. The
    // upper-case spelling is there to show that the client recognises an auth path however it is
    // written.
    EXPECT_EQ(requests(session::kRefreshPath).size(), 0); // no renewal of its own
    EXPECT_EQ(requests(path).size(), 1);                  // and no repeat
}

// Cases are named by index because GoogleTest allows only letters, digits and underscores in a
// name, and the paths contain slashes.
INSTANTIATE_TEST_SUITE_P(Paths, AuthPathTest,
                         ::testing::Values("/auth/google", "/auth/apple", "/AUTH/REFRESH"),
                         [](const auto &p) { return std::to_string(p.index); });

TEST_F(InterceptorTest, ForbiddenIsRenewedForLikeUnauthorized)
{
    signIn();
    // Without "times" the scripted refusal is used up by the first sending, so the repeat gets the
    // normal answer.
    server->post(u"/__control/fail"_s, {{u"path"_s, u"/users/me"_s}, {u"status"_s, 403}});
    const auto result = test::settle(client->get(u"/users/me"_s));
    EXPECT_TRUE(result.hasValue());
    EXPECT_EQ(requests(session::kRefreshPath).size(), 1);
    const auto sent = requests(u"/users/me"_s);
    ASSERT_EQ(sent.size(), 2);
    // The repeat has to carry the token stored by the renewal, not the one that was refused, and
    // still have its content type.
    EXPECT_EQ(header(sent[1], u"authorization"_s), u"Bearer "_s + *QentAuth::token());
    EXPECT_EQ(header(sent[1], u"content-type"_s), u"application/json"_s);
}

TEST_F(InterceptorTest, RepeatRefusedAgainIsNotRepeatedAThirdTime)
{
    signIn();
    // Two refusals cover the first sending and its repeat. A third sending would succeed, so a
    // failed result with two entries proves that the client stopped there.
    server->post(u"/__control/fail"_s, {{u"path"_s, u"/users/me"_s}, {u"status"_s, 401}, {u"times"_s, 2}});
    const auto result = test::settle(client->get(u"/users/me"_s));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(requests(u"/users/me"_s).size(), 2);
    // Being refused again after a renewal marks the session as expired. The friendly text then
    // stands both in the error's message and in the response body, where it replaces the
    // backend's.
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::expired);
    EXPECT_EQ(result.error().message, u"Your session has expired. Please sign in again."_s);
    EXPECT_EQ(result.error().response->data.toObject().value(u"message"_s).toString(),
              u"Your session has expired. Please sign in again."_s);
}

TEST_F(InterceptorTest, RefusedRenewalOfATextPageGivesTheExpiredEnvelope)
{
    signIn();
    // The refresh itself is turned down once, so the request is left with its original 401, whose
    // body is a page and not JSON.
    server->post(u"/__control/auth/reject-refresh"_s, {{u"times"_s, 1}});
    server->post(u"/__control/fail"_s,
                 {{u"path"_s, u"/users/me"_s}, {u"status"_s, 401}, {u"body"_s, u"<html>no</html>"_s}});
    const auto result = test::settle(client->get(u"/users/me"_s));
    ASSERT_FALSE(result.hasValue());
    // Compares the whole object: the HTML body has no message to replace, so an envelope with just
    // the status and the text takes its place.
    EXPECT_EQ(result.error().response->data.toObject(),
              (QJsonObject{{u"statusCode"_s, 401},
                           {u"message"_s, u"Your session has expired. Please sign in again."_s}}));
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::expired);
}

TEST_F(InterceptorTest, RenewalWithoutConnectionGivesTheConnectionMessage)
{
    signIn();
    server->post(u"/__control/fail"_s, {{u"path"_s, u"/users/me"_s}, {u"status"_s, 401}});
    // A 503 on the refresh path stands for a renewal that could not be carried out, as opposed to
    // one that was refused.
    server->post(u"/__control/fail"_s, {{u"path"_s, session::kRefreshPath}, {u"status"_s, 503}});
    const auto result = test::settle(client->get(u"/users/me"_s));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().response->data.toObject().value(u"message"_s).toString(),
              u"Please check your internet connection and try again."_s);
    // An outage must not end the session: the state stays none, where a refused renewal gives
    // expired.
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none);
}

TEST_F(InterceptorTest, ContentTypeIsJsonOrMultipart)
{
    ASSERT_TRUE(test::settle(client->get(u"/health"_s)).hasValue());
    EXPECT_EQ(header(requests(u"/health"_s)[0], u"content-type"_s), u"application/json"_s);

    core::HttpRequest upload;
    upload.method = "POST";
    upload.path = u"/health"_s;
    // QHttpMultiPart chooses the boundary, and the server can split the body only if the header
    // names that same boundary. Hence the check for the prefix "multipart/form-data; boundary="
    // rather than for a full value.
    upload.multipart = std::make_shared<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, u"form-data; name=\"f\""_s);
    part.setBody("x");
    upload.multipart->append(part);
    (void)test::settle(client->fetch(upload));
    // Only the headers matter here, so the answer to the upload is ignored. Entry 0 is the GET
    // above, entry 1 the upload.
    const auto sent = requests(u"/health"_s);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(header(sent[1], u"content-type"_s).startsWith(u"multipart/form-data; boundary="_s));
}

TEST_F(InterceptorTest, DeviceHeadersOnlyWithDeviceInformation)
{
    // Sent before any device information is set, as the baseline for the second request.
    ASSERT_TRUE(test::settle(client->get(u"/health"_s)).hasValue());
    const QJsonObject bare = requests(u"/health"_s)[0].toObject().value(u"headers"_s).toObject();
    EXPECT_FALSE(bare.contains(u"x-device-meta"_s));
    EXPECT_FALSE(bare.contains(u"x-device-id"_s));
    EXPECT_FALSE(bare.value(u"user-agent"_s).toString().startsWith(u"Osvara/"_s));

    auto info = std::make_shared<core::QentDeviceInfo>();
    core::PlatformFacts f = core::PlatformInformation::macOSExample();
    f.appName = u"Osvara"_s;
    // A single space is not empty, yet it must count as no id: x-device-meta is sent and
    // x-device-id is left out.
    f.deviceId = u" "_s;
    // The override is needed only while initialize() runs. The lambda holds a copy of the facts,
    // and clearing it straight afterwards keeps the example platform out of later tests.
    core::PlatformInformation::setOverride([f] { return std::optional<core::PlatformFacts>(f); });
    info->information = core::AppDeviceInformation::initialize().value();
    core::PlatformInformation::clearOverride();
    QentAuth::setDeviceInfo(info);
    ASSERT_TRUE(test::settle(client->get(u"/health"_s)).hasValue());
    const QJsonObject full = requests(u"/health"_s)[1].toObject().value(u"headers"_s).toObject();
    EXPECT_TRUE(full.value(u"user-agent"_s).toString().startsWith(u"Osvara/"_s));
    EXPECT_TRUE(full.contains(u"x-device-meta"_s));
    EXPECT_FALSE(full.contains(u"x-device-id"_s)); // blank id
}

} // namespace

namespace {

// Signed in and with device information set, the client has everything it could attach, so headers
// missing from the first request are missing because of its origin alone.
TEST_F(InterceptorTest, TokenAndDeviceHeadersStayWithTheServiceOrigin)
{
    signIn();
    auto info = std::make_shared<core::QentDeviceInfo>();
    core::PlatformFacts f = core::PlatformInformation::macOSExample();
    f.appName = u"Osvara"_s;
    core::PlatformInformation::setOverride([f] { return std::optional<core::PlatformFacts>(f); });
    info->information = core::AppDeviceInformation::initialize().value();
    core::PlatformInformation::clearOverride();
    QentAuth::setDeviceInfo(info);
    // The same server under another host name is another origin.
    const QString elsewhere = u"http://localhost:%1/health"_s.arg(server->url().port());
    ASSERT_TRUE(test::settle(client->get(elsewhere)).hasValue());
    ASSERT_TRUE(test::settle(client->get(u"/health"_s)).hasValue());
    const auto sent = requests(u"/health"_s);
    // Both requests reach the same server under the same path, so only their order tells them
    // apart: the localhost one first, the base URL one second.
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject foreign = sent[0].toObject().value(u"headers"_s).toObject();
    EXPECT_FALSE(foreign.contains(u"authorization"_s));
    EXPECT_FALSE(foreign.contains(u"x-device-meta"_s));
    EXPECT_FALSE(foreign.contains(u"x-device-id"_s));
    EXPECT_FALSE(foreign.value(u"user-agent"_s).toString().startsWith(u"Osvara/"_s));
    const QJsonObject own = sent[1].toObject().value(u"headers"_s).toObject();
    EXPECT_EQ(own.value(u"authorization"_s).toString(), u"Bearer "_s + *QentAuth::token());
    EXPECT_TRUE(own.contains(u"x-device-meta"_s));
}

// A 401 from elsewhere says nothing about this session's token. It is handed back unchanged, with
// no renewal and no second sending, even though a refresh token is available.
TEST_F(InterceptorTest, RefusalFromAnotherOriginIsNotRenewedFor)
{
    signIn();
    server->post(u"/__control/fail"_s,
                 {{u"method"_s, u"GET"_s}, {u"path"_s, u"/health"_s}, {u"status"_s, 401}});
    const auto result = test::settle(client->get(u"http://localhost:%1/health"_s.arg(server->url().port())));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().response->statusCode, 401);
    EXPECT_EQ(requests(session::kRefreshPath).size(), 0);
    EXPECT_EQ(requests(u"/health"_s).size(), 1);
}

} // namespace
