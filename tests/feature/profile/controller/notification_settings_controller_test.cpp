// The notification settings over a fake port: the push row's rules as a table, loading and its
// failure, each path of the push switch (denied, undetermined, refused, on, off) and the
// promotions switch with its restore on failure.
#include "feature/profile/controller/notification_settings_controller.h"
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

// The future is complete from the start, so a fake built on it leaves nothing for the test to
// resolve.
template <typename T> Future<Expected<T, QString>> ok(T v)
{
    return Future<Expected<T, QString>>::ready(std::move(v));
}
// T appears only in the return type, so the caller has to name it, as in
// failed<PushPreferences>().
template <typename T> Future<Expected<T, QString>> failed()
{
    return Future<Expected<T, QString>>::ready(core::unexpected(u"failed"_s));
}

// The fields are the replies and can be changed in the middle of a test; calls keeps the order in
// which the port was used. As it stands, everything is allowed, registered and switched on for
// delivery.
class FakePort : public NotificationSettingsPort {
public:
    PushAuthorization authorization = PushAuthorization::authorized;
    PushAuthorization afterRequest = PushAuthorization::authorized;
    PushRegistration registration = PushRegistration::registered;
    PushPreferences backend;
    bool delivery = true;
    bool failPreferences = false;
    bool failUpdate = false;
    QStringList calls;

    Result<PushAuthorization> settings() override
    {
        calls << u"settings"_s;
        return ok(authorization);
    }
    Result<PushAuthorization> requestPermission() override
    {
        calls << u"request"_s;
        // The outcome is remembered, so later calls of settings() report it as a system would
        // after its dialog.
        authorization = afterRequest;
        return ok(afterRequest);
    }
    Future<Done> openSystemSettings() override
    {
        calls << u"open settings"_s;
        return Future<Done>::ready(Done{});
    }
    bool isDeliveryEnabled() const override { return delivery; }
    Result<PushRegistration> setDeliveryEnabled(bool enabled) override
    {
        calls << (enabled ? u"delivery on"_s : u"delivery off"_s);
        delivery = enabled;
        // Switching off reports skipped whatever registration holds, so a chosen registration
        // failure shows only when switching on.
        return ok(enabled ? registration : PushRegistration::skipped);
    }
    Result<PushRegistration> syncRegistration(PushAuthorization) override
    {
        // The authorization passed in is ignored; the call is recorded and the chosen registration
        // returned.
        calls << u"sync"_s;
        return ok(registration);
    }
    Future<Done> refreshPermissionAccess() override
    {
        calls << u"refresh access"_s;
        return Future<Done>::ready(Done{});
    }
    Result<PushPreferences> getPreferences() override
    {
        calls << u"get"_s;
        return failPreferences ? failed<PushPreferences>() : ok(backend);
    }
    Result<PushPreferences> updatePreferences(const PushPreferences &p) override
    {
        // The call is recorded before the failure is decided, and a failed update leaves backend
        // as it was. A successful one stores the values and returns them.
        calls << u"update"_s;
        if (failUpdate)
            return failed<PushPreferences>();
        backend = p;
        return ok(p);
    }
};

// One row of the rules: the first four values are the input, on and description the expected
// result. allOn set to false switches off a single category, which is enough to turn the whole
// switch off.
struct RowCase {
    const char *name;
    PushAuthorization authorization;
    bool delivery;
    PushRegistration registration;
    bool allOn;
    bool on;
    QString description;
};

class PushRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(PushRow, TheSwitchAndDescriptionFollowTheRules)
{
    const RowCase &c = GetParam();
    NotificationSettingsUiState s;
    s.authorization = c.authorization;
    s.deliveryEnabled = c.delivery;
    s.registration = c.registration;
    // The other categories keep their defaults. The "all on" row expects the switch to be on, so
    // those defaults must be on too.
    s.preferences.productUpdates = c.allOn;
    EXPECT_EQ(s.pushOn(), c.on) << c.name;
    EXPECT_EQ(s.pushDescription(), c.description) << c.name;
}

// Serves the switched on row and also the off rows that have nothing to report, namely delivery
// off and undetermined.
const QString getAlerts = u"Get alerts when Osvara finishes work or needs you."_s;

// Each row but "all on" breaks one condition, so its result can be traced to that one. Provisional
// permission counts as allowed. The tests are numbered because these names contain spaces, which
// GoogleTest does not accept in test names; the name is given in the failure message instead.
INSTANTIATE_TEST_SUITE_P(
    Table, PushRow,
    ::testing::Values(
        RowCase{"denied", PushAuthorization::denied, true, PushRegistration::registered, true, false,
                u"Off in system settings. Tap to open Settings."_s},
        RowCase{"denied for good", PushAuthorization::deniedPermanently, true, PushRegistration::registered,
                true, false, u"Off in system settings. Tap to open Settings."_s},
        RowCase{"not registered", PushAuthorization::authorized, true, PushRegistration::failed, true, false,
                u"Osvara could not finish notification setup. Please try again."_s},
        RowCase{"no push service", PushAuthorization::authorized, true, PushRegistration::firebaseUnavailable,
                true, false, u"Notifications are unavailable in this build of Osvara."_s},
        RowCase{
            "no apple token", PushAuthorization::provisional, true, PushRegistration::apnsTokenUnavailable,
            true, false,
            u"This computer build is not registered with Apple Push Notifications. Install a signed Osvara build, then try again."_s},
        RowCase{"skipped", PushAuthorization::authorized, true, PushRegistration::skipped, true, false,
                u"Notification delivery is not registered on this device yet."_s},
        RowCase{"a category off", PushAuthorization::authorized, true, PushRegistration::registered, false,
                false, u"Turn on all Osvara alerts."_s},
        RowCase{"all on", PushAuthorization::provisional, true, PushRegistration::registered, true, true,
                getAlerts},
        RowCase{"delivery off", PushAuthorization::authorized, false, PushRegistration::registered, true,
                false, getAlerts},
        RowCase{"undetermined", PushAuthorization::notDetermined, true, PushRegistration::registered, true,
                false, getAlerts}),
    [](const auto &p) { return std::to_string(p.index); });

class NotificationSettingsTest : public ::testing::Test {
protected:
    // Shared with the controller, so a test can change the replies after the page has loaded. It
    // is declared before the controller, which is built from it.
    std::shared_ptr<FakePort> port = std::make_shared<FakePort>();
    test::RecordedToasts recorded;
    NotificationSettingsController settings{port, recorded.toasts()};

    // Loads the page and then forgets the calls this made, so that the lists compared in the tests
    // hold only what came afterwards.
    void show()
    {
        settings.viewShown();
        ASSERT_TRUE(test::waitFor([&] { return !settings.state().loading; }));
        port->calls.clear();
    }
    // Turns the push or the promotions switch and waits until that change has ended, whether it
    // worked or not.
    void change(bool push, bool on)
    {
        if (push)
            settings.setPushEnabled(on);
        else
            settings.setPromotionsEnabled(on);
        (void)test::settle(settings.lastChange());
    }
};

TEST_F(NotificationSettingsTest, LoadingReadsAllThreeAndRegistersWhenAllowed)
{
    settings.viewShown();
    ASSERT_TRUE(test::waitFor([&] { return !settings.state().loading; }));
    // Registration comes last, after both reads; the port's default permission is authorized,
    // which is what allows it.
    EXPECT_EQ(port->calls, (QStringList{u"settings"_s, u"get"_s, u"sync"_s}));
    EXPECT_TRUE(settings.state().pushOn());
    EXPECT_TRUE(recorded.shown->isEmpty());
}

TEST_F(NotificationSettingsTest, UnreadablePreferencesKeepTheShownValues)
{
    port->failPreferences = true;
    port->backend.promotions = true;
    settings.viewShown();
    ASSERT_TRUE(test::waitFor([&] { return !settings.state().loading; }));
    EXPECT_EQ(*recorded.shown, QStringList{u"error: Could not load notification settings."_s});
    EXPECT_FALSE(settings.state().promotions());
    // The port did answer authorized, but the state still has its initial value: when one read
    // fails, nothing from that load is applied. Promotions is on in the backend for the same
    // reason, to show if it slipped through.
    EXPECT_EQ(settings.state().authorization, PushAuthorization::notDetermined);
}

TEST_F(NotificationSettingsTest, DeniedOpensTheSettingsAskingTheBackendNothing)
{
    port->authorization = PushAuthorization::denied;
    show();
    change(true, true);
    // There is not even a new read of the permission here, so the decision rests on what the page
    // loaded before.
    EXPECT_EQ(port->calls, QStringList{u"open settings"_s});
    EXPECT_FALSE(settings.state().savingPush);
    // Back from the settings the page reads again.
    port->authorization = PushAuthorization::authorized;
    // The permission was changed only in the port, so the state can show it only after a fresh
    // read.
    settings.applicationResumed();
    ASSERT_TRUE(
        test::waitFor([&] { return settings.state().authorization == PushAuthorization::authorized; }));
}

TEST_F(NotificationSettingsTest, UndeterminedAsksFirstAndARefusalChangesNothing)
{
    port->authorization = PushAuthorization::notDetermined;
    port->afterRequest = PushAuthorization::denied;
    port->delivery = false;
    show();
    const NotificationSettingsUiState before = settings.state();
    change(true, true);
    // The permission is read again before asking, in case it has changed since loading. After the
    // refusal no preferences are read or written.
    EXPECT_EQ(port->calls, (QStringList{u"settings"_s, u"request"_s}));
    // The comparison covers the whole state, so even the authorization stays at notDetermined,
    // although the port now reports denied.
    EXPECT_EQ(settings.state(), before);
    EXPECT_TRUE(recorded.shown->isEmpty());
}

TEST_F(NotificationSettingsTest, SwitchingOnEnablesTheThreeCategoriesAndOffOnlyDelivery)
{
    port->backend.schedulesAndActions = false;
    port->backend.promotions = true;
    port->delivery = false;
    show();
    EXPECT_FALSE(settings.state().pushOn());
    change(true, true);
    // The order matters: permission first, then the current preferences, which the update builds
    // on, and delivery last. The read is what lets promotions, already on in the backend, survive
    // the update.
    EXPECT_EQ(port->calls, (QStringList{u"settings"_s, u"get"_s, u"update"_s, u"delivery on"_s}));
    EXPECT_TRUE(port->backend.assistantResponses && port->backend.schedulesAndActions &&
                port->backend.productUpdates);
    EXPECT_TRUE(port->backend.promotions);
    EXPECT_TRUE(settings.state().pushOn());
    EXPECT_EQ(settings.state().pushDescription(), getAlerts);
    EXPECT_TRUE(recorded.shown->isEmpty());

    port->calls.clear();
    change(true, false);
    // Switching off leaves the backend alone, so the categories stay on there and only this device
    // stops receiving.
    EXPECT_EQ(port->calls, QStringList{u"delivery off"_s});
    EXPECT_FALSE(settings.state().pushOn());
    EXPECT_TRUE(port->backend.schedulesAndActions);
}

TEST_F(NotificationSettingsTest, APushChangeWithoutRegistrationSaysWhy)
{
    port->delivery = false;
    show();
    // Changed after loading, so the load registers normally and only the change meets the failure.
    // Delivery is then on in the port, yet the switch stays off without a registration.
    port->registration = PushRegistration::fcmTokenUnavailable;
    change(true, true);
    EXPECT_FALSE(settings.state().pushOn());
    EXPECT_EQ(
        *recorded.shown,
        QStringList{
            u"error: Osvara could not finish registering this device. Check your connection and try again."_s});
}

TEST_F(NotificationSettingsTest, AFailedPushChangeReloads)
{
    show();
    port->failUpdate = true;
    change(true, true);
    // value(0) gives an empty string when there is no toast, so the test fails here instead of
    // stopping on a bad index.
    EXPECT_EQ(recorded.shown->value(0), u"error: Could not update notification access."_s);
    // show() cleared the earlier calls, so the first of the two reads belongs to the change and
    // the second to the reload after its failure.
    ASSERT_TRUE(test::waitFor([&] { return port->calls.count(u"settings"_s) == 2; }));
}

TEST_F(NotificationSettingsTest, AFailedPromotionsChangeRestoresTheSwitch)
{
    show();
    port->failUpdate = true;
    // Called directly and not through change(), because the state between the press and the reply
    // is what is checked: the switch moves at once and goes back only if the update fails.
    settings.setPromotionsEnabled(true);
    EXPECT_TRUE(settings.state().promotions());
    EXPECT_TRUE(settings.state().savingPromotions);
    (void)test::settle(settings.lastChange());
    EXPECT_FALSE(settings.state().promotions());
    EXPECT_FALSE(settings.state().savingPromotions);
    EXPECT_EQ(*recorded.shown, QStringList{u"error: Could not update offers and promotions."_s});

    port->failUpdate = false;
    port->calls.clear();
    change(false, true);
    EXPECT_TRUE(settings.state().promotions());
    // The preferences are read before they are written, as with push, but the permission is not
    // asked for. Access is refreshed only after the update, and the failed attempt above leaves
    // nothing that blocks this one.
    EXPECT_EQ(port->calls, (QStringList{u"get"_s, u"update"_s, u"refresh access"_s}));
}

TEST_F(NotificationSettingsTest, WhilePushSavesPromotionsCannotChange)
{
    show();
    // Held: the push change waits on a preference read that never answers.
    struct Stalled : FakePort {
        // An empty future stays open, so the push change is still saving for the rest of the test.
        Result<PushPreferences> getPreferences() override { return {}; }
    };
    auto stalled = std::make_shared<Stalled>();
    NotificationSettingsController held{stalled, recorded.toasts()};
    // The load reads the preferences as well and so stalls too; the push switch is accepted even
    // though loading has not ended.
    held.viewShown();
    held.setPushEnabled(true);
    ASSERT_TRUE(test::waitFor([&] { return held.state().savingPush; }));
    // The press is ignored as a whole: it neither starts saving nor moves the switch ahead of a
    // reply.
    held.setPromotionsEnabled(true);
    EXPECT_FALSE(held.state().savingPromotions);
    EXPECT_FALSE(held.state().promotions());
}

} // namespace
