// Session expiry end to end against the stand-in backend: a refused renewal gives one notice and
// one full logout; logout runs every step even when one fails.
#include "core/events/qent_event.h"
#include "core/http/http_client.h"
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/interceptor/content_type_interceptor.h"
#include "core/service/qentAuth/session_keys.h"
#include "core/service/qentAuth/session_notices.h"
#include "core/service/qentFingerPrint/qent_finger_print.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "core/wrapper/sessionWrapper/qent_app_session.h"
#include "core/wrapper/sessionWrapper/session_wrapper.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "session_env.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using session::JwtController;
using session::JwtState;
using session::QentAppSession;
using session::QentAuth;

namespace {

// Runs logouts with participants that record instead of act: routes are collected and socket
// disconnects counted. The notification step throws in each logout, so a test that sees the route
// and the disconnect also shows that one failing step doesn't stop the others.
class SessionWrapperTest : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        env = std::make_unique<test::SessionEnv>();
        core::QentEventBus::instance().registerDefaults(env->keychain);
        queue().attachOverlay(&overlay);
        // Emptied before connect() starts watching, so a toast left by an earlier test isn't
        // recorded as one of this test's.
        queue().reset();
        shown.clear();
        connect();
        session::LogoutParticipants p;
        p.clearAllTo = [this](const QString &route) { routes << route; };
        p.disconnectSocket = [this] {
            ++disconnects;
            return core::Future<core::Done>::ready(core::Done{});
        };
        // Throws before there is a future to return, so the logout has to cope with an exception
        // from the call itself, not just with a failed result.
        p.disableNotificationRegistration = []() -> core::Future<core::Done> {
            throw std::runtime_error("offline");
        };
        QentAppSession::setParticipants(p);
    }
    void TearDown() override
    {
        // Recording stops before the queue is reset, since that can change the current toast.
        QObject::disconnect(watch);
        // The participants are static and their lambdas hold this fixture, so they have to be
        // replaced before it is destroyed.
        QentAppSession::setParticipants({});
        queue().reset();
        queue().detachOverlay(&overlay);
        env.reset();
    }
    void connect()
    {
        // Collects the title of each toast as it becomes current, so a repeated notice shows as a
        // second entry even after the first has gone. The current toast can be null when the
        // signal comes, hence the check.
        watch = QObject::connect(&queue(), &core::SnackbarQueue::currentChanged, &overlay, [this] {
            if (queue().current())
                shown << queue().current()->view().titleText.text;
        });
    }
    static core::SnackbarQueue &queue() { return core::SnackbarQueue::instance(); }
    void signIn() { test::signIn(*server, u"w@b.co"_s); }
    // The key list is compared exactly, so leftover chat or biometric entries fail it. The test
    // must have stored catalog_link.pending beforehand, because that key is expected to survive.
    void expectSignedOut()
    {
        EXPECT_FALSE(QentAuth::isLoggeIn());
        EXPECT_TRUE(env->keychain->values().isEmpty())
            << env->keychain->values().keys().join(u',').toStdString();
        EXPECT_FALSE(QentAuth::token().has_value());
        QStringList keys = core::QentStorage::instance().keys();
        // The expected list is written in sorted order, so the check doesn't depend on the order
        // in which the storage returns its keys.
        keys.sort();
        EXPECT_EQ(keys, (QStringList{u"catalog_link.pending"_s, core::kScreenStorageKey}));
        EXPECT_EQ(core::QentStorage::instance().read(core::kScreenStorageKey), u"/onboarding"_s);
        EXPECT_EQ(routes, QStringList{u"/onboarding"_s});
        EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none);
    }

    std::unique_ptr<test::SessionEnv> env;
    QObject overlay;
    QMetaObject::Connection watch;
    QStringList shown;
    QStringList routes;
    int disconnects = 0;
};

TEST_F(SessionWrapperTest, RefusedRenewalGivesOneNoticeAndAFullLogout)
{
    // Has to exist before the expiry so that it is there to react; the rest of the test never
    // refers to it.
    session::SessionWrapper wrapper;
    signIn();
    core::QentStorage::instance().store(u"catalog_link.pending"_s, u"x"_s); // kept across logout
    core::QentStorage::instance().store(u"chat_sidebar_conversations_v1"_s, u"[]"_s);
    core::QentStorage::instance().store(
        session::QentFingerPrint::settingsKey(session::BiometricAuthType::general),
        u"{\"isEnabled\":true}"_s);
    (void)env->keychain->write(session::QentFingerPrint::credentialsKey(session::BiometricAuthType::general),
                               u"{}"_s);
    server->post(u"/__control/auth/expire-access"_s);
    // Five refusals match the five calls below, so even if each call asked for its own renewal,
    // none would get one.
    server->post(u"/__control/auth/reject-refresh"_s, {{u"times"_s, 5}});

    core::HttpClient client;
    client.setBaseUrl(server->url().toString());
    client.addInterceptor(std::make_shared<session::ContentTypeInterceptor>());
    client.addInterceptor(std::make_shared<session::BearerTokenInterceptor>());
    std::vector<core::Future<core::HttpResult>> calls;
    // The calls all start before any result is awaited, so they meet the expired token together.
    // Five failures must still end in one notice and one logout.
    for (int i = 0; i < 5; ++i)
        calls.push_back(client.get(u"/users/me"_s));
    const auto results = test::settle(core::whenAll(calls), 30000);
    for (const auto &r : results)
        ASSERT_FALSE(r.hasValue());
    ASSERT_TRUE(test::waitFor([&] { return !routes.isEmpty() && disconnects == 1; }));
    test::waitFor([] { return false; }, 200); // late signals would show here
    EXPECT_EQ(shown, QStringList{u"Login Expired"_s});
    expectSignedOut();
    EXPECT_EQ(disconnects, 1);
}

// The signed-in pages are hidden from the expiry on, before anything of the session is cleared,
// until the logout has navigated.
TEST_F(SessionWrapperTest, AnExpiryHidesTheSignedInPagesAtOnceUntilTheLogoutNavigated)
{
    session::SessionWrapper wrapper;
    signIn();
    QStringList seen; // what each step saw of the wrapper
    // Starts from the fixture's participants and replaces just two steps, so the socket counter
    // and the throwing step still take part.
    session::LogoutParticipants p = QentAppSession::participants();
    p.invalidateUserScope = [&] { seen << u"emptied:"_s + (wrapper.leaving() ? u"hidden"_s : u"shown"_s); };
    p.clearAllTo = [&](const QString &route) {
        routes << route;
        seen << u"navigated:"_s + (wrapper.leaving() ? u"hidden"_s : u"shown"_s);
    };
    QentAppSession::setParticipants(p);
    EXPECT_FALSE(wrapper.leaving());
    JwtController::internal().sessionExpired();
    // A route alone isn't enough: clearAllTo runs while the pages are still hidden, so the wait
    // also needs leaving() to turn false. It keeps the test's locals, which the lambdas refer to,
    // alive until the logout is through.
    ASSERT_TRUE(test::waitFor([&] { return !routes.isEmpty() && !wrapper.leaving(); }));
    EXPECT_EQ(routes, QStringList{u"/onboarding"_s});
    EXPECT_EQ(seen, (QStringList{u"emptied:hidden"_s, u"navigated:hidden"_s}));
}

TEST_F(SessionWrapperTest, ExpiryWithNobodySignedInShowsNothing)
{
    session::SessionWrapper wrapper;
    JwtController::internal().sessionExpired();
    EXPECT_EQ(JwtController::internal().jwtState(), JwtState::none);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(routes.isEmpty());
}

TEST_F(SessionWrapperTest, SecondExpiryWhilePendingChangesNothing)
{
    session::SessionWrapper wrapper;
    signIn();
    JwtController::internal().sessionExpired();
    // Follows at once, before the wait below lets events run, so the first expiry has not yet been
    // worked off.
    JwtController::internal().sessionExpired();
    ASSERT_TRUE(test::waitFor([&] { return !routes.isEmpty(); }));
    JwtController::internal().sessionExpired(); // after logout: nobody to sign out
    EXPECT_EQ(shown, QStringList{u"Login Expired"_s});
    EXPECT_EQ(routes.size(), 1);
}

TEST_F(SessionWrapperTest, LockedKeychainIsAnnouncedOnceAndKeepsTheSession)
{
    session::SessionWrapper wrapper;
    // Locked before signing in, so saving to the keychain fails while the sign-in itself goes
    // through. The user and token must remain readable and no logout may follow.
    env->keychain->setUnavailable(true);
    signIn();
    signIn(); // a second failure says nothing new
    ASSERT_TRUE(test::waitFor([&] { return !shown.isEmpty(); }));
    // The condition can never hold, so this just lets events run for 100 ms, in which a second
    // notice would be recorded.
    test::waitFor([] { return false; }, 100);
    EXPECT_EQ(shown, QStringList{session::kKeychainUnavailableTitle});
    EXPECT_EQ(queue().current()->view().messageText.text, session::kKeychainUnavailableMessage);
    EXPECT_TRUE(QentAuth::isLoggeIn());
    EXPECT_TRUE(QentAuth::token().has_value());
    EXPECT_TRUE(routes.isEmpty());
}

TEST_F(SessionWrapperTest, LogoutFromProfileWithLockedKeychainStillRunsEveryStep)
{
    signIn();
    core::QentStorage::instance().store(u"catalog_link.pending"_s, u"x"_s);
    // Locked only after a normal sign-in, so the failure strikes the logout. The checks are
    // written out below because expectSignedOut demands an empty keychain, which a locked one
    // can't be relied on to give.
    env->keychain->setUnavailable(true);
    const auto result = test::settle(QentAppSession::logOut(u"/onboarding"_s));
    EXPECT_FALSE(result.hasValue()); // the biometric credentials could not be removed: reported
    EXPECT_FALSE(QentAuth::isLoggeIn());
    EXPECT_FALSE(QentAuth::token().has_value());
    EXPECT_FALSE(QentAuth::refreshTokenValue().has_value());
    EXPECT_EQ(routes, QStringList{u"/onboarding"_s});
    EXPECT_EQ(disconnects, 1);
    // Either no toast or the keychain notice alone is accepted. "Login Expired" would be wrong
    // here, since the logout was asked for.
    EXPECT_TRUE(shown.isEmpty() || shown == QStringList{session::kKeychainUnavailableTitle});
}

} // namespace
