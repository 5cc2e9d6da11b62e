// The ways into onboarding against the stand-in backend: a fresh user signing in by e-mail code
// and one signing in with Google (through the stand-in provider) both end on the setup, whose
// route opens the setup screen; a Google user whose setup was completed on the server goes to the
// workspace; and a Google reply without its user signs nobody in and leaves the welcome screen.
#include "auth/auth_network_repository.h"
#include "auth/auth_network_service.h"
#include "auth/email_auth_controller.h"
#include "auth/email_otp_page_logic.h"
#include "auth/sign_in_navigator.h"
#include "auth/social_auth_controller.h"
#include "core/async/qt_scheduler.h"
#include "core/events/qent_event.h"
#include "core/routes/route_generator.h"
#include "core/routes/route_keys.h"
#include "core/service/socialAuth/third_party_sign_in_service.h"
#include "core/storage/qent_storage.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/welcome/onboarding_screen_controller.h"
#include "feature/onboarding/controller/welcome/social_auth_sign_in_port.h"
#include "session_env.h"
#include "wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

// The user's browser: follows the stand-in provider's redirect back to the loopback listener.
class RedirectBrowser : public session::SystemBrowser {
public:
    // Only starts the GET and returns, so the sign-in is already waiting when the redirect arrives
    // through the event loop. No redirect option is set because Qt 6 follows redirects by default,
    // except from https to http.
    bool openUrl(const QUrl &url) override
    {
        QNetworkReply *reply = _network.get(QNetworkRequest(url));
        // The caller of get() has to dispose of the reply; deleteLater puts that off until the
        // finished signal has been delivered.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    }

private:
    // Owns the running replies, so destroying the browser during a sign-in would abort its
    // request.
    QNetworkAccessManager _network;
};

// Puts all moves into one ordered list, so comparing it with a single route also proves that no
// back step or code page came with it.
class RecordingNavigator : public auth::SignInNavigator {
public:
    void back() override { moves << u"back"_s; }
    void openCodePage(const auth::EmailOtpRouteArgs &) override { moves << u"code"_s; }
    void clearAllTo(const QString &route) override { moves << route; }
    QStringList moves;
};

class OnboardingSignInDevServer : public osvara::test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below already use the server.
        DevServerSuite::SetUp();
        server->post(u"/__control/oauth/deny"_s, {{u"times"_s, 0}});
        osvara::test::connectWithSession(*client, *server);
        core::QentEventBus::instance().registerDefaults(env.keychain);
        core::SnackbarQueue::instance().attachOverlay(&overlay);
        session::SignInConfig config;
        config.googleClientId = u"desktop-client"_s;
        // The paths appended below start with a slash, so the base has to come without one at its
        // end.
        const QString base = server->url().toString();
        config.googleAuthorizeUrl = QUrl(base + u"/oauth/google/authorize"_s);
        config.googleTokenUrl = QUrl(base + u"/oauth/google/token"_s);
        // The service is a process-wide singleton, and the social controller looks it up at each
        // sign-in, so the configuration and browser must be in place before a test signs in.
        auto &google = session::ThirdPartySignInService::instance();
        google.setConfig(config);
        google.setBrowser(browser);
    }
    void TearDown() override
    {
        core::SnackbarQueue::instance().reset();
        // The queue outlives the fixture while the overlay is a fixture member, so it is detached
        // before the member is destroyed.
        core::SnackbarQueue::instance().detachOverlay(&overlay);
    }

    static QString freshEmail(const QString &who)
    {
        return who + u'.' + QUuid::createUuid().toString(QUuid::Id128).left(10) + u"@example.com"_s;
    }
    // Gives an empty string when no snackbar is showing, so a comparison with an expected text
    // then fails instead of crashing.
    static QString toast()
    {
        const auto *current = core::SnackbarQueue::instance().current();
        return current ? current->view().messageText.text : QString();
    }

    // A welcome screen over the real Google sign-in; its moves and events go to the lists.
    std::unique_ptr<OnboardingScreenController> welcome()
    {
        OnboardingScreenController::Services s;
        s.signIn = &port;
        // These callbacks capture the fixture, and the port is passed as a plain pointer, so the
        // controller must not outlive the test body.
        s.track = [this](const QString &name, const QVariantMap &, bool) { events << name; };
        // Goes through the real event bus under the same key that lastScreen() reads, which is why
        // SetUp registers the default handlers first.
        s.recordRoute = [](const QString &route) {
            return core::eventOn(core::QentEventType::RouteHistoryEvent,
                                 QVariantMap{{core::kScreenStorageKey, route}});
        };
        s.clearAllTo = [this](const QString &route) { moves << route; };
        s.scheduler = &clock;
        auto controller = std::make_unique<OnboardingScreenController>(std::move(s));
        controller->start();
        return controller;
    }
    // Signs in with Google as the provider's account; settles with the sign-in.
    bool signInWithGoogle(OnboardingScreenController &screen, const QString &email)
    {
        server->post(u"/__control/oauth/account"_s, {{u"email"_s, email}});
        // Both lists are shared by all the controllers of a test, so they are emptied to show this
        // attempt alone.
        events.clear();
        moves.clear();
        screen.continueWithGoogle();
        // True means only that the screen stopped being busy within 20 seconds; a failed sign-in
        // gives true as well. Callers check the events for the outcome and wait for the move
        // separately.
        return osvara::test::waitFor([&] { return !screen.state().busy; }, 20000);
    }
    static QString lastScreen()
    {
        return core::QentStorage::instance().read(core::kScreenStorageKey).value_or(QString());
    }
    static QUrl pageOf(const QString &route)
    {
        return core::RouteGenerator().generateRoute(core::RouteSettings{route, {}}).source;
    }

    // Declaration order matters: the service is built from the client, the social controller from
    // the service and the port from the social controller. Destruction runs in reverse, so each
    // one outlives its users.
    osvara::test::SessionEnv env;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<auth::AuthNetworkService> service =
        std::make_shared<auth::AuthNetworkService>(std::make_shared<auth::AuthNetworkRepository>(*client));
    std::shared_ptr<RedirectBrowser> browser = std::make_shared<RedirectBrowser>();
    auth::SocialAuthController social{
        [](const QString &) { return session::ThirdPartySignInService::instance().signInWithGoogle(); },
        service};
    SocialAuthSignInPort port{social};
    osvara::test::FakeScheduler clock;
    QObject overlay;
    QStringList events;
    QStringList moves;
};

TEST_F(OnboardingSignInDevServer, AFreshUserSigningInByEmailCodeEndsOnTheSetupScreen)
{
    const QString email = freshEmail(u"mail"_s);
    auth::EmailAuthController controller(service);
    const auto challenge = await(controller.requestCode(email));
    ASSERT_TRUE(challenge.has_value());
    RecordingNavigator navigator;
    auth::EmailOtpPageLogic page;
    // Properties are set by name, so a renamed one still compiles and merely becomes an unused
    // dynamic property.
    page.setProperty("controller", QVariant::fromValue(&controller));
    // The explicit template argument stores the pointer as the base type; deduction would give
    // RecordingNavigator and a different QVariant type.
    page.setProperty("navigator", QVariant::fromValue<auth::SignInNavigator *>(&navigator));
    page.setEmail(email);
    page.setOtpSessionId(challenge->otpSessionId);
    // The code comes last, after the e-mail and session id, because no submit call follows:
    // setting it has to be enough to start the verification.
    page.setCode(server->get(u"/__control/auth/otp?email="_s + email).value(u"code"_s).toString());
    ASSERT_TRUE(osvara::test::waitFor([&] { return !navigator.moves.isEmpty(); }, 20000));
    EXPECT_EQ(navigator.moves, QStringList{u"/onboarding/setup"_s});
    EXPECT_EQ(lastScreen(), u"/onboarding/setup"_s);
    EXPECT_TRUE(session::QentAuth::isLoggeIn());
    EXPECT_EQ(pageOf(navigator.moves.last()), core::RouteGenerator::setupScreenSource());
}

TEST_F(OnboardingSignInDevServer, AFreshGoogleUserEndsOnTheSetupAndOnceTheServerCompletedItOnTheWorkspace)
{
    const QString email = freshEmail(u"google"_s);
    auto screen = welcome();
    ASSERT_TRUE(signInWithGoogle(*screen, email));
    EXPECT_EQ(events, (QStringList{u"auth_started"_s, u"sign_up"_s}));
    // The end of the busy state does not promise that the route change has happened, so it gets
    // its own wait.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !moves.isEmpty(); }));
    EXPECT_EQ(moves, QStringList{u"/onboarding/setup"_s});
    EXPECT_EQ(lastScreen(), u"/onboarding/setup"_s);
    EXPECT_EQ(pageOf(moves.last()), core::RouteGenerator::setupScreenSource());
    ASSERT_TRUE(session::QentAuth::isLoggeIn());
    EXPECT_FALSE(session::QentAuth::curentUser()->onboardingCompleted);

    // The setup is completed on the server behind the cached user: the status lets the user in at
    // once, and the next Google sign-in goes to the workspace.
    const QJsonObject completed = server->post(u"/__control/onboarding/complete"_s, {{u"email"_s, email}});
    ASSERT_TRUE(completed.value(u"ok"_s).toBool());
    auto profile = std::make_shared<profile::ProfileNetworkService>(
        core::QentLogger::load(u"ProfileNetworkService"_s),
        std::make_shared<profile::ProfileNetworkRepository>(client));
    // Time has to pass by itself here, whereas no test advances the fixture's clock. Declared
    // before the finishing controller so that it outlives it.
    core::QtScheduler realClock;
    OnboardingFinishingController finishing(OnboardingFinishingController::overProfile(
        profile, [] { return core::Future<bool>::ready(true); }, {}, &realClock));
    std::vector<bool> results;
    // Connected before start() so that a result emitted straight away is not lost.
    QObject::connect(&finishing, &OnboardingFinishingController::finished, &finishing,
                     [&](bool r) { results.push_back(r); });
    finishing.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return !results.empty(); }, 15000));
    EXPECT_EQ(results, std::vector<bool>{true});

    auto again = welcome();
    ASSERT_TRUE(signInWithGoogle(*again, email));
    EXPECT_EQ(events, (QStringList{u"auth_started"_s, u"login"_s}));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !moves.isEmpty(); }));
    EXPECT_EQ(moves, QStringList{u"/home"_s});
    EXPECT_EQ(lastScreen(), u"/home"_s);
    // An unknown address is refused, which shows that the ok above came from a user the server
    // really found.
    EXPECT_EQ(server->post(u"/__control/onboarding/complete"_s, {{u"email"_s, u"nobody@example.com"_s}})
                  .value(u"error"_s)
                  .toString(),
              u"no user"_s);
}

TEST_F(OnboardingSignInDevServer, AGoogleReplyWithoutItsUserSignsNobodyInAndStaysOnTheWelcomeScreen)
{
    server->post(u"/__control/auth/google-without-user"_s, {{u"times"_s, 1}});
    auto screen = welcome();
    ASSERT_TRUE(signInWithGoogle(*screen, freshEmail(u"nouser"_s)));
    EXPECT_EQ(events, (QStringList{u"auth_started"_s, u"auth_failed"_s}));
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(toast(), u"Invalid auth response from server"_s);
    EXPECT_FALSE(session::QentAuth::isLoggeIn());
    // Equality with a default state covers the whole screen state, so nothing of the failed
    // attempt may remain, the busy flag included.
    EXPECT_EQ(screen->state(), OnboardingScreenUiState{});

    // The switch answered once: the next sign-in carries its user again.
    ASSERT_TRUE(signInWithGoogle(*screen, freshEmail(u"withuser"_s)));
    EXPECT_EQ(events, (QStringList{u"auth_started"_s, u"sign_up"_s}));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !moves.isEmpty(); }));
    EXPECT_EQ(moves, QStringList{u"/onboarding/setup"_s});
}

} // namespace
