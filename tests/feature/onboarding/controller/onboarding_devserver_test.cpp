// Onboarding against the stand-in backend: the splash's routes for a signed-out, a new and an
// onboarded user; the setup's configuration, time zones and search; a completion whose progress
// texts arrive over the realtime connection; and the finishing page that closes once "/users/me"
// confirms, that asks for help and retries, and that counts a held status as a failure.
#include "core/async/qt_scheduler.h"
#include "core/socketio/client_socket_service.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "feature/onboarding/controller/splash_screen_controller.h"
#include "feature/profile/controller/get_profile_controller.h"
#include "session_env.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

class OnboardingDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        server->post(u"/__control/onboarding"_s, {{u"reset"_s, true}, {u"stepMs"_s, 50}});
        test::connectWithSession(*client, *server);
    }
    void TearDown() override { (void)await(socket.disconnect()); }

    void signIn(const QString &email) { test::signIn(*server, email); }

    // The route the splash picks one second after it starts.
    QString splashRoute()
    {
        osvara::test::FakeScheduler clock;
        QString route;
        SplashScreenController::Services s;
        s.scheduler = &clock;
        s.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
        s.currentUser = [] { return session::QentAuth::curentUser(); };
        s.clearAllTo = [&route](const QString &r) { route = r; };
        SplashScreenController splash(std::move(s));
        splash.start();
        clock.advance(1000);
        return route;
    }

    std::unique_ptr<OnboardingSetupController> setupController()
    {
        OnboardingSetupController::Services s;
        s.profile = profile;
        s.socket = &port;
        s.token = [] { return session::QentAuth::token(); };
        s.refreshToken = [] { return core::Future<std::optional<QString>>::ready(std::nullopt); };
        s.deviceId = [] { return std::optional<QString>(u"device-e2e"_s); };
        s.address = server->url().toString();
        return std::make_unique<OnboardingSetupController>(std::move(s));
    }

    OnboardingFinishingController::Services finishingServices(core::Scheduler *scheduler)
    {
        return OnboardingFinishingController::overProfile(
            profile,
            [this] {
                return user.refreshUser().then(nullptr, [this](const core::Done &) {
                    return user.state().user.has_value() && user.state().user->onboardingCompleted;
                });
            },
            {}, scheduler);
    }

    profile::OnboardingAnswers answers()
    {
        profile::OnboardingAnswers a;
        a.catalogVersion = 1;
        a.displayName = u"Ada"_s;
        a.timezone = u"Europe/London"_s;
        a.subscriptionCountId = u"three_five"_s;
        a.forgottenChargeId = u"once"_s;
        a.recommendationId = u"1:other"_s;
        a.goalIds = {u"other"_s};
        a.goalText = u""_s;
        return a;
    }

    test::SessionEnv env;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<profile::ProfileNetworkService> profile =
        std::make_shared<profile::ProfileNetworkService>(
            core::QentLogger::load(u"ProfileNetworkService"_s),
            std::make_shared<profile::ProfileNetworkRepository>(client));
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s),
        std::make_shared<chat::MessageNetworkRepository>(client));
    profile::GetProfileController user{messages, profile, std::nullopt};
    session::ClientSocketService socket;
    ClientSocketProgressSocket port{socket};
};

TEST_F(OnboardingDevServer, TheSplashSendsEachStartToItsPage)
{
    EXPECT_EQ(splashRoute(), u"/onboarding"_s);
    signIn(u"new@example.com"_s);
    EXPECT_EQ(splashRoute(), u"/onboarding/setup"_s);
    server->post(u"/__control/onboarding"_s, {{u"provisioning"_s, u"instant"_s}});
    ASSERT_TRUE(await(profile->completeOnboarding(answers())).hasValue());
    (void)await(user.refreshUser());
    EXPECT_EQ(splashRoute(), u"/home"_s);
}

TEST_F(OnboardingDevServer, TheSetupLoadsSearchesAndFollowsTheProgressUntilTheFinishingPageCloses)
{
    signIn(u"ada@example.com"_s);
    server->post(u"/__control/onboarding"_s, {{u"catalogVersion"_s, 2.6}});
    auto setup = setupController();
    (void)await(setup->initialize());
    EXPECT_GT(setup->state().timezones.size(), 300);
    EXPECT_EQ(setup->state().timezoneSuggestions.size(), 24);
    EXPECT_EQ(setup->state().catalogVersion, 3);
    EXPECT_TRUE(setup->isSupportedTimezone(u"europe/london"_s));
    (void)await(setup->searchTimezones(u" LONDON "_s));
    EXPECT_EQ(setup->state().timezoneSuggestions, QStringList{u"Europe/London"_s});

    (void)await(setup->bindProvisioningProgress());
    ASSERT_TRUE(
        test::waitFor([&] { return socket.connectionState() == session::SocketConnectionState::connected; }));
    QStringList titles;
    QObject::connect(setup.get(), &OnboardingSetupController::stateChanged, setup.get(), [&] {
        if (titles.isEmpty() || titles.last() != setup->state().submittingTitle)
            titles << setup->state().submittingTitle;
    });
    const auto completed = await(setup->completeOnboarding(answers()));
    ASSERT_TRUE(completed.hasValue() && completed.value() && completed.value()->isSuccess());
    EXPECT_FALSE(setup->state().submitting);

    core::QtScheduler clock;
    OnboardingFinishingController finishing(finishingServices(&clock));
    std::vector<bool> results;
    QObject::connect(&finishing, &OnboardingFinishingController::finished, &finishing,
                     [&](bool r) { results.push_back(r); });
    finishing.start();
    ASSERT_TRUE(test::waitFor([&] { return !results.empty(); }, 15000));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(session::QentAuth::curentUser()->onboardingCompleted);
    ASSERT_TRUE(test::waitFor([&] { return titles.contains(u"Your workspace is ready"_s); }));
    EXPECT_EQ(titles, (QStringList{u"Saving your setup"_s, u"Preparing your memory"_s,
                                   u"Setting up your workspace"_s, u"Your workspace is ready"_s}));
    EXPECT_EQ(setup->state().submittingStage, u"ready"_s);
}

TEST_F(OnboardingDevServer, AProgressEventWithAnEmptyFieldChangesNothing)
{
    signIn(u"grace@example.com"_s);
    server->post(u"/__control/onboarding"_s, {{u"emptyField"_s, true}});
    auto setup = setupController();
    (void)await(setup->bindProvisioningProgress());
    ASSERT_TRUE(
        test::waitFor([&] { return socket.connectionState() == session::SocketConnectionState::connected; }));
    QStringList titles;
    QObject::connect(setup.get(), &OnboardingSetupController::stateChanged, setup.get(),
                     [&] { titles << setup->state().submittingTitle; });
    ASSERT_TRUE(await(setup->completeOnboarding(answers())).hasValue());
    ASSERT_TRUE(
        test::waitFor([&] { return setup->state().submittingTitle == u"Your workspace is ready"_s; }));
    EXPECT_TRUE(titles.contains(u"Preparing your memory"_s));
    EXPECT_FALSE(titles.contains(u"Setting up your workspace"_s));
}

TEST_F(OnboardingDevServer, APreparationThatNeedsHelpFinishesAfterCheckAgain)
{
    signIn(u"linus@example.com"_s);
    server->post(u"/__control/onboarding"_s, {{u"provisioning"_s, u"help"_s}});
    ASSERT_TRUE(await(profile->completeOnboarding(answers())).hasValue());
    core::QtScheduler clock;
    OnboardingFinishingController finishing(finishingServices(&clock));
    std::vector<bool> results;
    QObject::connect(&finishing, &OnboardingFinishingController::finished, &finishing,
                     [&](bool r) { results.push_back(r); });
    finishing.start();
    ASSERT_TRUE(test::waitFor([&] { return finishing.state().needsHelp; }));
    EXPECT_EQ(finishing.state().title, u"Let us help finish your setup"_s);
    EXPECT_TRUE(finishing.state().showsActions);
    finishing.retry();
    ASSERT_TRUE(test::waitFor([&] { return !results.empty(); }, 15000));
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(OnboardingDevServer, AStatusHeldPastTwelveSecondsCountsAsAFailure)
{
    signIn(u"barbara@example.com"_s);
    server->post(u"/__control/onboarding"_s, {{u"provisioning"_s, u"never"_s}, {u"holdStatusMs"_s, 20000}});
    osvara::test::FakeScheduler clock;
    OnboardingFinishingController finishing(finishingServices(&clock));
    finishing.start();
    clock.advance(0);
    ASSERT_TRUE(test::waitFor([&] { return finishing.state().checking; }));
    clock.advance(12000);
    ASSERT_TRUE(test::waitFor([&] { return !finishing.state().checking; }));
    EXPECT_EQ(finishing.state().title, u"Reconnecting to finish setup"_s);
    server->post(u"/__control/onboarding"_s, {{u"holdStatusMs"_s, 0}});
    clock.advance(2000);
    ASSERT_TRUE(test::waitFor([&] { return finishing.state().title == u"Finishing your setup"_s; }));
}

} // namespace
