// The finishing page's checks on a fake clock: polling 2 s then 5 s from each check's end, the
// 12-second limit, no overlap, the pause in the background, the readiness that the refreshed
// profile must confirm, and the retry.
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/onboarding_recovery_status.h"
#include "onboarding_test_kit.h"
#include "wait.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;
using osvara::onboarding::test::HeldProfile;

namespace {

const QString statusPath = u"/users/onboarding/status"_s;
const QString retryPath = u"/users/onboarding/retry-finalization"_s;

// Wraps a status in the successful reply envelope that the profile service expects.
QJsonObject statusData(const QJsonObject &data)
{
    return QJsonObject{{u"statusCode"_s, 200}, {u"data"_s, data}};
}

const QJsonObject provisioning{
    {u"workspaceState"_s, u"provisioning"_s}, {u"interventionRequired"_s, false}, {u"canEnterChat"_s, false}};
const QJsonObject ready{{u"workspaceState"_s, u"ready"_s}, {u"canEnterChat"_s, true}};

// Requests and profile refreshes stay open until a test answers them, and time moves only through
// the fake clock. A test can thus stop in the middle of a check and look at the state.
class Finishing : public ::testing::Test {
protected:
    HeldProfile http;
    osvara::test::FakeScheduler clock;
    // One open promise for each refresh asked for: the size tells how many there were, and the
    // last one is resolved by the test.
    std::vector<core::Promise<bool>> refreshes;
    int supportOpened = 0;
    std::vector<bool> results;
    std::unique_ptr<OnboardingFinishingController> controller;

    void SetUp() override
    {
        OnboardingFinishingController::Services s;
        s.status = [this] {
            // The controller's own limit is passed on with the request; the polling test reads it
            // back as 12000 ms.
            return http.service->getOnboardingStatus(OnboardingFinishingController::requestLimitMs);
        };
        s.retry = [this] {
            return http.service->retryOnboardingFinalization(OnboardingFinishingController::requestLimitMs);
        };
        s.refreshConfirms = [this] {
            refreshes.emplace_back();
            return refreshes.back().future();
        };
        s.openSupport = [this] { ++supportOpened; };
        s.scheduler = &clock;
        controller = std::make_unique<OnboardingFinishingController>(std::move(s));
        // Each finished signal is recorded, so an empty list means the page is still open.
        QObject::connect(controller.get(), &OnboardingFinishingController::finished, controller.get(),
                         [this](bool r) { results.push_back(r); });
    }

    const OnboardingFinishingUiState &state() const { return controller->state(); }
    size_t statusRequests() const { return http.transport->count(statusPath); }
    // Answers the latest status request and lets the queued callbacks run.
    void answerStatus(const QJsonObject &body)
    {
        http.transport->answer(http.transport->last(statusPath), body);
        settle();
    }
    // Runs the callbacks already queued, without moving the fake clock.
    void settle() { QCoreApplication::processEvents(); }
    bool waitChecking(bool value)
    {
        // Waits on the event loop for queued callbacks. The fake clock stands still meanwhile, so
        // no poll can become due during the wait.
        return osvara::test::waitFor([&] { return state().checking == value; });
    }
    void openAndAnswer(const QJsonObject &body)
    {
        controller->start();
        // The first check is put on the scheduler by start(), and advancing by zero is enough to
        // let it run.
        clock.advance(0);
        ASSERT_EQ(statusRequests(), 1u);
        answerStatus(body);
        ASSERT_TRUE(waitChecking(false));
    }
};

TEST(RecoveryStatus, ReadsTheMapOfTheReplyAndItsInnerData)
{
    const auto read = [](const QJsonObject &json) {
        return OnboardingRecoveryStatus::fromResponse(core::ServerResponse::fromJson(json).value());
    };
    EXPECT_TRUE(read(statusData(ready)).canEnterChat());
    // The fields are also found when they lie directly in the reply, with no data map around them.
    EXPECT_TRUE(read(QJsonObject{{u"statusCode"_s, 200}, {u"canEnterChat"_s, true}}).canEnterChat());
    // Here the status sits one level deeper, in a data map inside the data map.
    EXPECT_TRUE(read(statusData(QJsonObject{{u"data"_s, provisioning}})).confirming());
    EXPECT_FALSE(read(QJsonObject{{u"statusCode"_s, 200}}).canEnterChat());
    // Only a real boolean counts: neither the text "true" nor, in the next check, the number 1 is
    // taken as yes.
    EXPECT_FALSE(read(statusData(QJsonObject{{u"canEnterChat"_s, u"true"_s}})).canEnterChat());
    EXPECT_FALSE(read(statusData(QJsonObject{{u"interventionRequired"_s, 1}})).needsSupport());
    EXPECT_EQ(OnboardingRecoveryStatus::pollIntervalMs(59999), 2000);
    // The minute itself already belongs to the slower rate; 59999 ms is the last value with the
    // fast one.
    EXPECT_EQ(OnboardingRecoveryStatus::pollIntervalMs(60000), 5000);
}

TEST_F(Finishing, PollsEveryTwoSecondsForAMinuteThenFiveFromEachCheckEnd)
{
    controller->start();
    EXPECT_EQ(statusRequests(), 0u); // after the first frame
    clock.advance(0);
    ASSERT_EQ(statusRequests(), 1u);
    EXPECT_EQ(http.transport->held.back().request.receiveTimeoutMs, 12000);
    clock.advance(1000); // the answer takes a second
    answerStatus(statusData(provisioning));
    ASSERT_TRUE(waitChecking(false));
    EXPECT_EQ(state().title, u"Preparing your workspace"_s);
    EXPECT_EQ(state().description, u"Osvara is getting your workspace ready."_s);
    EXPECT_FALSE(state().showsActions);
    // The first check ended at 1000 ms, so the next is due at 3000 ms and not at 2000 ms. This
    // stops at 2999 ms.
    clock.advance(1999);
    EXPECT_EQ(statusRequests(), 1u);
    clock.advance(1);
    EXPECT_EQ(statusRequests(), 2u);
    // A check still running when the timer would fire: nothing overlaps, nothing more is scheduled.
    clock.advance(10000);
    // The second check has been open for 10 s, still within its limit of 12 s, so it is neither
    // repeated nor failed.
    EXPECT_EQ(statusRequests(), 2u);
    answerStatus(statusData(provisioning));
    ASSERT_TRUE(waitChecking(false));
    // Subtracting the clock's starting value gives the time since the page opened. The loop begins
    // at 13 s and goes on in steps of 2 s; the check at 59 s still asks for a fast poll, so the
    // last round ends at 61 s.
    while (clock.nowMilliseconds() - 1'760'000'000'000 < 60000) {
        const size_t before = statusRequests();
        clock.advance(2000);
        ASSERT_EQ(statusRequests(), before + 1);
        answerStatus(statusData(provisioning));
        ASSERT_TRUE(waitChecking(false));
    }
    EXPECT_TRUE(state().showsActions); // a minute passed: the buttons at the next rebuild
    EXPECT_FALSE(state().needsHelp);
    const size_t before = statusRequests();
    // The check at 61 s ended past the minute, so the next one is due at 66 s. One millisecond
    // before that there must be none.
    clock.advance(4999);
    EXPECT_EQ(statusRequests(), before);
    clock.advance(1);
    EXPECT_EQ(statusRequests(), before + 1);
}

TEST_F(Finishing, TwelveSecondsWithoutAReplyCountAsAFailure)
{
    controller->start();
    clock.advance(0);
    clock.advance(11999);
    // Lets queued callbacks run first, so that a limit reached too early would be noticed by the
    // check below.
    settle();
    EXPECT_TRUE(state().checking);
    clock.advance(1);
    ASSERT_TRUE(waitChecking(false));
    EXPECT_EQ(state().title, u"Reconnecting to finish setup"_s);
    EXPECT_EQ(state().description, u"We’ll keep checking when your connection returns."_s);
    // The late reply changes nothing; the next check follows at the usual interval.
    http.transport->answer(0, statusData(ready));
    settle();
    // The late reply says ready, so if it were accepted a profile refresh would have been started.
    EXPECT_TRUE(refreshes.empty());
    clock.advance(2000);
    EXPECT_EQ(statusRequests(), 2u);
}

// One way for a check to fail. The function gets the transport and the index of the held request
// it should answer.
struct GuidanceCase {
    const char *name;
    std::function<void(osvara::onboarding::test::HeldTransport &, size_t)> reply;
};

class FailedCheck : public Finishing, public ::testing::WithParamInterface<GuidanceCase> {};

TEST_P(FailedCheck, ShowsTheConnectionGuidance)
{
    controller->start();
    clock.advance(0);
    GetParam().reply(*http.transport, 0);
    ASSERT_TRUE(waitChecking(false));
    EXPECT_EQ(state().title, u"Reconnecting to finish setup"_s);
    // A failed check must not be taken for readiness, so the profile is not refreshed.
    EXPECT_TRUE(refreshes.empty());
    // A failure is followed by the normal interval of 2 s, with no longer wait.
    clock.advance(2000);
    EXPECT_EQ(statusRequests(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCheck,
    ::testing::Values(GuidanceCase{"offline", [](auto &transport, size_t i) { transport.fail(i); }},
                      GuidanceCase{"serverFault",
                                   [](auto &transport, size_t i) {
                                       transport.answer(i, QJsonObject{{u"statusCode"_s, 503}}, 503);
                                   }},
                      GuidanceCase{"unsuccessfulEnvelope",
                                   [](auto &transport, size_t i) {
                                       // No HTTP error is given here; the failure is only in the
                                       // status code inside the body, and it has to count all the
                                       // same.
                                       transport.answer(i, QJsonObject{{u"statusCode"_s, 409}});
                                   }}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(Finishing, AStatusWithoutDataIsTheDefaultText)
{
    // A successful reply without a status is not a failure: the page shows its general text, not
    // the one about reconnecting.
    openAndAnswer(QJsonObject{{u"statusCode"_s, 200}});
    EXPECT_EQ(state().title, u"Finishing your setup"_s);
    EXPECT_EQ(state().description, u"Preparing your Osvara workspace. This usually takes a moment."_s);
    EXPECT_FALSE(state().needsHelp);
}

TEST_F(Finishing, NeedingSupportShowsTheHelpAndTheButtonsAtOnce)
{
    openAndAnswer(
        statusData(QJsonObject{{u"workspaceState"_s, u"provisioning"_s}, {u"interventionRequired"_s, true}}));
    EXPECT_TRUE(state().needsHelp);
    // The buttons do not wait for the minute to pass when help is needed.
    EXPECT_TRUE(state().showsActions);
    EXPECT_EQ(state().title, u"Let us help finish your setup"_s);
    EXPECT_EQ(state().description, u"Your workspace needs attention. Contact support or try again."_s);
    controller->contactSupport();
    EXPECT_EQ(supportOpened, 1);
}

TEST_F(Finishing, AReadyStatusWhoseRefreshDoesNotConfirmKeepsPolling)
{
    controller->start();
    clock.advance(0);
    answerStatus(statusData(ready));
    ASSERT_TRUE(osvara::test::waitFor([&] { return refreshes.size() == 1; }));
    // The page is on its way in but not finished: it closes only when the refreshed profile
    // confirms.
    EXPECT_TRUE(state().entering);
    clock.advance(5000);
    EXPECT_EQ(statusRequests(), 1u); // nothing is scheduled while entering
    // The status said ready but the profile did not agree. This is handled like a failed check,
    // with the same guidance and another poll 2 s later.
    refreshes.back().resolve(false);
    ASSERT_TRUE(waitChecking(false));
    EXPECT_FALSE(state().entering);
    EXPECT_EQ(state().title, u"Reconnecting to finish setup"_s);
    EXPECT_TRUE(results.empty());
    clock.advance(2000);
    ASSERT_EQ(statusRequests(), 2u);
    answerStatus(statusData(ready));
    ASSERT_TRUE(osvara::test::waitFor([&] { return refreshes.size() == 2; }));
    refreshes.back().resolve(true);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    // After the page has finished, no further check may follow, even a minute later.
    clock.advance(60000);
    EXPECT_EQ(statusRequests(), 2u);
}

TEST_F(Finishing, PausedInTheBackgroundAndCheckingOnReturn)
{
    controller->start();
    clock.advance(0);
    answerStatus(statusData(provisioning));
    ASSERT_TRUE(waitChecking(false));
    controller->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(state().paused);
    // Many poll intervals long, so any timer still alive in the background would have sent a
    // request.
    clock.advance(30000);
    EXPECT_EQ(statusRequests(), 1u);
    controller->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(state().paused);
    // The check on return is sent at once; the clock has not moved since the application became
    // active.
    EXPECT_EQ(statusRequests(), 2u);
}

TEST_F(Finishing, GoingToTheBackgroundDuringAReadyCheckKeepsThePageOpen)
{
    controller->start();
    clock.advance(0);
    answerStatus(statusData(ready));
    ASSERT_TRUE(osvara::test::waitFor([&] { return refreshes.size() == 1; }));
    // The application leaves while the refresh is still open, so its confirmation arrives in the
    // background.
    controller->applicationStateChanged(Qt::ApplicationHidden);
    refreshes.back().resolve(true);
    ASSERT_TRUE(waitChecking(false));
    // The confirmation is not acted on while the application is away, and entering is taken back
    // so that a later check can start afresh.
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(state().entering);
    clock.advance(10000);
    EXPECT_EQ(statusRequests(), 1u);
    controller->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(statusRequests(), 2u);
    // Readiness is not remembered from before: after the return both the status and the profile
    // are asked again.
    answerStatus(statusData(ready));
    ASSERT_TRUE(osvara::test::waitFor([&] { return refreshes.size() == 2; }));
    refreshes.back().resolve(true);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !results.empty(); }));
}

TEST_F(Finishing, TwoCheckAgainPressesSendOneRetryThenACheck)
{
    openAndAnswer(statusData(QJsonObject{{u"interventionRequired"_s, true}}));
    controller->retry();
    // The first retry is still open, so this press is ignored and the count below stays at one.
    controller->retry();
    EXPECT_TRUE(state().retrying);
    ASSERT_EQ(http.transport->count(retryPath), 1u);
    EXPECT_EQ(http.transport->held.back().request.method, QByteArray("POST"));
    EXPECT_EQ(http.transport->held.back().request.receiveTimeoutMs, 12000);
    // The retry's reply only ends the retry; whether the workspace is ready is left to the status
    // check after it.
    http.transport->answer(http.transport->last(retryPath), QJsonObject{{u"statusCode"_s, 200}});
    ASSERT_TRUE(osvara::test::waitFor([&] { return !state().retrying; }));
    EXPECT_EQ(statusRequests(), 2u); // the check that follows the retry
    // The poll timer firing during that check does nothing.
    clock.advance(2000);
    EXPECT_EQ(statusRequests(), 2u);
}

TEST_F(Finishing, AFailedRetryShowsTheGuidanceAndChecksAtOnce)
{
    openAndAnswer(statusData(QJsonObject{{u"interventionRequired"_s, true}}));
    controller->retry();
    // The retry has the same limit of 12 s as a check, and it is left unanswered until that limit
    // is reached.
    clock.advance(12000);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !state().retrying; }));
    EXPECT_EQ(state().title, u"Reconnecting to finish setup"_s);
    // The failed retry changes the text but keeps the earlier need for help, so the page does not
    // lose that state.
    EXPECT_TRUE(state().needsHelp);
    // The opening check and the one right after the retry make two. The poll that would have been
    // due 2 s in, while the retry was open, added none.
    EXPECT_EQ(statusRequests(), 2u);
}

TEST_F(Finishing, AGonePageSchedulesNothingAndDropsLateReplies)
{
    controller->start();
    clock.advance(0);
    // Disposed while the first status request is still held, so its reply comes to a page that is
    // gone.
    controller->dispose();
    answerStatus(statusData(ready));
    settle();
    // The reply says ready, which would otherwise start a profile refresh.
    EXPECT_TRUE(refreshes.empty());
    clock.advance(60000);
    EXPECT_EQ(statusRequests(), 1u);
    // Nothing may remain on the scheduler, neither a poll nor the limit of the abandoned check.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

} // namespace
