// Onboarding against the stand-in backend: the splash's routes for a signed-out, a new and an
// onboarded user; the setup's configuration, time zones and search; a completion whose progress
// texts arrive over the realtime connection; and the finishing page that closes once "/users/me"
// confirms, that asks for help and retries, and that counts a held status as a failure; the setup
// screen walked by a new user, disposed midway and resumed from its draft, and a refused completion.
#include "core/async/qt_scheduler.h"
#include "core/socketio/client_socket_service.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller.h"
#include "feature/onboarding/controller/splash_screen_controller.h"
#include "feature/profile/controller/get_profile_controller.h"
#include "session_env.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

class OnboardingDevServer : public osvara::test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        // Resets the backend's onboarding controls before each test, so that a setting such as a
        // held status does not reach the next one.
        server->post(u"/__control/onboarding"_s, {{u"reset"_s, true}, {u"stepMs"_s, 50}});
        osvara::test::connectWithSession(*client, *server);
    }
    // Waits for the connection to close while the fixture's members still exist; they are
    // destroyed only after this.
    void TearDown() override { (void)await(socket.disconnect()); }

    void signIn(const QString &email) { osvara::test::signIn(*server, email); }

    // The route the splash picks one second after it starts.
    QString splashRoute()
    {
        // A clock of its own, so the splash's second costs no real time.
        osvara::test::FakeScheduler clock;
        QString route;
        SplashScreenController::Services s;
        s.scheduler = &clock;
        // Both answers come from the live session, so the route depends on who signed in and on
        // the user last stored there.
        s.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
        s.currentUser = [] { return session::QentAuth::curentUser(); };
        s.clearAllTo = [&route](const QString &r) { route = r; };
        SplashScreenController splash(std::move(s));
        splash.start();
        // The route is read right after this without running the event loop, so the splash must
        // decide within the timer call. With no decision the result is a null string, which
        // matches none of the expected routes.
        clock.advance(1000);
        return route;
    }

    std::unique_ptr<OnboardingSetupController> setupController()
    {
        OnboardingSetupController::Services s;
        s.profile = profile;
        // Given as a plain pointer to a fixture member. The tests keep the controller in a local
        // variable, so it is gone before the socket.
        s.socket = &port;
        s.token = [] { return session::QentAuth::token(); };
        // Answers at once that there is no new token, so no renewal takes part in these tests.
        s.refreshToken = [] { return core::Future<std::optional<QString>>::ready(std::nullopt); };
        s.deviceId = [] { return std::optional<QString>(u"device-e2e"_s); };
        s.address = server->url().toString();
        return std::make_unique<OnboardingSetupController>(std::move(s));
    }

    OnboardingFinishingController::Services finishingServices(core::Scheduler *scheduler)
    {
        // The scheduler is the caller's choice: the real one where the backend needs time to work,
        // the fake one where a long limit has to pass quickly.
        return OnboardingFinishingController::overProfile(
            profile,
            [this] {
                // The answer is taken from the controller's state after the refresh. It is true
                // only if a user is present there and marked as onboarded, so a status that says
                // ready is not enough to close the page.
                return user.refreshUser().then(nullptr, [this](const core::Done &) {
                    return user.state().user.has_value() && user.state().user->onboardingCompleted;
                });
            },
            {}, scheduler);
    }

    // A setup screen over the shared controller, the in-memory drafts and the server's status.
    std::unique_ptr<OnboardingSetupScreenController> setupScreen(OnboardingSetupController &shared)
    {
        OnboardingSetupScreenController::Services s;
        s.setup = &shared;
        OnboardingDraftStorage storage;
        storage.read = [this](const QString &key) {
            // A missing key is reported as no value, which the store can tell apart from a saved
            // text.
            return drafts.contains(key) ? std::optional<QString>(drafts.value(key)) : std::nullopt;
        };
        // The drafts live in the fixture and not in the screen, so a second screen finds what the
        // first one saved.
        storage.write = [this](const QString &key, const QString &value) { drafts.insert(key, value); };
        storage.remove = [this](const QString &key) { drafts.remove(key); };
        OnboardingSetupScreenController::useStore(s, std::make_shared<OnboardingDraftStore>(storage));
        s.tracker.track = [](const QString &, const QVariantMap &) {};
        // None of these tests advances this clock, so nothing here depends on a delay of the
        // screen running out.
        s.scheduler = &screenClock;
        // Read once, while the screen is built, so a test must sign in before calling this.
        s.user = session::QentAuth::curentUser();
        s.localTimezone = [] { return u"Europe/London"_s; };
        s.status = [this] { return profile->getOnboardingStatus(); };
        s.showError = [this](const QString &message) { toasts << message; };
        s.openFinishingPage = [this] {
            // Stands in for the finishing page: it counts the request and reports success at once,
            // which lets the screen go on to its route.
            ++finishingAsked;
            return core::Future<bool>::ready(true);
        };
        s.clearAllTo = [this](const QString &route) { routes << route; };
        auto screen = std::make_unique<OnboardingSetupScreenController>(std::move(s));
        screen->start();
        // A soft check, because the fatal one cannot be used in a function that returns a value.
        // Waiting here means the draft is applied before a test looks at the step.
        EXPECT_TRUE(osvara::test::waitFor([&] { return screen->ready().isFinished(); }));
        return screen;
    }
    // Presses the current step's button and waits until the step changes.
    static void press(OnboardingSetupScreenController &screen)
    {
        // Any other step ends the wait, not just the next one, since a question can be skipped: a
        // press on step 2 may lead to step 4.
        const int before = screen.state().step;
        screen.continuePressed(before);
        ASSERT_TRUE(osvara::test::waitFor([&] { return screen.state().step != before; })) << before;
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

    // Order matters in this group: the session environment is created first and destroyed last,
    // and the socket comes before the port that refers to it.
    osvara::test::SessionEnv env;
    // Shared by both network services, so connecting it to the session once in SetUp covers the
    // requests of both.
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<profile::ProfileNetworkService> profile =
        std::make_shared<profile::ProfileNetworkService>(
            core::QentLogger::load(u"ProfileNetworkService"_s),
            std::make_shared<profile::ProfileNetworkRepository>(client));
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s),
        std::make_shared<chat::MessageNetworkRepository>(client));
    // Its state is what the finishing page's confirmation reads after each refresh.
    profile::GetProfileController user{messages, profile, std::nullopt};
    session::ClientSocketService socket;
    ClientSocketProgressSocket port{socket};
    osvara::test::FakeScheduler screenClock;
    QHash<QString, QString> drafts;
    QStringList toasts;
    QStringList routes;
    int finishingAsked = 0;
};

TEST_F(OnboardingDevServer, TheSplashSendsEachStartToItsPage)
{
    EXPECT_EQ(splashRoute(), u"/onboarding"_s);
    signIn(u"new@example.com"_s);
    EXPECT_EQ(splashRoute(), u"/onboarding/setup"_s);
    // Lets the preparation finish at once, so one refresh afterwards is enough to see the user as
    // onboarded.
    server->post(u"/__control/onboarding"_s, {{u"provisioning"_s, u"instant"_s}});
    ASSERT_TRUE(await(profile->completeOnboarding(answers())).hasValue());
    (void)await(user.refreshUser());
    // The splash reads the stored user and not the server, which is why the profile was refreshed
    // after the completion.
    EXPECT_EQ(splashRoute(), u"/home"_s);
}

TEST_F(OnboardingDevServer, TheSetupLoadsSearchesAndFollowsTheProgressUntilTheFinishingPageCloses)
{
    signIn(u"ada@example.com"_s);
    // A fractional version, to see how the controller turns it into a whole number.
    server->post(u"/__control/onboarding"_s, {{u"catalogVersion"_s, 2.6}});
    auto setup = setupController();
    (void)await(setup->initialize());
    EXPECT_GT(setup->state().timezones.size(), 300);
    // The suggestions are a short list cut from the more than 300 zones, not the full catalogue.
    EXPECT_EQ(setup->state().timezoneSuggestions.size(), 24);
    // 2.6 becomes 3: the version is rounded, where truncation would give 2.
    EXPECT_EQ(setup->state().catalogVersion, 3);
    // Zone names are compared without regard to case.
    EXPECT_TRUE(setup->isSupportedTimezone(u"europe/london"_s));
    (void)await(setup->searchTimezones(u" LONDON "_s));
    // The spaces around the query and its capitals do not matter to the search.
    EXPECT_EQ(setup->state().timezoneSuggestions, QStringList{u"Europe/London"_s});

    (void)await(setup->bindProvisioningProgress());
    // The completion below triggers the progress events, so the connection has to stand first or
    // early ones could be missed.
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return socket.connectionState() == session::SocketConnectionState::connected; }));
    QStringList titles;
    QObject::connect(setup.get(), &OnboardingSetupController::stateChanged, setup.get(), [&] {
        // The signal also fires for changes that leave the title alone, so a title is kept only
        // when it differs from the last one.
        if (titles.isEmpty() || titles.last() != setup->state().submittingTitle)
            titles << setup->state().submittingTitle;
    });
    const auto completed = await(setup->completeOnboarding(answers()));
    // Three things are checked in turn: the call did not fail, it brought a reply, and the reply
    // reports success.
    ASSERT_TRUE(completed.hasValue() && completed.value() && completed.value()->isSuccess());
    // Submitting ends with the reply, even though the workspace may still be in preparation.
    EXPECT_FALSE(setup->state().submitting);

    // A real clock, because the backend's preparation steps take real time.
    core::QtScheduler clock;
    OnboardingFinishingController finishing(finishingServices(&clock));
    // A list and not a flag, so that a second finished signal would show up in the comparison.
    std::vector<bool> results;
    QObject::connect(&finishing, &OnboardingFinishingController::finished, &finishing,
                     [&](bool r) { results.push_back(r); });
    finishing.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return !results.empty(); }, 15000));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(session::QentAuth::curentUser()->onboardingCompleted);
    // The title arrives over the socket while the page closes through requests, so either can come
    // first and the test waits for both.
    ASSERT_TRUE(osvara::test::waitFor([&] { return titles.contains(u"Your workspace is ready"_s); }));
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
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return socket.connectionState() == session::SocketConnectionState::connected; }));
    QStringList titles;
    // Titles are stored with their repeats here, since only their presence or absence is tested.
    QObject::connect(setup.get(), &OnboardingSetupController::stateChanged, setup.get(),
                     [&] { titles << setup->state().submittingTitle; });
    ASSERT_TRUE(await(setup->completeOnboarding(answers())).hasValue());
    // Waits for the last title, by which time the earlier events have been handled as well.
    // Without this the absence checked below would prove nothing.
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return setup->state().submittingTitle == u"Your workspace is ready"_s; }));
    EXPECT_TRUE(titles.contains(u"Preparing your memory"_s));
    EXPECT_FALSE(titles.contains(u"Setting up your workspace"_s));
}

TEST_F(OnboardingDevServer, APreparationThatNeedsHelpFinishesAfterCheckAgain)
{
    signIn(u"linus@example.com"_s);
    server->post(u"/__control/onboarding"_s, {{u"provisioning"_s, u"help"_s}});
    // Goes straight through the service: this test is about the finishing page, so the setup
    // controller is left out.
    ASSERT_TRUE(await(profile->completeOnboarding(answers())).hasValue());
    core::QtScheduler clock;
    OnboardingFinishingController finishing(finishingServices(&clock));
    std::vector<bool> results;
    QObject::connect(&finishing, &OnboardingFinishingController::finished, &finishing,
                     [&](bool r) { results.push_back(r); });
    finishing.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return finishing.state().needsHelp; }));
    EXPECT_EQ(finishing.state().title, u"Let us help finish your setup"_s);
    EXPECT_TRUE(finishing.state().showsActions);
    // The retry goes to the backend, and the checks that follow must lead to a normal close.
    finishing.retry();
    ASSERT_TRUE(osvara::test::waitFor([&] { return !results.empty(); }, 15000));
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(OnboardingDevServer, AStatusHeldPastTwelveSecondsCountsAsAFailure)
{
    signIn(u"barbara@example.com"_s);
    // The hold of 20 s is longer than the page's limit, so the reply is still outstanding when the
    // fake clock jumps ahead.
    server->post(u"/__control/onboarding"_s, {{u"provisioning"_s, u"never"_s}, {u"holdStatusMs"_s, 20000}});
    osvara::test::FakeScheduler clock;
    OnboardingFinishingController finishing(finishingServices(&clock));
    finishing.start();
    clock.advance(0);
    // Waits until the first check is really under way, otherwise the jump of 12 s would have no
    // request to time out.
    ASSERT_TRUE(osvara::test::waitFor([&] { return finishing.state().checking; }));
    clock.advance(12000);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !finishing.state().checking; }));
    EXPECT_EQ(finishing.state().title, u"Reconnecting to finish setup"_s);
    // Lifts the hold before the next poll, so that check gets an answer.
    server->post(u"/__control/onboarding"_s, {{u"holdStatusMs"_s, 0}});
    // The usual poll interval, counted from the end of the failed check. The title then changes
    // back, which shows that the failure did not stop the polling.
    clock.advance(2000);
    ASSERT_TRUE(osvara::test::waitFor([&] { return finishing.state().title == u"Finishing your setup"_s; }));
}

TEST_F(OnboardingDevServer, ANewUserWithoutSubscriptionsResumesADisposedSetupAndCompletesIt)
{
    signIn(u"walker@example.com"_s);
    // Outlives both screens, as the inner block below destroys the first one before the second is
    // built.
    auto shared = setupController();
    {
        auto first = setupScreen(*shared);
        ASSERT_EQ(first->state().step, 0);
        press(*first);
        first->setNameText(u"Ada Walker"_s);
        press(*first);
        first->selectCount(0);
        press(*first);
        ASSERT_EQ(first->state().step, 4); // the spend question is skipped
        // The label counts from one and includes skipped questions: step 4 reads as 5 although
        // step 3 was never shown.
        EXPECT_EQ(first->state().progressLabel, u"5 of 12"_s);
        first->selectChoice(u"never"_s);
        // No button is pressed after the last choice, so the draft must hold the choice itself and
        // not only the answers of completed steps.
        first->dispose();
    }
    auto second = setupScreen(*shared);
    ASSERT_EQ(second->state().step, 4);
    EXPECT_EQ(second->state().nameText, u"Ada Walker"_s);
    EXPECT_EQ(second->state().selectedChoiceId, u"never"_s);
    press(*second);
    ASSERT_EQ(second->state().step, 6); // the weekly-use question too
    // Steps 6, 7 and 8 are passed without an answer, which leads to the time zone on step 9.
    press(*second);
    press(*second);
    press(*second);
    ASSERT_EQ(second->state().step, 9);
    second->chooseTimezone(u"Europe/London"_s);
    press(*second);
    second->selectChoice(u"friend_family"_s);
    press(*second);
    ASSERT_EQ(second->state().step, 11);
    // Not through press(), which waits for the step to change; the last step ends in a route
    // instead.
    second->continuePressed(11);
    ASSERT_TRUE(osvara::test::waitFor([&] { return routes.contains(u"/home"_s); }, 15000));
    EXPECT_EQ(finishingAsked, 1);
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u" | "_s).toStdString();
    // A finished setup removes its draft, so a later start does not resume it.
    EXPECT_TRUE(drafts.isEmpty());
    const QJsonObject requests = server->get(u"/__control/requests"_s);
    QJsonObject completed;
    // Looks through the requests the backend recorded. If there were several completions, the last
    // one would be kept.
    for (const auto &r : requests.value(u"requests"_s).toArray())
        if (r[u"path"_s] == u"/users/onboarding/complete"_s)
            completed = QJsonDocument::fromJson(r[u"body"_s].toString().toUtf8()).object();
    EXPECT_EQ(completed.value(u"displayName"_s), u"Ada Walker"_s);
    // The first entry of the count question, chosen by its index 0 above, is sent as its
    // identifier.
    EXPECT_EQ(completed.value(u"subscriptionCountId"_s), u"none"_s);
    EXPECT_EQ(completed.value(u"discoverySource"_s), u"friend_family"_s);
    // A skipped question is left out of the body altogether and not sent with an empty value.
    EXPECT_FALSE(completed.contains(u"weeklyUseId"_s));
}

TEST_F(OnboardingDevServer, ARefusedCompletionShowsItsMessageAndStaysOnTheLastStep)
{
    signIn(u"refused@example.com"_s);
    auto shared = setupController();
    // Writes the draft directly under the user's own key, so the screen opens on the last step
    // without walking through the others. It needs the signed-in user, whose key has to match the
    // one the store looks up.
    drafts.insert(
        u"osvara_onboarding_v12_"_s + OnboardingDraftStore::userKey(session::QentAuth::curentUser()),
        uR"({"step":11,"flowVariant":"subscription_v12","displayName":"Ada","timezone":"Europe/London",
                      "subscriptionCountId":"none","forgottenChargeId":"once","discoverySource":"truck"})"_s);
    auto screen = setupScreen(*shared);
    ASSERT_EQ(screen->state().step, 11);
    // Set only after the screen has loaded, and limited to the completion request by its method
    // and path.
    server->post(u"/__control/fail"_s, {{u"method"_s, u"POST"_s},
                                        {u"path"_s, u"/users/onboarding/complete"_s},
                                        {u"status"_s, 422},
                                        {u"message"_s, u"Setup is closed for this account."_s}});
    screen->continuePressed(11);
    // Waits for both the message and the end of the completion, so the checks below do not run
    // halfway through the failure handling.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !toasts.isEmpty() && !screen->isCompleting(); }, 15000));
    EXPECT_EQ(toasts, QStringList{u"Setup is closed for this account."_s});
    EXPECT_EQ(screen->state().step, 11);
    EXPECT_FALSE(screen->state().submitting);
    EXPECT_EQ(finishingAsked, 0);
    // The draft survives a refusal, so the answers are still there for another attempt.
    EXPECT_FALSE(drafts.isEmpty());
}

} // namespace
