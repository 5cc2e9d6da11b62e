// The session facade against the stand-in backend: single-flight renewal, failure reasons,
// the guard against outdated replies, storage of tokens and user, and a locked keychain.
#include "core/device/platform_information.h"
#include "core/device/qent_device_info.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_keys.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "session_env.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using session::AuthRefreshFailureReason;
using session::JwtController;
using session::JwtState;
using session::QentAuth;

namespace {

// Sets up a session environment of its own for each test. The server comes from DevServerSuite,
// while the keychain, storage and memory that the tests look into are reached through SessionEnv.
class QentAuthTest : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so its work is complete when the session environment is
        // built.
        DevServerSuite::SetUp();
        env = std::make_unique<test::SessionEnv>();
    }
    void TearDown() override { env.reset(); }

    // A real session of the backend: tokens stored as a sign-in stores them.
    QJsonObject signIn(const QString &email = u"a@b.co"_s) { return test::signIn(*server, email); }
    // Counts by the server's own request log, where each comparison adds 0 or 1 to the sum.
    // Callers compare the result with an absolute 1 or 0, so renewals logged before the test would
    // spoil it.
    int count(const QString &path)
    {
        int n = 0;
        for (const auto &r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            n += r.toObject().value(u"path"_s).toString() == path;
        return n;
    }
    QString base() const { return server->url().toString(); }

    std::unique_ptr<test::SessionEnv> env;
};

TEST_F(QentAuthTest, ConcurrentRenewalsShareOneRequestAndOneResult)
{
    const QJsonObject s = signIn();
    // Both renewals start before either is settled. Settling the first one in between would let it
    // finish, and the second would then have nothing to join.
    auto first = QentAuth::refreshAccessToken(base());
    auto second = QentAuth::refreshAccessToken(base());
    const auto a = test::settle(first);
    const auto b = test::settle(second);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a, b);
    // A renewal that merely handed back the stored token would satisfy the equality above, so the
    // new token must also differ from the one of the sign-in.
    EXPECT_NE(*a, s.value(u"accessToken"_s).toString());
    EXPECT_EQ(QentAuth::token(), a);
    // Equal results do not prove a shared request. The server's log does.
    EXPECT_EQ(count(session::kRefreshPath), 1);
    // The rotated refresh token is stored in both homes.
    EXPECT_NE(env->keychain->values().value(session::kRefreshTokenKey),
              s.value(u"refreshToken"_s).toString());
    // The keychain and the facade have to agree on the rotated token. If one kept the old one, a
    // later renewal could send a token already replaced.
    EXPECT_EQ(env->keychain->values().value(session::kRefreshTokenKey), QentAuth::refreshTokenValue());
    EXPECT_EQ(QentAuth::lastRefreshFailure(), AuthRefreshFailureReason::none);
}

TEST_F(QentAuthTest, RefusedRenewalIsRejectedAndRaisesExpiryOnce)
{
    signIn();
    // The spy is created after the sign-in, so state changes caused by signing in stay out of the
    // count checked below.
    QSignalSpy spy(&JwtController::internal(), &JwtController::jwtStateChanged);
    // The rule covers one refusal, which the single renewal below uses up.
    server->post(u"/__control/auth/reject-refresh"_s, {{u"times"_s, 1}});
    EXPECT_FALSE(test::settle(QentAuth::refreshAccessToken(base())).has_value());
    EXPECT_EQ(QentAuth::lastRefreshFailure(), AuthRefreshFailureReason::rejected);
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::expired);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(QentAuth::isLoggeIn()); // the wrapper logs out, not the renewal
}

// Runs the same checks for two kinds of failure: parameter 0 is an answer with status 500,
// parameter 1 an answer that comes too late.
class QentAuthTemporaryTest : public QentAuthTest, public ::testing::WithParamInterface<int> {};

TEST_P(QentAuthTemporaryTest, ServerErrorsAndTimeOutsKeepTheSession)
{
    signIn();
    if (GetParam() == 0) {
        server->post(u"/__control/fail"_s, {{u"path"_s, session::kRefreshPath}, {u"status"_s, 500}});
    } else {
        // The client waits 200 ms and the server answers after 2000 ms, so the renewal gives up
        // long before the reply is due.
        QentAuth::setRefreshTimeoutForTesting(200);
        server->post(u"/__control/fail"_s, {{u"path"_s, session::kRefreshPath}, {u"delayMs"_s, 2000}});
    }
    EXPECT_FALSE(test::settle(QentAuth::refreshAccessToken(base())).has_value());
    EXPECT_EQ(QentAuth::lastRefreshFailure(), AuthRefreshFailureReason::temporary);
    // An unchanged state is what separates a temporary failure from a refusal: the session and its
    // refresh token stay usable for another attempt.
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none);
    EXPECT_TRUE(QentAuth::isLoggeIn());
    EXPECT_TRUE(QentAuth::refreshTokenValue().has_value());
}

// GoogleTest accepts letters, digits and underscores in these names, and they have to be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Failures, QentAuthTemporaryTest, ::testing::Values(0, 1),
                         [](const auto &p) { return p.param == 0 ? "status500" : "timeout"; });

TEST_F(QentAuthTest, UnreadableReplyIsRejected)
{
    signIn();
    // The reply has status 200 and both tokens but no expiry times, so it cannot be read as a
    // renewal. The test expects this to end the session like a refusal, not to count as temporary
    // like the status 500 above.
    server->post(u"/__control/fail"_s,
                 {{u"path"_s, session::kRefreshPath},
                  {u"status"_s, 200},
                  {u"body"_s, QJsonObject{{u"statusCode"_s, 200},
                                          {u"data"_s, QJsonObject{{u"accessToken"_s, u"a"_s},
                                                                  {u"refreshToken"_s, u"r"_s}}}}}});
    EXPECT_FALSE(test::settle(QentAuth::refreshAccessToken(base())).has_value());
    EXPECT_EQ(QentAuth::lastRefreshFailure(), AuthRefreshFailureReason::rejected);
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::expired);
}

TEST_F(QentAuthTest, NoRefreshTokenAndNoUserRaisesNothing)
{
    // No sign-in comes first, so there is neither a token to send nor a user whose session could
    // expire. The renewal has to fail before any request leaves, which the count of 0 confirms.
    EXPECT_FALSE(test::settle(QentAuth::refreshAccessToken(base())).has_value());
    EXPECT_EQ(QentAuth::lastRefreshFailure(), AuthRefreshFailureReason::missingRefreshToken);
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none);
    EXPECT_EQ(count(session::kRefreshPath), 0);
}

TEST_F(QentAuthTest, NoRefreshTokenWithCachedUserExpiresTheSession)
{
    // The cached user is the one difference from the test before: a user without a refresh token
    // is a session that cannot go on, so the state becomes expired.
    test::SessionEnv::cacheUser();
    EXPECT_FALSE(test::settle(QentAuth::refreshAccessToken(base())).has_value());
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::expired);
}

TEST_F(QentAuthTest, SignInDuringRenewalWinsOverTheOutdatedReply)
{
    signIn(u"old@b.co"_s);
    // The first round lets the outdated renewal succeed, the second lets it be refused. Neither
    // outcome may touch the session signed in meanwhile.
    for (const int status : {200, 401}) {
        // The delay of 400 ms holds the renewal's reply back, leaving time for the sign-in below
        // to finish first. The rule sets no status, so the answer itself stays the server's.
        QJsonObject rule{{u"path"_s, session::kRefreshPath}, {u"delayMs"_s, 400}};
        if (status == 401)
            server->post(u"/__control/auth/reject-refresh"_s, {{u"times"_s, 1}});
        server->post(u"/__control/fail"_s, rule);
        // Started but not settled, so the renewal is under way with the earlier session's refresh
        // token when the new sign-in replaces it.
        auto renewal = QentAuth::refreshAccessToken(base());
        const QJsonObject fresh = signIn(u"new%1@b.co"_s.arg(status));
        const auto result = test::settle(renewal);
        // The waiting caller receives the new sign-in's access token, even when the server refused
        // the old refresh token, and can carry on with the current session.
        EXPECT_EQ(result, fresh.value(u"accessToken"_s).toString()) << status;
        EXPECT_EQ(QentAuth::token(), fresh.value(u"accessToken"_s).toString()) << status;
        EXPECT_EQ(QentAuth::refreshTokenValue(), fresh.value(u"refreshToken"_s).toString()) << status;
        // In the round with 401 this shows that a late refusal of the old token does not expire
        // the new session.
        EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none) << status;
    }
}

TEST_F(QentAuthTest, LoginWithEmptyAccessTokenReadsAsNoToken)
{
    test::settle(QentAuth::login({{u"id"_s, u"7"_s}}, std::nullopt, u""_s));
    // The default tells a key that was not written from one that was: without it, value() gives a
    // null QString for a missing key.
    EXPECT_EQ(env->keychain->values().value(core::Env::token(), u"unset"_s), u""_s);
    EXPECT_FALSE(QentAuth::token().has_value());
    EXPECT_TRUE(QentAuth::isLoggeIn());
}

TEST_F(QentAuthTest, LoginTrimsTheRefreshTokenAndIdentifiesTheUser)
{
    QString identified;
    int flushed = 0;
    QentAuth::setAnalyticsHooks({[&](const QString &id) { identified = id; }, [&] { ++flushed; }, {}, {}});
    // The id comes as the number 42 under "_id" and must reach the analytics hook as the text
    // "42". The refresh token "  r1 " must be stored as "r1".
    test::settle(QentAuth::login({{u"_id"_s, 42}}, u"  r1 "_s, u"a1"_s));
    EXPECT_EQ(env->keychain->values().value(session::kRefreshTokenKey), u"r1"_s);
    EXPECT_EQ(QentAuth::refreshTokenValue(), u"r1"_s);
    EXPECT_EQ(identified, u"42"_s);
    EXPECT_EQ(flushed, 1);
}

TEST_F(QentAuthTest, CachedUserIsReadFromAMirrorHoldingJsonText)
{
    // The cache is given plain text instead of an object, so currentUserJson() has to parse it
    // before "id" can be read.
    core::QentMemoryCache::instance().set(core::Env::currentUser(), u"{\"id\":\"u\"}"_s);
    ASSERT_TRUE(QentAuth::currentUserJson().has_value());
    EXPECT_EQ(QentAuth::currentUserJson()->value(u"id"_s).toString(), u"u"_s);
}

TEST_F(QentAuthTest, CachedUserReadsAsTheCurrentUserRecord)
{
    // The sign-in form of the user, with its nulls, is a session; a record of the wrong kinds is not.
    test::SessionEnv::cacheUser({{u"id"_s, u"u1"_s},
                                 {u"email"_s, QJsonValue::Null},
                                 {u"firstname"_s, QJsonValue::Null},
                                 {u"lastname"_s, QJsonValue::Null},
                                 {u"onboardingCompleted"_s, true}});
    ASSERT_TRUE(QentAuth::curentUser().has_value());
    EXPECT_EQ(QentAuth::curentUser()->id, u"u1"_s);
    EXPECT_TRUE(QentAuth::curentUser()->onboardingCompleted);
    // Emptied between the two records, so that the valid user cannot answer from memory for the
    // broken one.
    core::QentMemoryCache::instance().deleteAll();
    // The email is a number, where the record above shows that null is accepted. One field of the
    // wrong kind makes the whole user unreadable, and with it the session.
    test::SessionEnv::cacheUser({{u"id"_s, u"u1"_s}, {u"email"_s, 5}});
    EXPECT_FALSE(QentAuth::isLoggeIn());
}

TEST_F(QentAuthTest, UndecodableStoredUserIsNoSession)
{
    // Written straight to storage, past the facade, as damaged data would be found there. It must
    // read as signed out.
    core::QentStorage::instance().store(core::Env::currentUser(), u"{not json"_s);
    EXPECT_FALSE(QentAuth::isLoggeIn());
}

TEST_F(QentAuthTest, LogoutWithoutUserStillClearsBothTokens)
{
    core::QentStorage::instance().store(session::kComposerCatalogKey, u"[]"_s);
    core::QentStorage::instance().store(u"mini_app_catalog_v2:user-1"_s, u"[]"_s);
    test::settle(QentAuth::login({{u"id"_s, u"user-1"_s}}, u"r"_s, u"a"_s));
    // The user record is removed after the login, so logout finds tokens but no user.
    core::QentStorage::instance().deleteKey(core::Env::currentUser(), true);
    ASSERT_TRUE(test::settle(QentAuth::logout()).hasValue());
    EXPECT_FALSE(core::QentStorage::instance().read(session::kComposerCatalogKey).has_value());
    // The catalogue under the user's own key stays in this case, where no user record was left,
    // while the composer catalogue above is removed.
    EXPECT_TRUE(core::QentStorage::instance().read(u"mini_app_catalog_v2:user-1"_s).has_value());
    EXPECT_TRUE(env->keychain->values().isEmpty());
    EXPECT_FALSE(QentAuth::token().has_value());
    EXPECT_FALSE(QentAuth::refreshTokenValue().has_value());
}

TEST_F(QentAuthTest, LockedKeychainKeepsTheSessionInMemoryAndSaysSo)
{
    // Locked before the sign-in, so its tokens cannot reach the keychain and have to be served
    // from memory.
    env->keychain->setUnavailable(true);
    QSignalSpy notice(&session::SessionNotices::instance(),
                      &session::SessionNotices::keychainUnavailableChanged);
    const QJsonObject s = signIn();
    // One notice is expected although the sign-in has two tokens to store.
    EXPECT_EQ(notice.count(), 1);
    EXPECT_EQ(QentAuth::token(), s.value(u"accessToken"_s).toString());
    // Renewal works from the memory mirror.
    const auto renewed = test::settle(QentAuth::refreshAccessToken(base()));
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(notice.count(), 1); // said once
}

// Without a keychain nothing could renew the session after a restart, so the user is not stored
// either: the next start is signed out instead of stuck on a session it cannot use.
TEST_F(QentAuthTest, LockedKeychainAtSignInKeepsTheUserOutOfStorage)
{
    env->keychain->setUnavailable(true);
    signIn();
    EXPECT_TRUE(QentAuth::isLoggeIn());
    EXPECT_FALSE(core::QentStorage::instance().read(core::Env::currentUser()).has_value());
    // An update of the user has to follow the same rule as the sign-in: the new first name shows
    // in memory, and storage stays without a user.
    QentAuth::updateCurrentUser(QJsonObject{{u"id"_s, u"user-1"_s}, {u"firstname"_s, u"Ada"_s}});
    EXPECT_FALSE(core::QentStorage::instance().read(core::Env::currentUser()).has_value());
    EXPECT_EQ(QentAuth::curentUser()->firstname, u"Ada"_s);

    core::QentMemoryCache::instance().deleteAll(); // the next start
    EXPECT_FALSE(QentAuth::isLoggeIn());

    // With the keychain back, a sign-in is stored again.
    env->keychain->setUnavailable(false);
    signIn();
    EXPECT_TRUE(core::QentStorage::instance().read(core::Env::currentUser()).has_value());
}

TEST_F(QentAuthTest, LockedKeychainAtStartIsNotASignOut)
{
    test::SessionEnv::cacheUser();
    // The user is known but the refresh token cannot be read. With a readable keychain and no
    // token the same user would expire; here the token may still exist, so the failure counts as
    // temporary.
    env->keychain->setUnavailable(true);
    EXPECT_FALSE(test::settle(QentAuth::refreshAccessToken(base())).has_value());
    EXPECT_EQ(QentAuth::lastRefreshFailure(), AuthRefreshFailureReason::temporary);
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none);
    EXPECT_TRUE(QentAuth::isLoggeIn());
    EXPECT_TRUE(session::SessionNotices::instance().keychainUnavailable());
}

TEST_F(QentAuthTest, DeviceHeadersFollowTheDeviceInformation)
{
    EXPECT_TRUE(QentAuth::deviceHeaders().isEmpty()); // no holder
    auto info = std::make_shared<core::QentDeviceInfo>();
    // The holder is handed over while empty and filled further down through the same shared
    // pointer. The headers must therefore be built from its content at the time of the call.
    QentAuth::setDeviceInfo(info);
    EXPECT_TRUE(QentAuth::deviceHeaders().isEmpty()); // a holder, still empty
    core::PlatformFacts f = core::PlatformInformation::macOSExample();
    f.appName = u"Osvara"_s;
    f.version = u"1.2.3"_s;
    f.os = u"Linux"_s;
    f.model = u"x86_64-pc"_s;
    f.deviceId = u"  dev-1 "_s;
    // The lambda holds its own copy of the facts. The override has to be in place while
    // initialize() runs, and is cleared right after so that later tests do not see it.
    core::PlatformInformation::setOverride([f] { return std::optional<core::PlatformFacts>(f); });
    info->information = core::AppDeviceInformation::initialize().value();
    core::PlatformInformation::clearOverride();
    const session::HeaderList headers = QentAuth::deviceHeaders();
    ASSERT_EQ(headers.size(), 3);
    EXPECT_EQ(headers[0], qMakePair(u"user-agent"_s, u"Osvara/1.2.3 (Linux; x86_64-pc)"_s));
    EXPECT_EQ(headers[1].first, u"x-device-meta"_s);
    // Just the beginning is compared, which fixes the order of the first keys without tying the
    // test to the example's other facts.
    EXPECT_TRUE(headers[1].second.startsWith(u"{\"appName\":\"Osvara\",\"appVersion\":\"1.2.3\""_s))
        << qPrintable(headers[1].second);
    // The device id was set as "  dev-1 " and is sent without the spaces.
    EXPECT_EQ(headers[2], qMakePair(u"x-device-id"_s, u"dev-1"_s));
}

} // namespace
