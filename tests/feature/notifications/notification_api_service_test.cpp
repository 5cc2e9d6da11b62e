// The notification REST client against a recording transport: registration with its body and
// the platform token's schedule, withdrawal, acknowledgements, state pages and preferences.
#include "feature/notifications/notification_api_service.h"
#include "notification_fakes.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

// Fixture for the client under test: HTTP goes to a route-recording client, timers to a clock
// moved by hand, push to a fake. The services hold the addresses of the clock and the push fake,
// and the callback for the installation id reads fixture members, so a test can change the fakes
// after construction and the client sees it.
class NotificationApi : public ::testing::Test {
protected:
    NotificationApi()
    {
        // The push fake gets the same clock, so the attempt times it records can be subtracted
        // from a start time read in a test.
        push.clock = &clock;
        NotificationApiService::Services s;
        s.http = http.client;
        s.push = &push;
        s.scheduler = &clock;
        // Counting happens inside the callback, which is how a test can tell a cached id from a
        // second read.
        s.readInstallationId = [this]() -> core::Expected<QString, QString> {
            ++idReads;
            if (idFails)
                return core::unexpected(u"no id"_s);
            return u"inst-1"_s;
        };
        s.appVersion = u"2.4.0"_s;
        s.deviceId = [] { return std::optional<QString>(u"dev-9"_s); };
        s.locale = u"en-US"_s;
        api = std::make_unique<NotificationApiService>(s);
    }

    // Up to 20 rounds, each giving the event loop a turn and then moving the clock by 250. That
    // covers 20 * 250 = 5000 ms of clock time, twice the 2500 ms the longest schedule here takes.
    // A future that finishes during the first turn still moves the clock once, so a start time has
    // to be read before the call.
    template <typename T> T settle(core::Future<T> f)
    {
        // Timers of the schedule run on the manual clock; replies come through the event loop.
        for (int i = 0; i < 20 && !f.isFinished(); ++i) {
            test::waitFor([&] { return f.isFinished(); }, 20);
            clock.advance(250);
        }
        return test::await(f);
    }

    test::RouteClient http;
    test::FakeScheduler clock{test::notificationClockStartMs};
    test::FakePush push;
    int idReads = 0;
    bool idFails = false;
    // Declared last and so destroyed first, while the clock and push it points to still exist.
    std::unique_ptr<NotificationApiService> api;
};

TEST_F(NotificationApi, RegistersWithTheDeviceFacts)
{
    // A denied permission does not stop the registration; it is merely reported in the body.
    const auto status = settle(api->syncRegistration(NotificationAuthorization::denied, false));
    ASSERT_TRUE(status.hasValue());
    EXPECT_EQ(status.value(), PushRegistrationStatus::registered);
    ASSERT_EQ(http.transport->routes(), QStringList{u"PUT /users/push-registrations/current"_s});
    const QJsonObject body = http.transport->requests.back().json->toObject();
    // The whole object is compared, so a surplus field fails the test as much as a missing one.
    EXPECT_EQ(body, (QJsonObject{{u"installationId"_s, u"inst-1"_s},
                                 {u"fcmToken"_s, u"fcm-1"_s},
                                 {u"deviceId"_s, u"dev-9"_s},
                                 {u"platform"_s, u"macos"_s},
                                 {u"appVersion"_s, u"2.4.0"_s},
                                 {u"locale"_s, u"en-US"_s},
                                 {u"permissionStatus"_s, u"denied"_s}}));
    EXPECT_EQ(push.autoInit, QList<bool>{true});
    // The platform token was there at the first attempt, so no retry was scheduled.
    EXPECT_EQ(push.appleAttempts, 1);
}

TEST_F(NotificationApi, WithoutAPlatformTokenWaitsAboutTwoAndAHalfSeconds)
{
    push.appleTokenValue.clear();
    const qint64 start = clock.nowMilliseconds();
    // With true as the second argument the client retries for the platform token; with false,
    // further down, it gives up after the first attempt.
    const auto status = settle(api->syncRegistration(std::nullopt, true));
    EXPECT_EQ(status.value(), PushRegistrationStatus::apnsTokenUnavailable);
    // An assertion, because back() on the next line needs a non-empty list. Four attempts are
    // made, the last one 2500 ms after the start.
    ASSERT_EQ(push.appleAttemptTimes.size(), 4);
    EXPECT_EQ(push.appleAttemptTimes.back() - start, 2500);
    EXPECT_TRUE(http.transport->requests.empty());

    push.appleAttempts = 0;
    EXPECT_EQ(settle(api->syncRegistration(std::nullopt, false)).value(),
              PushRegistrationStatus::apnsTokenUnavailable);
    EXPECT_EQ(push.appleAttempts, 1);
}

TEST_F(NotificationApi, OutcomesWithoutARequest)
{
    // The Apple token is still present here, so the missing push token alone decides the outcome.
    push.pushTokenValue.clear();
    EXPECT_EQ(settle(api->syncRegistration(std::nullopt, false)).value(),
              PushRegistrationStatus::fcmTokenUnavailable);
    // The push token is still empty as well, so this also fixes the order of the checks: a missing
    // configuration is reported ahead of a missing token.
    push.configured = false;
    EXPECT_EQ(settle(api->syncRegistration(std::nullopt, false)).value(),
              PushRegistrationStatus::firebaseUnavailable);
    EXPECT_TRUE(http.transport->requests.empty());
    // A refused registration is an error for the caller.
    push.configured = true;
    // Configuration and token are both back, so the call gets as far as the request and the
    // scripted 500 reaches the caller.
    push.pushTokenValue = u"fcm-2"_s;
    http.transport->answer(u"PUT /users/push-registrations/current"_s, {500, QJsonObject()});
    EXPECT_FALSE(settle(api->syncRegistration(std::nullopt, false)).hasValue());
}

TEST_F(NotificationApi, TheInstallationIdIsReadOnce)
{
    EXPECT_EQ(settle(api->installationId()).value(), u"inst-1"_s);
    EXPECT_EQ(settle(api->installationId()).value(), u"inst-1"_s);
    EXPECT_EQ(idReads, 1);
}

TEST_F(NotificationApi, WithdrawalDeletesTheTokenEvenWhenTheRequestFails)
{
    // The scripted reply serves one request; the second withdrawal below goes to the same route
    // and succeeds.
    http.transport->answer(u"DELETE /users/push-registrations/current"_s, {503, QJsonObject()});
    const auto result = settle(api->disableCurrentRegistration(true));
    EXPECT_FALSE(result.hasValue());
    // The token deletion does not depend on the reply: the 503 is still returned as an error, but
    // the local token is gone.
    EXPECT_EQ(push.deletes, 1);
    EXPECT_EQ(http.transport->requests.back().json->toObject(),
              (QJsonObject{{u"installationId"_s, u"inst-1"_s}}));
    EXPECT_EQ(push.autoInit, QList<bool>{false});
    // Without the token deletion only the request counts.
    EXPECT_TRUE(settle(api->disableCurrentRegistration(false)).hasValue());
    EXPECT_EQ(push.deletes, 1);
}

// The session's bearer as a logout starts: read then and sent along, or, with none, no request.
TEST_F(NotificationApi, WithdrawalCarriesTheBearerReadAtItsStartOrIsNotSent)
{
    // An absent bearer and an empty one are separate cases with the same expected result: no
    // request.
    struct Case {
        const char *name;
        std::optional<QString> bearer;
        bool sent;
    };
    const Case cases[] = {
        {"signed in", u"tok-1"_s, true},
        {"session already gone", std::nullopt, false},
        {"empty token", u""_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::RouteClient route;
        test::FakePush localPush;
        // The bearer callback reads this variable by reference, so its value at the moment of the
        // read decides what is sent.
        std::optional<QString> current = c.bearer;
        NotificationApiService::Services s;
        s.http = route.client;
        s.push = &localPush;
        s.readInstallationId = []() -> core::Expected<QString, QString> { return u"inst-1"_s; };
        s.bearer = [&current] { return current; };
        NotificationApiService withdrawing(s);
        // The future is kept and awaited after the session is cleared. A client that read the
        // bearer later than its start would find none, and the signed-in case would fail.
        auto pending = withdrawing.disableCurrentRegistration(true);
        current.reset(); // the logout clears the session while the request is under way
        const auto result = test::await(pending);
        // Skipping the request counts as success, and the token is deleted in all three cases.
        EXPECT_TRUE(result.hasValue());
        EXPECT_EQ(localPush.deletes, 1);
        QStringList deletes;
        for (const auto &r : route.transport->requests)
            if (r.method == "DELETE")
                deletes << r.header(u"authorization"_s);
        // Comparing the list of headers checks the number of requests too: one with the bearer, or
        // none.
        EXPECT_EQ(deletes, c.sent ? QStringList{u"Bearer tok-1"_s} : QStringList{});
    }
}

TEST_F(NotificationApi, AcknowledgementsEncodeTheIdAndNeverFail)
{
    // A blank id is answered true without a request: there is nothing to acknowledge.
    EXPECT_TRUE(settle(api->markOpened(u"  "_s)));
    EXPECT_TRUE(http.transport->requests.empty());
    EXPECT_TRUE(settle(api->markOpened(u"a/b"_s)));
    // The slash becomes %2F, so the id stays one path segment instead of adding another.
    EXPECT_EQ(http.transport->routes().back(), u"POST /users/notifications/a%2Fb/opened"_s);
    http.transport->answer(u"POST /users/notifications/assistant-messages/m%201/seen"_s,
                           {404, QJsonObject()});
    // The future carries a plain bool, so a 404 arrives as false and not as an error the caller
    // must handle.
    EXPECT_FALSE(settle(api->markAssistantSeen(u"m 1"_s, u"inst-1"_s)));
    EXPECT_EQ(http.transport->requests.back().json->toObject(),
              (QJsonObject{{u"installationId"_s, u"inst-1"_s}}));
    // Percent-encoding leaves dots unchanged, so encoding alone would not keep this id inside its
    // segment.
    EXPECT_FALSE(settle(api->markOpened(u".."_s))); // no path step away from the endpoint
}

TEST_F(NotificationApi, StatePagesSendTheTrimmedCursorOnly)
{
    (void)settle(api->notificationState(std::nullopt));
    (void)settle(api->notificationState(u"   "_s));
    (void)settle(api->notificationState(u" c42 "_s));
    // An absent and a blank cursor both give the bare route, with no empty cursor parameter; " c42
    // " goes out as c42.
    EXPECT_EQ(http.transport->routes(),
              (QStringList{u"GET /users/notifications/state"_s, u"GET /users/notifications/state"_s,
                           u"GET /users/notifications/state?cursor=c42"_s}));
    http.transport->answer(u"GET /users/notifications/state"_s, {500, QJsonObject()});
    EXPECT_FALSE(settle(api->notificationState(std::nullopt)).hasValue());
}

TEST_F(NotificationApi, PreferencesAreReadAndWritten)
{
    // The values sit under "data" here, while the update below is answered with the bare object;
    // the client reads both shapes.
    http.transport->answer(u"GET /users/notification-preferences"_s,
                           {200, QJsonObject{{u"data"_s, QJsonObject{{u"promotions"_s, true}}}}});
    EXPECT_TRUE(settle(api->getPreferences()).value().promotions);
    OsvaraNotificationPreferences p;
    p.assistantResponses = false;
    http.transport->answer(u"PATCH /users/notification-preferences"_s, {200, p.toJson()});
    EXPECT_EQ(settle(api->updatePreferences(p)).value(), p);
    // The reply was scripted from the same object, so the request body is checked separately to
    // show what was really sent.
    EXPECT_EQ(http.transport->requests.back().json->toObject(), p.toJson());
}

} // namespace
