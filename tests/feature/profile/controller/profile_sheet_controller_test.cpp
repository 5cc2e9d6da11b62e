// The settings dialog's behaviour over fakes: its height and left-column texts, what an opening
// asks for, the biometric switch with a sensor fake and without one, log-out, and the deletion
// from its confirmation to the sign-out, which follows an accepted deletion even when the dialog
// has closed.
#include "feature/profile/controller/profile_scope.h"
#include "feature/profile/controller/profile_sheet_controller.h"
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
using core::Promise;

namespace {

// The result is the window less 72, held between 520 and 680. So 700 gives 628, 1000 gives 928 and
// is cut to 680, and 500 gives 428 and is raised to 520. The rows 591, 592 and 593 step over the
// lower bound (519, 520, 521), and 752 meets the upper one exactly.
TEST(ProfileSheetLayout, TheSurfaceIsTheWindowLessSeventyTwoWithinItsBounds)
{
    const std::pair<qreal, int> cases[] = {{700, 628}, {1000, 680}, {500, 520}, {591, 520},
                                           {592, 520}, {593, 521},  {752, 680}};
    for (const auto &[window, sheet] : cases)
        EXPECT_EQ(ProfileSheetController::sheetHeight(window), sheet) << window;
}

// An empty version and an absent one read the same, and the "v" is written only in front of a real
// version.
TEST(ProfileSheetLayout, TheVersionLineNamesTheVersionOrUnknown)
{
    EXPECT_EQ(ProfileSheetController::versionLineOf(u"1.4.2"_s), u"Osvara v1.4.2"_s);
    EXPECT_EQ(ProfileSheetController::versionLineOf(u""_s), u"Osvara Unknown"_s);
    EXPECT_EQ(ProfileSheetController::versionLineOf(std::nullopt), u"Osvara Unknown"_s);
}

// No streak at all still gives a label, while a streak whose first field is false gives none,
// whatever its count. A count of 0 has its own invitation text instead of "0-day streak".
TEST(ProfileSheetLayout, TheStreakLabelFollowsTheJourney)
{
    EXPECT_EQ(ProfileStreak::labelOf(std::nullopt), std::optional<QString>(u"Your journey"_s));
    EXPECT_EQ(ProfileStreak::labelOf(ProfileStreak{true, 0}), std::optional<QString>(u"Start your streak"_s));
    EXPECT_EQ(ProfileStreak::labelOf(ProfileStreak{true, 1}), std::optional<QString>(u"1-day streak"_s));
    EXPECT_EQ(ProfileStreak::labelOf(ProfileStreak{true, 12}), std::optional<QString>(u"12-day streak"_s));
    EXPECT_EQ(ProfileStreak::labelOf(ProfileStreak{false, 12}), std::nullopt);
}

// A sensor the test controls: the status it reports and the answers of a change.
struct FakeSensor {
    // The default is a usable sensor with the lock off. A test that needs another status sets it
    // before open(), because the status is read when the sheet asks for it.
    session::FingerprintStatus status{false, true, {}, false};
    // One promise is added for each change that reaches the sensor and none is removed, so
    // changes[1] is the second accepted toggle of a test.
    std::vector<Promise<session::FingerprintResult>> changes;
    std::vector<bool> asked;
};

// The controllers are built on services that share held.client, so they are declared after it. The
// sheet comes last and is destroyed first, since it holds pointers to profile and credits and
// callbacks that capture the fixture.
class ProfileSheetTest : public ::testing::Test {
protected:
    test::SessionEnv env;
    test::HeldClient held;
    std::shared_ptr<ProfileNetworkService> service =
        std::make_shared<ProfileNetworkService>(core::QentLogger::load(u"ProfileNetworkService"_s),
                                                std::make_shared<ProfileNetworkRepository>(held.client));
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s),
        std::make_shared<chat::MessageNetworkRepository>(held.client));
    GetProfileController profile{messages, service, std::nullopt};
    ProfileCreditsController credits{messages};
    FakeSensor sensor;
    QStringList log; // what the sheet did outside itself, in order
    // Empty until the sheet calls logOut, so has_value() also tells whether a sign-out has begun.
    std::optional<Promise<Expected<Done, QString>>> pendingLogOut;
    std::unique_ptr<ProfileSheetController> sheet;

    void SetUp() override
    {
        ProfileSheetController::Services s;
        s.profile = &profile;
        s.credits = &credits;
        s.biometricStatus = [this] { return Future<session::FingerprintStatus>::ready(sensor.status); };
        // The future stays open until the test resolves the matching promise, which makes the
        // state during a change observable.
        s.setBiometric = [this](bool enable) {
            sensor.asked.push_back(enable);
            sensor.changes.emplace_back();
            return sensor.changes.back().future();
        };
        // Resolved at once, so the log shows the refresh at the moment it was asked for.
        s.refreshLock = [this] {
            log << u"refresh lock"_s;
            return Future<Done>::ready(Done{});
        };
        s.logOut = [this] {
            log << u"log out"_s;
            pendingLogOut.emplace();
            return pendingLogOut->future();
        };
        s.loadJourney = [this] { log << u"load journey"_s; };
        s.journeyEvent = [this](const QString &name) { log << u"event "_s + name; };
        s.openJourney = [this] { log << u"open journey"_s; };
        s.appVersion = u"2.0.1"_s;
        s.toasts.error = [this](const QString &m) { log << u"error: "_s + m; };
        s.toasts.success = [this](const QString &m) { log << u"success: "_s + m; };
        sheet = std::make_unique<ProfileSheetController>(std::move(s));
    }
    // Waits for the sensor's status, because until then biometricLoading is set and the switch has
    // no settled value to test.
    void open()
    {
        sheet->opened();
        ASSERT_TRUE(test::waitFor([&] { return !sheet->state().biometricLoading; }));
    }
};

} // namespace

namespace {

const char *okReply = R"({"statusCode":200,"data":{}})";

TEST_F(ProfileSheetTest, OpeningStartsOnTheOverviewAndAsksForFreshFigures)
{
    // Another pane is chosen first, so that the Overview seen after opening comes from the opening
    // and not from the initial state.
    sheet->showPane(ProfileSheetPane::Devices);
    open();
    EXPECT_EQ(sheet->state().pane, int(ProfileSheetPane::Overview));
    EXPECT_EQ(sheet->state().versionLine, u"Osvara v2.0.1"_s);
    ASSERT_TRUE(test::waitFor([&] { return log.contains(u"load journey"_s); }));
    ASSERT_TRUE(test::waitFor([&] { return held.transport->held.size() == 1; }));
    EXPECT_EQ(held.transport->path(0), u"/billing/credits/balance"_s);
    sheet->showPane(ProfileSheetPane::Account);
    EXPECT_EQ(sheet->state().paneTitle(), u"Account"_s);
    EXPECT_EQ(sheet->state().paneSubtitle(), u"Your profile and account access."_s);
    // 9 is not taken as a pane; the Account pane chosen before it stays.
    sheet->showPane(9);
    EXPECT_EQ(sheet->state().pane, int(ProfileSheetPane::Account));
}

TEST_F(ProfileSheetTest, WithoutASensorTheSwitchIsOffAndInactive)
{
    sensor.status = session::FingerprintStatus{false, false, {}, false};
    // Before the first opening the status counts as loading, which is also what open() waits on.
    EXPECT_TRUE(sheet->state().biometricLoading);
    open();
    EXPECT_FALSE(sheet->state().biometricEnabled);
    EXPECT_FALSE(sheet->state().biometricSwitchActive());
    // The refusal comes before the sensor is called: no change is asked for, and the user gets
    // only the error.
    sheet->toggleBiometricLock(true);
    EXPECT_TRUE(sensor.asked.empty());
    EXPECT_EQ(log.last(), u"error: Biometric authentication is not available on this device."_s);
}

TEST_F(ProfileSheetTest, TurningTheLockOffRefreshesTheLockBeforeItsToast)
{
    sensor.status = session::FingerprintStatus{true, true, {}, true};
    open();
    EXPECT_TRUE(sheet->state().biometricSwitchActive());
    sheet->toggleBiometricLock(false);
    EXPECT_TRUE(sheet->state().biometricChanging);
    // While a change runs the switch is inactive, and a second toggle is dropped, so the sensor is
    // asked exactly once.
    EXPECT_FALSE(sheet->state().biometricSwitchActive());
    sheet->toggleBiometricLock(false); // refused while one runs
    ASSERT_EQ(sensor.asked, std::vector<bool>{false});
    sensor.changes[0].resolve(session::FingerprintResult::success(u"off"_s));
    (void)test::settle(sheet->lastBiometricChange());
    EXPECT_FALSE(sheet->state().biometricEnabled);
    EXPECT_FALSE(sheet->state().biometricChanging);
    const qsizetype refresh = log.indexOf(u"refresh lock"_s);
    // indexOf gives -1 for a missing entry, and the next check would then look for the toast at
    // index 0. This line makes sure the refresh really is in the log.
    ASSERT_GE(refresh, 0);
    EXPECT_EQ(log.indexOf(u"success: Biometric lock disabled."_s), refresh + 1);

    // Clearing the log lets the last comparison cover everything turning the lock on does: its
    // toast alone, with no lock refresh.
    log.clear();
    sheet->toggleBiometricLock(true);
    sensor.changes[1].resolve(session::FingerprintResult::success(u"on"_s));
    (void)test::settle(sheet->lastBiometricChange());
    EXPECT_TRUE(sheet->state().biometricEnabled);
    EXPECT_EQ(log, QStringList{u"success: Biometric lock enabled."_s});
}

// The sensor's own message is shown as it is. The switch keeps its old value, and the lock is not
// refreshed because nothing about it changed.
TEST_F(ProfileSheetTest, ARefusedChangeShowsItsMessageAndKeepsTheSwitch)
{
    open();
    sheet->toggleBiometricLock(true);
    sensor.changes[0].resolve(session::FingerprintResult::failure(u"No biometric methods are enrolled."_s));
    (void)test::settle(sheet->lastBiometricChange());
    EXPECT_FALSE(sheet->state().biometricEnabled);
    EXPECT_FALSE(sheet->state().biometricChanging);
    EXPECT_EQ(log.last(), u"error: No biometric methods are enrolled."_s);
    EXPECT_FALSE(log.contains(u"refresh lock"_s));
}

TEST_F(ProfileSheetTest, AFailedLogOutReenablesTheButtonWithItsToast)
{
    open();
    sheet->logOut();
    EXPECT_TRUE(sheet->state().loggingOut);
    // Ignored while the first log-out is pending, so the log holds a single entry.
    sheet->logOut();
    EXPECT_EQ(log.count(u"log out"_s), 1);
    // The failure's reason, "keychain", does not reach the user; the toast has a fixed text.
    pendingLogOut->resolve(core::unexpected(u"keychain"_s));
    ASSERT_TRUE(test::waitFor([&] { return !sheet->state().loggingOut; }));
    EXPECT_EQ(log.last(), u"error: Could not log out. Please try again."_s);
}

TEST_F(ProfileSheetTest, ACancelledDeletionSendsNothing)
{
    open();
    int asked = 0;
    QObject::connect(sheet.get(), &ProfileSheetController::deleteConfirmationRequested, sheet.get(),
                     [&] { ++asked; });
    // The tap only asks for a confirmation. The request depends on the answer given to
    // deleteAccountConfirmed.
    sheet->deleteAccountTapped();
    EXPECT_EQ(asked, 1);
    // Opening the sheet sends a request of its own, so the deletion tests count from here and not
    // from zero.
    const std::size_t before = held.transport->held.size();
    sheet->deleteAccountConfirmed(false);
    // Runs work that is already queued, so that a request posted for later would show up in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(held.transport->held.size(), before);
    EXPECT_FALSE(profile.state().isDeletingAccount);
}

TEST_F(ProfileSheetTest, ARefusedDeletionKeepsTheUserSignedIn)
{
    open();
    const std::size_t before = held.transport->held.size();
    sheet->deleteAccountConfirmed(true);
    ASSERT_TRUE(test::waitFor([&] { return held.transport->held.size() == before + 1; }));
    // The count before the confirmation is also the index of the first request after it.
    EXPECT_EQ(held.transport->path(before), u"/auth/account/delete"_s);
    // A tap while it runs asks nothing.
    int asked = 0;
    QObject::connect(sheet.get(), &ProfileSheetController::deleteConfirmationRequested, sheet.get(),
                     [&] { ++asked; });
    sheet->deleteAccountTapped();
    EXPECT_EQ(asked, 0);
    // The transport answers the oldest request first, and the opening's balance request is older
    // than the deletion. With two waiting, one is answered here and the loop stops at 1, so the
    // refusal below meets the deletion.
    while (held.transport->waiting() > 1)
        held.transport->answer(200, QByteArray(okReply));
    held.transport->answer(400, QByteArray(R"({"statusCode":400,"message":"No"})"));
    (void)test::settle(sheet->lastDeletion());
    EXPECT_EQ(log.last(), u"error: Failed to delete account. Please try again."_s);
    EXPECT_FALSE(log.contains(u"log out"_s));
}

// The sheet closes while the deletion is still unanswered. The account may be gone by the time the
// reply comes, so the sign-out has to follow without the dialog.
TEST_F(ProfileSheetTest, AnAcceptedDeletionSignsOutEvenWithTheSheetClosed)
{
    open();
    const std::size_t before = held.transport->held.size();
    sheet->deleteAccountConfirmed(true);
    ASSERT_TRUE(test::waitFor([&] { return held.transport->held.size() == before + 1; }));
    sheet->closed();
    // This loop runs down to 0, not 1 as in the refused case, because here the deletion gets the
    // accepting reply too.
    while (held.transport->waiting() > 0)
        held.transport->answer(200, QByteArray(okReply));
    // A filled pendingLogOut shows that the sign-out has begun. It is resolved next, before the
    // deletion's own future is settled.
    ASSERT_TRUE(test::waitFor([&] { return pendingLogOut.has_value(); }));
    pendingLogOut->resolve(Done{});
    (void)test::settle(sheet->lastDeletion());
    const qsizetype success = log.indexOf(u"success: Account deleted successfully."_s);
    ASSERT_GE(success, 0);
    // The success toast comes first and the sign-out after it.
    EXPECT_GT(log.indexOf(u"log out"_s), success);
}

TEST_F(ProfileSheetTest, TheStreakLinkReportsClosesAndOpensTheJourney)
{
    open();
    int closes = 0;
    QObject::connect(sheet.get(), &ProfileSheetController::closeRequested, sheet.get(), [&] { ++closes; });
    // Drops what the opening logged, so the comparison below sees only the event and the journey,
    // in that order.
    log.clear();
    sheet->openJourney();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(log, (QStringList{u"event card_opened"_s, u"open journey"_s}));
    sheet->setStreak(ProfileStreak{true, 12});
    EXPECT_EQ(sheet->state().streakLabel, u"12-day streak"_s);
    EXPECT_EQ(sheet->state().streakAccessibleName(), u"12-day streak, view your journey"_s);
    // A first field of false hides the streak even with a count of 3.
    sheet->setStreak(ProfileStreak{false, 3});
    EXPECT_FALSE(sheet->state().streakVisible);
}

// The callables given to the account pane lead back into the sheet: the delete action stops at the
// confirmation like a tap in the sheet, and the log-out action starts the sheet's own log-out.
TEST_F(ProfileSheetTest, TheAccountPanesActionsRunTheSheets)
{
    open();
    int asked = 0;
    QObject::connect(sheet.get(), &ProfileSheetController::deleteConfirmationRequested, sheet.get(),
                     [&] { ++asked; });
    const AccountRouteArgs args = sheet->accountArgs();
    args.runDeleteAccount();
    EXPECT_EQ(asked, 1);
    args.runLogOut();
    EXPECT_TRUE(sheet->state().loggingOut);
}

} // namespace
