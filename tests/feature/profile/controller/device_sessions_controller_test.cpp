// The devices page's behaviour over a held transport: the list by id, the error and empty forms,
// a revocation only after a yes, a refused one, and the device in use signing out after its
// revocation even when the page has closed.
#include "feature/profile/controller/device_sessions_controller.h"
#include "profile_test_support.h"
#include "session_env.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;
using core::Done;
using core::Expected;
using core::Future;

namespace {

// Three rows for the parsing rules: "TRUE" counts as the current device although it is a string in
// capitals, "yes" does not, and the row with a blank id is dropped. The ids left are "here" and
// "phone".
const char *two = R"({"statusCode":200,"data":{"sessions":[
    {"sessionId":"here","model":"Desktop","os":"Linux","current":"TRUE"},
    {"sessionId":"phone","model":"iPhone","os":"iOS 17","current":"yes"},
    {"sessionId":" ","model":"Ghost"}]}})";

class DeviceSessionsTest : public ::testing::Test {
protected:
    test::SessionEnv env;
    // Requests stay open in this transport until a test answers them, which allows checks to be
    // made between a request and its reply.
    test::HeldClient held;
    test::RecordedToasts recorded;
    int logOuts = 0;
    std::unique_ptr<DeviceSessionsController> devices;

    void SetUp() override
    {
        // The real service and repository run over the held client, so paths, methods and parsing
        // are tested too. Only the transport, the sign-out and the toasts are replaced.
        DeviceSessionsController::Services s;
        s.profile =
            std::make_shared<ProfileNetworkService>(core::QentLogger::load(u"ProfileNetworkService"_s),
                                                    std::make_shared<ProfileNetworkRepository>(held.client));
        s.logOut = [this] {
            ++logOuts;
            return Future<Expected<Done, QString>>::ready(Done{});
        };
        s.toasts = recorded.toasts();
        devices = std::make_unique<DeviceSessionsController>(std::move(s));
    }
    // Opens the page, waits until its request is the only one open, answers it and lets the load
    // finish. Called first in a test, it makes the list request number 0 of the transport.
    void showWith(const char *body, int status = 200)
    {
        devices->viewShown();
        ASSERT_TRUE(test::waitFor([&] { return held.transport->waiting() == 1; }));
        held.transport->answer(status, QByteArray(body));
        (void)test::settle(devices->lastLoad());
    }
    QStringList ids() const
    {
        QStringList out;
        for (const DeviceSession &s : devices->sessions()->rows())
            out << s.sessionId;
        return out;
    }
};

TEST_F(DeviceSessionsTest, TheListKeepsSessionsWithAnIdInTheOrderSent)
{
    // The state is loading even before the page is shown, so an empty list is not mistaken for a
    // loaded one.
    EXPECT_TRUE(devices->state().loading);
    showWith(two);
    EXPECT_FALSE(devices->state().loading);
    EXPECT_EQ(ids(), (QStringList{u"here"_s, u"phone"_s}));
    EXPECT_TRUE(devices->sessions()->rows()[0].current);
    EXPECT_FALSE(devices->sessions()->rows()[1].current);
    EXPECT_EQ(held.transport->path(0), u"/devices/sessions"_s);
}

TEST_F(DeviceSessionsTest, AFailedLoadShowsTheErrorAndRetryLoadsAgain)
{
    showWith(R"({"statusCode":500,"message":"down"})", 500);
    EXPECT_EQ(devices->state().errorText, u"Could not load sessions."_s);
    // A failed load is told in the page itself, so no toast appears beside it.
    EXPECT_TRUE(recorded.shown->isEmpty());
    devices->load();
    // load() changes the state before it returns: the old error is gone and loading is set while
    // the request has yet to be answered.
    EXPECT_TRUE(devices->state().loading);
    EXPECT_TRUE(devices->state().errorText.isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return held.transport->waiting() == 1; }));
    // "sessions" is a string here instead of a list. That counts as no sessions, not as an error.
    held.transport->answer(200, QByteArray(R"({"statusCode":200,"data":{"sessions":"none"}})"));
    (void)test::settle(devices->lastLoad());
    EXPECT_TRUE(devices->state().errorText.isEmpty());
    EXPECT_EQ(devices->sessions()->count(), 0);
}

TEST_F(DeviceSessionsTest, OnlyAYesRevokesAndAnotherDeviceLeavesTheSessionSignedIn)
{
    showWith(two);
    QStringList asked;
    // Marks the device in use with a star. revokeTapped() is given only an id, so the flag comes
    // from the loaded list.
    QObject::connect(devices.get(), &DeviceSessionsController::revokeConfirmationRequested, devices.get(),
                     [&](const QString &id, bool current) { asked << id + (current ? u"*"_s : u""_s); });
    devices->revokeTapped(u"phone"_s);
    devices->revokeTapped(u"here"_s);
    EXPECT_EQ(asked, (QStringList{u"phone"_s, u"here*"_s}));
    devices->revokeConfirmed(u"phone"_s, false);
    // held counts answered requests too, so 1 is the list request alone: neither the taps nor the
    // "no" sent anything.
    EXPECT_EQ(held.transport->held.size(), 1u);

    devices->revokeConfirmed(u"phone"_s, true);
    EXPECT_EQ(devices->state().revokingId, u"phone"_s);
    ASSERT_TRUE(test::waitFor([&] { return held.transport->waiting() == 1; }));
    EXPECT_EQ(held.transport->path(1), u"/devices/sessions/phone"_s);
    EXPECT_EQ(held.transport->method(1), QByteArray("DELETE"));
    held.transport->answer(200, QByteArray(R"({"statusCode":200,"data":{}})"));
    (void)test::settle(devices->lastRevoke());
    // The row goes without the test answering a second list request, so the shown list itself is
    // changed.
    EXPECT_EQ(ids(), QStringList{u"here"_s});
    EXPECT_TRUE(devices->state().revokingId.isEmpty());
    EXPECT_EQ(*recorded.shown, QStringList{u"success: Session revoked."_s});
    EXPECT_EQ(logOuts, 0);
}

TEST_F(DeviceSessionsTest, ARefusedRevocationKeepsTheList)
{
    showWith(two);
    devices->revokeConfirmed(u"phone"_s, true);
    ASSERT_TRUE(test::waitFor([&] { return held.transport->waiting() == 1; }));
    held.transport->answer(404, QByteArray(R"({"statusCode":404,"message":"Session not found"})"));
    (void)test::settle(devices->lastRevoke());
    // The row is removed only after success, so a refusal has nothing to restore. The toast uses a
    // fixed text and not the server's message.
    EXPECT_EQ(ids(), (QStringList{u"here"_s, u"phone"_s}));
    EXPECT_TRUE(devices->state().revokingId.isEmpty());
    EXPECT_EQ(*recorded.shown, QStringList{u"error: Failed to revoke session."_s});
}

TEST_F(DeviceSessionsTest, RevokingThisDeviceSignsOutEvenAfterThePageClosed)
{
    showWith(two);
    devices->revokeConfirmed(u"here"_s, true);
    ASSERT_TRUE(test::waitFor([&] { return held.transport->waiting() == 1; }));
    // The page closes while the request is still open, so the sign-out has to follow from the
    // reply without needing the page.
    devices->viewClosed();
    held.transport->answer(200, QByteArray(R"({"statusCode":200,"data":{}})"));
    (void)test::settle(devices->lastRevoke());
    EXPECT_EQ(logOuts, 1);
    EXPECT_EQ(*recorded.shown, QStringList{u"success: Current session revoked. Signing out..."_s});
    // The closed page's list is left as it was.
    EXPECT_EQ(ids(), (QStringList{u"here"_s, u"phone"_s}));
}

TEST_F(DeviceSessionsTest, ALoadThatEndsAfterThePageClosedChangesNothing)
{
    devices->viewShown();
    ASSERT_TRUE(test::waitFor([&] { return held.transport->waiting() == 1; }));
    devices->viewClosed();
    held.transport->answer(200, QByteArray(two));
    (void)test::settle(devices->lastLoad());
    // Unlike a revocation, a load serves only the page, so its reply is dropped once that has
    // closed.
    EXPECT_EQ(devices->sessions()->count(), 0);
}

} // namespace
