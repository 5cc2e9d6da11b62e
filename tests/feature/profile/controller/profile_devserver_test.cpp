// The profile and credit controllers against the stand-in backend, through the session's bearer
// interceptor: after sign-in the name and balance are the user's own; signing in as another user
// never shows the first user's name or balance; the balance in each reply form; account deletion
// with its body read back, after which the same address signs up afresh.
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "feature/profile/controller/device_sessions_controller.h"
#include "feature/profile/controller/profile_scope.h"
#include "session_env.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

// The services share one client connected to the development server, and the scope sits on top of
// them as in the fake transport tests. Users, balances and failures are arranged through the
// server's control paths, then read back through the real client.
class ProfileDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base class goes first because the next line needs its server. The client already
        // exists, since members are built before SetUp() runs.
        DevServerSuite::SetUp();
        test::connectWithSession(*client, *server);
    }

    // Signs the address in under that name as a sign-in does; the user's id.
    QString signIn(const QString &email, const QString &name)
    {
        // Makes sure the address has a user before the next post names it. A fresh user has a null
        // name, as the deletion test checks.
        server->post(u"/__control/auth/session"_s, {{u"email"_s, email}});
        server->post(u"/__control/auth/patch-user"_s, {{u"email"_s, email}, {u"name"_s, name}});
        // This is the step that signs the app in; the two posts above only prepare the server. A
        // reply without a user id gives an empty string.
        return test::signIn(*server, email).value(u"user"_s).toObject().value(u"id"_s).toString();
    }
    // The form is sent as it stands with the address added, so a caller can pass a "balance"
    // object, a "wrap" switch or a complete "reply".
    void setBalance(const QString &email, const QJsonObject &form)
    {
        QJsonObject body = form;
        body.insert(u"email"_s, email);
        server->post(u"/__control/billing/balance"_s, body);
    }
    // The logout path: the user scope ends, then the session is cleared.
    void logOut()
    {
        // Comes before the logout so that the controllers let go of the user while the session is
        // still there, and replies still on their way find no user to update.
        scope.endUserScope();
        (void)await(session::QentAuth::logout());
    }

    // First member, so the session outlives the client and the scope that use it.
    test::SessionEnv env;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s),
        std::make_shared<chat::MessageNetworkRepository>(client));
    std::shared_ptr<ProfileNetworkService> profile =
        std::make_shared<ProfileNetworkService>(core::QentLogger::load(u"ProfileNetworkService"_s),
                                                std::make_shared<ProfileNetworkRepository>(client));
    // Last member, so it is built after both services and destroyed before them.
    ProfileScope scope{messages, profile, [] { return session::QentAuth::curentUser(); }};
};

TEST_F(ProfileDevServer, TheNextUserNeverSeesThePreviousUsersNameOrBalance)
{
    signIn(u"ada@example.com"_s, u"Ada Lovelace"_s);
    // An amount unlike the default balance the second user gets, so a leak can be recognised.
    setBalance(u"ada@example.com"_s, {{u"balance"_s, QJsonObject{{u"balanceCredits"_s, 900}}}});
    (void)await(scope.profileController()->refreshUser());
    ASSERT_TRUE(await(scope.creditsController()->load()).hasValue());
    EXPECT_EQ(scope.profileController()->state().profileUser().displayName(), u"Ada Lovelace"_s);
    EXPECT_EQ(scope.creditsController()->state().balanceCredits, 900);

    // Everything shown from the logout on.
    QStringList names;
    QList<qint64> balances;
    // Connected once, before the logout. The signals keep arriving only if the scope reuses these
    // controllers for the next user.
    GetProfileController *controller = scope.profileController();
    ProfileCreditsController *credits = scope.creditsController();
    // Declared after the two lists, so it is destroyed first and its connections go with it. The
    // controllers belong to the fixture and outlive this test body, and a later signal would
    // otherwise write to lists that are gone.
    QObject watcher;
    // Records the name at each change, so a value shown only briefly between two users is caught
    // as well as the final one.
    QObject::connect(controller, &GetProfileController::stateChanged, &watcher,
                     [&] { names << controller->state().profileUser().displayName(); });
    QObject::connect(credits, &ProfileCreditsController::stateChanged, &watcher,
                     [&] { balances << credits->state().balanceCredits; });

    logOut();
    signIn(u"grace@example.com"_s, u"Grace Hopper"_s);
    // Correct before any refresh, from the sign-in alone.
    EXPECT_EQ(scope.profileController()->state().profileUser().displayName(), u"Grace Hopper"_s);
    (void)await(scope.profileController()->refreshUser());
    ASSERT_TRUE(await(scope.creditsController()->load()).hasValue());
    // No balance was set for this address, so 100 is what the server gives a new user.
    EXPECT_EQ(scope.creditsController()->state().balanceCredits, 100);
    EXPECT_EQ(scope.profileController()->state().profileUser().emailText(), u"grace@example.com"_s);
    EXPECT_FALSE(names.contains(u"Ada Lovelace"_s)) << names.join(u", "_s).toStdString();
    EXPECT_FALSE(balances.contains(900));
}

struct FormCase {
    const char *name;
    const char *form; // the control body without the address
    // Expected in the state's balanceCredits, after reservations.
    qint64 available;
    // Expected in grossBalanceCredits, before reservations.
    qint64 gross;
};

class BalanceForms : public ProfileDevServer, public ::testing::WithParamInterface<FormCase> {};

TEST_P(BalanceForms, EachReplyFormReadsAsTheBalance)
{
    signIn(u"ada@example.com"_s, u"Ada"_s);
    // The row's text is parsed to an object so that setBalance() can add the address to it.
    setBalance(u"ada@example.com"_s, QJsonDocument::fromJson(GetParam().form).object());
    ProfileCreditsController *credits = scope.creditsController();
    ASSERT_TRUE(await(credits->load()).hasValue()) << GetParam().name;
    EXPECT_EQ(credits->state().balanceCredits, GetParam().available) << GetParam().name;
    EXPECT_EQ(credits->state().grossBalanceCredits, GetParam().gross) << GetParam().name;
    // Shows that the form was accepted as a real load and not just ignored with zeros left in
    // place, which matters for the rows that expect 0 available.
    EXPECT_EQ(credits->state().successfulLoadRevision, 1) << GetParam().name;
}

// The same arithmetic must hold when the server writes the envelope: 120 - 20 = 100 under data,
// and 40 - 15 = 25 at the top level, where "wrap" is false. A null availableCredits gives 0
// although 80 is held, and 5 - 9 stops at 0. Reserved credits of "abc" count as 0, so the text
// "250" stays 250.
INSTANTIATE_TEST_SUITE_P(
    Table, BalanceForms,
    ::testing::Values(
        FormCase{"under data", R"({"balance":{"balanceCredits":120,"reservedCredits":20}})", 100, 120},
        FormCase{"top level", R"({"balance":{"balanceCredits":40,"reservedCredits":15},"wrap":false})", 25,
                 40},
        FormCase{"available null", R"({"balance":{"balanceCredits":80,"availableCredits":null}})", 0, 80},
        FormCase{"reserved above", R"({"balance":{"balanceCredits":5,"reservedCredits":9}})", 0, 5},
        FormCase{"text numbers", R"({"balance":{"balanceCredits":"250","reservedCredits":"abc"}})", 250,
                 250}),
    [](const auto &p) { return std::to_string(p.index); });

TEST_F(ProfileDevServer, ScriptedFailuresLeaveTheStatesAlone)
{
    signIn(u"ada@example.com"_s, u"Ada Lovelace"_s);
    // Scripts a failure for this method and path. The next load already gets past it to the reply
    // set below, so one request uses it up.
    server->post(u"/__control/fail"_s,
                 {{u"method"_s, u"GET"_s}, {u"path"_s, u"/billing/credits/balance"_s}, {u"status"_s, 500}});
    const auto failed = await(scope.creditsController()->load());
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error().category, u"http_500"_s);
    EXPECT_FALSE(scope.creditsController()->state().hasLoaded);

    // An envelope whose status is text is no reply to read.
    setBalance(u"ada@example.com"_s,
               {{u"reply"_s, QJsonObject{{u"statusCode"_s, u"200"_s},
                                         {u"data"_s, QJsonObject{{u"balanceCredits"_s, 5}}}}}});
    // Unlike a 402 or an empty body, which complete with a value, this envelope is an error with a
    // category of its own.
    const auto unreadable = await(scope.creditsController()->load());
    ASSERT_FALSE(unreadable.hasValue());
    EXPECT_EQ(unreadable.error().category, u"invalid_response"_s);
    EXPECT_FALSE(scope.creditsController()->state().hasLoaded);

    // The refresh reports nothing to its caller here, so the kept name and the cleared busy flag
    // are what can be checked.
    server->post(u"/__control/fail"_s,
                 {{u"method"_s, u"GET"_s}, {u"path"_s, u"/users/me"_s}, {u"status"_s, 503}});
    (void)await(scope.profileController()->refreshUser());
    EXPECT_EQ(scope.profileController()->state().profileUser().displayName(), u"Ada Lovelace"_s);
    EXPECT_FALSE(scope.profileController()->state().isBusy);
}

TEST_F(ProfileDevServer, ADeletedAccountSignsUpAfreshAndTheBodyIsTheReason)
{
    // Kept to compare with the id given to the same address after the deletion.
    const QString firstId = signIn(u"ada@example.com"_s, u"Ada Lovelace"_s);
    EXPECT_TRUE(await(scope.profileController()->deleteAccount()));
    // The server's own log of requests, so the body is checked as it arrived and not as the client
    // meant to send it.
    const QJsonArray requests = server->get(u"/__control/requests"_s).value(u"requests"_s).toArray();
    QString body;
    // Walks the whole log and keeps the last match. If no deletion was sent, the body stays empty
    // and the comparison fails.
    for (const QJsonValue r : requests)
        if (r[u"path"_s].toString() == u"/auth/account/delete"_s)
            body = r[u"body"_s].toString();
    // Compared as text, so key names, spacing and the absence of other fields all count.
    EXPECT_EQ(body, u"{\"reason\":\"user_request\"}"_s);

    logOut();
    const QJsonObject again =
        server->post(u"/__control/auth/session"_s, {{u"email"_s, u"ada@example.com"_s}});
    // A new id means a new account rather than the old one reopened.
    EXPECT_NE(again.value(u"user"_s).toObject().value(u"id"_s).toString(), firstId);
    // The key has to be present and null: a missing key is undefined in Qt's JSON, and isNull() is
    // false for it.
    EXPECT_TRUE(again.value(u"user"_s).toObject().value(u"name"_s).isNull());
}

TEST_F(ProfileDevServer, TheProfileClientsCallsRoundTrip)
{
    signIn(u"ada@example.com"_s, u"Ada"_s);
    // A call succeeds on three levels: the transport gave no error, a reply could be read, and its
    // status means success. The order matters, since each check makes the next access valid.
    auto ok = [](const ProfileResult &r) {
        return r.hasValue() && r.value().has_value() && r.value()->isSuccess();
    };
    EXPECT_TRUE(ok(await(profile->getDeviceSessions())));
    EXPECT_TRUE(ok(await(profile->revokeDeviceSession(u"sess-phone"_s))));
    // The same session a second time. The transport works and a reply arrives, but its status is
    // 404, so a refusal shows up in the reply and not as an error.
    const ProfileResult missing = await(profile->revokeDeviceSession(u"sess-phone"_s));
    ASSERT_TRUE(missing.hasValue() && missing.value().has_value());
    EXPECT_EQ(missing.value()->statusCode(), std::optional<int>(404));
    // The id is padded on purpose; the target read below must give it back without the spaces.
    EXPECT_TRUE(
        ok(await(profile->registerHostedRuntime(u" rt-9 "_s, u" secret "_s, u"ws://127.0.0.1:7000"_s))));
    const ProfileResult target = await(profile->getRuntimeTarget());
    ASSERT_TRUE(ok(target));
    // Registering a runtime also makes it the target, with no separate call to choose it.
    EXPECT_EQ(target.value()->data()[u"target"_s].toString(), u"hosted"_s);
    EXPECT_EQ(target.value()->data()[u"hosted"_s][u"runtimeId"_s].toString(), u"rt-9"_s);
    EXPECT_TRUE(ok(await(profile->setRuntimeTarget())));
    EXPECT_TRUE(ok(await(profile->unregisterHostedRuntime())));
    EXPECT_TRUE(ok(await(profile->updateProductEducation(u"complete_lesson"_s, u" chat_basics "_s))));
    const ProfileResult education = await(profile->getProductEducation());
    ASSERT_TRUE(ok(education));
    // The lesson was sent with spaces around it and is stored without them.
    EXPECT_EQ(education.value()->data()[u"progress"_s][u"completedLessonIds"_s].toArray(),
              QJsonArray{u"chat_basics"_s});
    // The padded, lower-case search still finds the zone.
    const ProfileResult zones = await(profile->getOnboardingTimezones(u" lagos "_s));
    ASSERT_TRUE(ok(zones));
    EXPECT_EQ(zones.value()->data()[u"timezones"_s].toArray(), QJsonArray{u"Africa/Lagos"_s});
    EXPECT_TRUE(ok(await(profile->getOnboardingStatus())));
    EXPECT_TRUE(ok(await(profile->getOnboardingConfig())));
    // Only the name is filled in: a draft and a completion are both accepted with the other
    // answers at their defaults.
    OnboardingAnswers answers;
    answers.displayName = u"Ada L"_s;
    EXPECT_TRUE(ok(await(profile->saveOnboardingDraft(answers))));
    EXPECT_TRUE(ok(await(profile->completeOnboarding(answers))));
    EXPECT_TRUE(ok(await(profile->retryOnboardingFinalization())));
}

} // namespace

namespace {

TEST_F(ProfileDevServer, RevokingAnotherDeviceThenThisOneEndsTheSession)
{
    signIn(u"lin@example.com"_s, u"Lin"_s);
    int logOuts = 0;
    DeviceSessionsController::Services s;
    s.profile = profile;
    // Only counts the call and reports success. The session is left as it is, so the last request
    // below is still sent with the revoked device's token.
    s.logOut = [&] {
        ++logOuts;
        return core::Future<core::Expected<core::Done, QString>>::ready(core::Done{});
    };
    s.toasts.error = s.toasts.success = [](const QString &) {};
    // Takes the services by move, so they must be complete before this line.
    DeviceSessionsController devices(std::move(s));
    // Starts the first load. The call gives nothing to wait for, hence lastLoad() on the next
    // line.
    devices.viewShown();
    (void)await(devices.lastLoad());
    QStringList ids;
    // A star after the id marks the current device, so one comparison checks the ids, their order
    // and the flag together.
    for (const DeviceSession &d : devices.sessions()->rows())
        ids << d.sessionId + (d.current ? u"*"_s : u""_s);
    // The blank id is dropped; "yes" and 1 do not mark the device in use.
    EXPECT_EQ(ids, (QStringList{u"sess-current*"_s, u"sess-mac"_s, u"sess-phone"_s, u"sess-unknown"_s}));
    EXPECT_EQ(devices.sessions()->rows()[1].title(), u"MacBook Pro \u2022 macOS 14.5"_s);
    EXPECT_TRUE(devices.sessions()->rows()[1].lastSeenAt.has_value());
    EXPECT_TRUE(devices.sessions()->rows()[2].lastSeenAt.has_value());
    // With nothing better to show, the subtitle falls back to the session id.
    EXPECT_EQ(devices.sessions()->rows()[3].subtitle(), u"Session: sess-unknown"_s);

    devices.revokeConfirmed(u"sess-mac"_s, true);
    (void)await(devices.lastRevoke());
    // The row of the revoked device is gone, 4 - 1 = 3, and revoking another device does not log
    // this one out.
    EXPECT_EQ(devices.sessions()->count(), 3);
    EXPECT_EQ(logOuts, 0);
    EXPECT_TRUE(await(profile->getDeviceSessions()).hasValue());

    devices.revokeConfirmed(u"sess-current"_s, true);
    (void)await(devices.lastRevoke());
    // Revoking the current device logs out exactly once.
    EXPECT_EQ(logOuts, 1);
    // The revoked device's token no longer opens anything.
    const ProfileResult after = await(profile->getDeviceSessions());
    // An error, an absent reply and an unsuccessful status all count as shut out, so the check
    // does not depend on how the refusal is reported.
    EXPECT_FALSE(after.hasValue() && after.value() && after.value()->isSuccess());
}

TEST_F(ProfileDevServer, TheRuntimeGoesSelfHostedAndBackToTheCloud)
{
    signIn(u"kay@example.com"_s, u"Kay"_s);
    // A reference into the scope, valid throughout because the scope is a fixture member.
    ProfileRuntimeController &runtime = *scope.runtimeController();
    (void)await(runtime.load());
    EXPECT_EQ(runtime.state().target, u"cloud"_s);
    EXPECT_TRUE(runtime.state().isLoaded);
    EXPECT_TRUE(await(runtime.connectHostedRuntime(u"rt-9"_s, u"secret"_s, u"wss://run.example/ws"_s)));
    EXPECT_EQ(runtime.state().target, u"hosted"_s);
    EXPECT_EQ(runtime.state().hostedRuntimeIdText(), u"rt-9"_s);
    EXPECT_TRUE(await(runtime.useCloudRuntime()));
    EXPECT_EQ(runtime.state().target, u"cloud"_s);
    // Going back to the cloud changes the target only. The id of the hosted runtime is kept.
    EXPECT_EQ(runtime.state().hostedRuntimeIdText(), u"rt-9"_s);

    // Changes the form of the runtime replies for this user; the calls below then have to cope
    // with it.
    server->post(u"/__control/runtime/form"_s, {{u"email"_s, u"kay@example.com"_s}, {u"form"_s, u"odd"_s}});
    EXPECT_TRUE(await(runtime.connectHostedRuntime({}, {}, u"ws://127.0.0.1:7000"_s)));
    EXPECT_EQ(runtime.state().target, u"hosted"_s);
    // The call passed an empty id, so 42 can only come from the reply, and it is shown as text.
    EXPECT_EQ(runtime.state().hostedRuntimeIdText(), u"42"_s);
    server->post(u"/__control/runtime/form"_s,
                 {{u"email"_s, u"kay@example.com"_s}, {u"form"_s, u"invalid"_s}});
    // A reply that cannot be used makes the call fail, and the target stays where it was instead
    // of moving to the cloud.
    EXPECT_FALSE(await(runtime.disconnectHostedRuntime()));
    EXPECT_EQ(runtime.state().target, u"hosted"_s);

    // The next user starts unread on the cloud.
    logOut();
    signIn(u"grace@example.com"_s, u"Grace"_s);
    // Equal to a default state, so the hosted target, the runtime id and the loaded flag of the
    // previous user are all gone.
    EXPECT_EQ(scope.runtimeController()->state(), ProfileRuntimeUiState{});
}

} // namespace
