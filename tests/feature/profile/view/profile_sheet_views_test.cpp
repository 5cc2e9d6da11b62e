// The settings dialog and the runtime, devices and notification pages offscreen, failing on any
// QML warning: the overview's texts, every pane, the deletion's confirmation, the runtime cards and
// their connect sheet, the session cards with their confirmation, and the notification rows.
#include "feature/chat/model/network/fake_transport.h"
#include "feature/profile/controller/device_sessions_controller.h"
#include "feature/profile/controller/notification_settings_controller.h"
#include "feature/profile/controller/profile_runtime_controller.h"
#include "feature/profile/controller/profile_sheet_controller.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;
using core::Done;
using core::Expected;
using core::Future;

namespace {

// The folder is relative to the working directory. mkpath also succeeds when it already exists, so
// each screenshot can ask for it again.
QString sheetScreenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

// The signed-in user of these tests. The overview test looks for this name on screen, so the two
// must change together.
core::CurrentUser sheetAda()
{
    core::CurrentUser u;
    u.id = u"user-1"_s;
    u.name = u"Ada Lovelace"_s;
    u.email = u"ada@example.com"_s;
    return u;
}

// A notification port that answers at once with permission granted and delivery on, so the page
// can load without the platform. It keeps no state: switching delivery off does not change what
// isDeliveryEnabled() returns.
struct StillPort : NotificationSettingsPort {
    // Wraps a plain value as a finished, successful future, the form in which the port's results
    // are returned.
    template <typename T> static Future<Expected<T, QString>> ok(T v)
    {
        return Future<Expected<T, QString>>::ready(std::move(v));
    }
    Result<PushAuthorization> settings() override { return ok(PushAuthorization::authorized); }
    Result<PushAuthorization> requestPermission() override { return ok(PushAuthorization::authorized); }
    Future<Done> openSystemSettings() override { return Future<Done>::ready(Done{}); }
    bool isDeliveryEnabled() const override { return true; }
    Result<PushRegistration> setDeliveryEnabled(bool) override { return ok(PushRegistration::registered); }
    Result<PushRegistration> syncRegistration(PushAuthorization) override
    {
        return ok(PushRegistration::registered);
    }
    Future<Done> refreshPermissionAccess() override { return Future<Done>::ready(Done{}); }
    Result<PushPreferences> getPreferences() override { return ok(PushPreferences{}); }
    // Returns the preferences it was given, as if the server had accepted them unchanged.
    Result<PushPreferences> updatePreferences(const PushPreferences &p) override { return ok(p); }
};

// Three sessions with fewer and fewer details, to show how the cards cope with gaps: the first has
// every field and is the current one, "mac" has no app or address, and "phone" has no model. The
// devices test presses the first card and expects it to be the current device.
const char *sessions = R"({"statusCode":200,"data":{"sessions":[
    {"sessionId":"here","model":"Desktop","os":"Linux","appName":"Osvara","appVersion":"1.0.0",
     "ipAddress":"127.0.0.1","current":true},
    {"sessionId":"mac","model":"MacBook Pro","os":"macOS 14.5","lastSeenAt":"2026-01-02 12:05:00"},
    {"sessionId":"phone","os":"iOS 17"}]}})";

// Builds the controllers on one fake client and holds the helpers that find, read and click items
// by their object name.
class ProfileSheetViewTest : public test::QmlTest {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        // Queued before any page can ask for the sessions. The runtime test, which needs another
        // reply, clears it first.
        fake.transport->replies.push_back(test::CannedReply{200, QByteArray(sessions), {}});
        DeviceSessionsController::Services ds;
        ds.profile = profileService;
        // Logging out succeeds without doing anything, so no test can end a real session.
        ds.logOut = [] { return Future<Expected<Done, QString>>::ready(Done{}); };
        ds.toasts.error = ds.toasts.success = [](const QString &) {};
        devices = std::make_unique<DeviceSessionsController>(std::move(ds));
        notifications =
            std::make_unique<NotificationSettingsController>(std::make_shared<StillPort>(), silentToasts());
        // The sheet receives plain pointers to the other controllers and does not own them, so
        // devices and notifications must have been created by now.
        ProfileSheetController::Services s;
        s.profile = &profile;
        s.credits = &credits;
        // Reports no usable fingerprint reader, which is why the overview test expects the
        // biometric switch to be disabled and unchecked.
        s.biometricStatus = [] {
            return Future<session::FingerprintStatus>::ready(
                session::FingerprintStatus{false, false, {}, false});
        };
        s.appVersion = u"2.0.1"_s;
        s.devices = devices.get();
        s.notifications = notifications.get();
        s.toasts = silentToasts();
        s.logOut = [] { return Future<Expected<Done, QString>>::ready(Done{}); };
        sheet = std::make_unique<ProfileSheetController>(std::move(s));
        // Gives the overview a streak to show; the test reads it back as "12-day streak" and later
        // takes it away.
        sheet->setStreak(ProfileStreak{true, 12});
    }
    // Toasts that do nothing, so a controller raising one has a handler to call.
    static ProfileToasts silentToasts()
    {
        ProfileToasts t;
        t.error = t.success = [](const QString &) {};
        return t;
    }

    // The first shown item of that name, else the first drawn one.
    QQuickItem *named(const QString &objectName) const
    {
        // A name can occur several times, as deviceSessionAction does with one button per card.
        // The result can be a hidden item or null, so callers have to check for both.
        const QList<QQuickItem *> drawn = all(objectName);
        for (QQuickItem *item : drawn)
            if (item->isVisible())
                return item;
        return drawn.isEmpty() ? find<QQuickItem>(objectName) : drawn.first();
    }
    bool isShown(const QString &objectName) const
    {
        // isVisible() takes the parents into account, so an item inside a hidden page counts as
        // hidden. Opacity is not looked at, in contrast to showsText().
        QQuickItem *item = named(objectName);
        return item && item->isVisible();
    }
    QString text(const QString &objectName) const
    {
        QQuickItem *item = named(objectName);
        // A missing item gives a marker with its name, so a failed comparison tells which item was
        // absent and nothing dereferences null.
        return item ? item->property("text").toString() : u"<missing "_s + objectName + u'>';
    }
    // A visible text item of the window reads exactly this.
    bool showsText(const QString &wanted) const
    {
        // A std::function, because the lambda has to call itself for the children.
        std::function<bool(QQuickItem *)> walk = [&](QQuickItem *item) {
            // Ends the search for the whole branch, since children of a hidden or fully
            // transparent item are not drawn either.
            if (!item->isVisible() || item->opacity() == 0)
                return false;
            // Matches Text and the types derived from it, but not input fields. The text property
            // holds the full string even when the screen shows it shortened.
            if (item->inherits("QQuickText") && item->property("text").toString() == wanted)
                return true;
            for (QQuickItem *child : item->childItems())
                if (walk(child))
                    return true;
            return false;
        };
        // The const_cast lets this const method reach window(); the walk itself only reads.
        return walk(const_cast<ProfileSheetViewTest *>(this)->window().contentItem());
    }
    // Clicks the centre of the item with a real mouse event, so the item must be reachable and not
    // covered by another one.
    void press(const QString &objectName)
    {
        QQuickItem *item = named(objectName);
        // A failed ASSERT leaves only this method. The test goes on without the click, and usually
        // fails at its next wait.
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        (void)window().grabWindow();
        // Grabbing the window has just forced a frame, so the layout is up to date before the
        // centre is mapped to window coordinates.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Loads the sheet into a window 760 wide and 700 high. Tests must check the result for null
    // before they go on.
    QQuickItem *loadSheet()
    {
        QQuickItem *surface = load("import QtQuick\nimport Osvara.Profile\nProfileSheet {}",
                                   {{u"controller"_s, QVariant::fromValue(sheet.get())}}, {760, 700});
        window().setColor(QColor(u"#FF0F1013"_s));
        return surface;
    }

    // The order of these members matters: each initialiser uses the ones above it, from the client
    // through the services to the controllers.
    test::FakeClient fake;
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s),
        std::make_shared<chat::MessageNetworkRepository>(fake.client));
    // Shared by the profile, devices and runtime controllers, so their requests all end up in the
    // same fake transport.
    std::shared_ptr<ProfileNetworkService> profileService =
        std::make_shared<ProfileNetworkService>(core::QentLogger::load(u"ProfileNetworkService"_s),
                                                std::make_shared<ProfileNetworkRepository>(fake.client));
    GetProfileController profile{messages, profileService, sheetAda()};
    ProfileCreditsController credits{messages};
    // These three are pointers because SetUp() has to fill in their services before they can be
    // built.
    std::unique_ptr<DeviceSessionsController> devices;
    std::unique_ptr<NotificationSettingsController> notifications;
    // Declared after the controllers it points to. Members are destroyed in reverse order, so the
    // sheet is gone before any of them.
    std::unique_ptr<ProfileSheetController> sheet;
    ProfileRuntimeController runtime{profileService, silentToasts()};
};

TEST_F(ProfileSheetViewTest, TheOverviewShowsTheSettingsBesideTheAccount)
{
    QQuickItem *surface = loadSheet();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->implicitHeight(), 628); // a window 700 high
    // The biometric status arrives through a future; until it is in, the state of the switch is
    // not settled.
    ASSERT_TRUE(test::waitFor([&] { return !sheet->state().biometricLoading; }));
    for (const QString &wanted :
         {u"Profile & settings"_s, u"Workspace"_s, u"Privacy & support"_s, u"Biometric lock"_s, u"Account"_s,
          u"Notifications"_s, u"Devices & sessions"_s, u"Contact support"_s, u"Ada Lovelace"_s})
        EXPECT_TRUE(showsText(wanted)) << wanted.toStdString();
    EXPECT_EQ(text(u"profileStreakLabel"_s), u"12-day streak"_s);
    EXPECT_EQ(text(u"profileVersionLine"_s), u"Osvara v2.0.1"_s);
    QQuickItem *biometric = named(u"biometricSwitch"_s);
    ASSERT_NE(biometric, nullptr);
    EXPECT_FALSE(biometric->isEnabled());
    EXPECT_FALSE(biometric->property("checked").toBool());
    EXPECT_TRUE(screenshot(sheetScreenshotPath(u"profile_sheet_overview"_s)));

    // Changing the streak on the open sheet must update it without a reload. named() still finds
    // the link then, because it falls back to hidden items.
    sheet->setStreak(ProfileStreak{false, 0});
    EXPECT_FALSE(named(u"profileStreakLink"_s)->isVisible());
}

TEST_F(ProfileSheetViewTest, EveryPaneOpensFromTheOverviewAndItsBackButtonReturns)
{
    ASSERT_NE(loadSheet(), nullptr);
    // For each pane: the menu row to press, the page that must appear, its title and the name of
    // the screenshot.
    const struct {
        const char *row;
        const char *page;
        QString title;
        const char *shot;
    } panes[] = {
        {"profileMenuAccount", "accountPage", u"Account"_s, "profile_sheet_account"},
        {"profileMenuNotifications", "notificationSettingsPage", u"Notifications"_s,
         "profile_sheet_notifications"},
        {"profileMenuDevices", "deviceSessionsPage", u"Devices & sessions"_s, "profile_sheet_devices"},
        {"profileMenuSupport", "contactSupportPage", u"Contact support"_s, "profile_sheet_support"}};
    for (const auto &pane : panes) {
        press(QString::fromUtf8(pane.row));
        ASSERT_TRUE(test::waitFor([&] { return isShown(QString::fromUtf8(pane.page)); })) << pane.page;
        // Waited for separately, because the overview need not vanish at the moment the page
        // appears, and the next click and screenshot need a settled view.
        ASSERT_TRUE(test::waitFor([&] { return !isShown(u"profileOverview"_s); })) << pane.page;
        EXPECT_EQ(text(u"profilePaneTitle"_s), pane.title);
        // This page fills itself from the transport, so the screenshot waits until the sessions
        // are loaded.
        if (QString::fromUtf8(pane.page) == u"deviceSessionsPage"_s) {
            ASSERT_TRUE(test::waitFor([&] { return !devices->state().loading; }));
        }
        EXPECT_TRUE(screenshot(sheetScreenshotPath(QString::fromUtf8(pane.shot))));
        press(u"desktopProfilePaneBack"_s);
        ASSERT_TRUE(test::waitFor([&] { return isShown(u"profileOverview"_s); }));
        // The old page must be gone before the next turn of the loop presses another row of the
        // overview.
        ASSERT_TRUE(test::waitFor([&] { return !isShown(QString::fromUtf8(pane.page)); })) << pane.page;
    }
}

TEST_F(ProfileSheetViewTest, DeleteAccountAsksFirst)
{
    ASSERT_NE(loadSheet(), nullptr);
    // Opens the pane through the controller, since the way through the menu is covered by the test
    // above.
    sheet->showPane(ProfileSheetPane::Account);
    ASSERT_TRUE(
        test::waitFor([&] { return isShown(u"deleteAccountButton"_s) && !isShown(u"profileOverview"_s); }));
    press(u"deleteAccountButton"_s);
    ASSERT_TRUE(test::waitFor([&] { return showsText(u"Delete account?"_s); }));
    EXPECT_TRUE(showsText(u"This permanently removes your account and cannot be undone."_s));
    EXPECT_TRUE(screenshot(sheetScreenshotPath(u"profile_sheet_delete_confirm"_s)));
    press(u"deleteAccountCancel"_s);
    ASSERT_TRUE(test::waitFor([&] { return !showsText(u"Delete account?"_s); }));
    // Cancelling must only close the question: the controller may not have begun a deletion.
    EXPECT_FALSE(profile.state().isDeletingAccount);
}

TEST_F(ProfileSheetViewTest, TheDevicesPageListsTheSessionsAndConfirmsASignOut)
{
    // With embedded set to false the page stands alone and shows a title of its own, "Devices &
    // Sessions", spelled differently from the title of the pane in the sheet.
    ASSERT_NE(load("import QtQuick\nimport Osvara.Profile\nDeviceSessionsPage {}",
                   {{u"controller"_s, QVariant::fromValue(devices.get())}, {u"embedded"_s, false}},
                   {560, 600}),
              nullptr);
    ASSERT_TRUE(test::waitFor([&] { return !devices->state().loading; }));
    EXPECT_EQ(text(u"profilePageTitle"_s), u"Devices & Sessions"_s);
    // "Sign out" belongs to the current device and "Revoke" to the others. Model and system are
    // joined by a bullet; "phone" has no model, so its title is just "iOS 17", and its id stands
    // in for the missing details.
    for (const QString &wanted : {u"Signed-in devices"_s, u"Current"_s, u"Sign out"_s, u"Revoke"_s,
                                  u"Desktop \u2022 Linux"_s, u"iOS 17"_s, u"Session: phone"_s})
        EXPECT_TRUE(showsText(wanted)) << wanted.toStdString();
    // App and address form one text item with a line break, so they have to be matched together.
    EXPECT_TRUE(showsText(u"Osvara 1.0.0\nIP: 127.0.0.1"_s));
    EXPECT_TRUE(screenshot(sheetScreenshotPath(u"device_sessions"_s)));
    press(u"deviceSessionAction"_s); // the first card: the device in use
    ASSERT_TRUE(test::waitFor([&] { return showsText(u"Sign Out This Device?"_s); }));
    EXPECT_TRUE(screenshot(sheetScreenshotPath(u"device_sessions_confirm"_s)));
    // Counted while the question is open, so the comparison after the cancel shows that backing
    // out sends nothing.
    const std::size_t before = fake.transport->requests.size();
    press(u"revokeSessionCancel"_s);
    ASSERT_TRUE(test::waitFor([&] { return !showsText(u"Sign Out This Device?"_s); }));
    EXPECT_EQ(fake.transport->requests.size(), before);
}

TEST_F(ProfileSheetViewTest, TheNotificationPageShowsBothRows)
{
    ASSERT_NE(load("import QtQuick\nimport Osvara.Profile\nNotificationSettingsPage {}",
                   {{u"controller"_s, QVariant::fromValue(notifications.get())}, {u"embedded"_s, false}},
                   {520, 480}),
              nullptr);
    // Permission and preferences come through futures, so the rows are read only after loading has
    // ended.
    ASSERT_TRUE(test::waitFor([&] { return !notifications->state().loading; }));
    for (const QString &wanted : {u"Notifications"_s, u"Push notifications"_s, u"Promotional offers"_s,
                                  u"Get alerts when Osvara finishes work or needs you."_s,
                                  u"Optional offers and promotions from Osvara."_s})
        EXPECT_TRUE(showsText(wanted)) << wanted.toStdString();
    EXPECT_TRUE(screenshot(sheetScreenshotPath(u"notification_settings"_s)));
}

TEST_F(ProfileSheetViewTest, TheRuntimePageShowsTheModesAndTheConnectSheet)
{
    // Removes the sessions reply queued by SetUp(), which would otherwise be the answer to the
    // request for the runtime target.
    fake.transport->replies.clear();
    fake.transport->replies.push_back(
        test::CannedReply{200, QByteArray(R"({"statusCode":200,"data":{"target":"cloud"}})"), {}});
    ASSERT_NE(load("import QtQuick\nimport Osvara.Profile\nAdvancedRuntimePage {}",
                   {{u"controller"_s, QVariant::fromValue(&runtime)}}, {640, 600}),
              nullptr);
    ASSERT_TRUE(test::waitFor([&] { return runtime.state().isLoaded; }));
    for (const QString &wanted : {u"Runtime"_s, u"Managed Cloud Runtime"_s, u"Self-hosted Runtime"_s})
        EXPECT_TRUE(showsText(wanted)) << wanted.toStdString();
    EXPECT_TRUE(screenshot(sheetScreenshotPath(u"runtime_page"_s)));
    // Choosing the self-hosted card opens the connect sheet first; the target does not change
    // until a connection is made.
    press(u"hostedModeCard"_s);
    ASSERT_TRUE(test::waitFor([&] { return showsText(u"Connect Self-hosted Runtime"_s); }));
    QQuickItem *token = named(u"bridgeTokenField"_s);
    ASSERT_NE(token, nullptr);
    // The named field wraps the real text input, and the echo mode and hints belong to that inner
    // object.
    QObject *input = token->property("input").value<QObject *>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->property("echoMode").toInt(), 2); // TextInput.Password
    // The hints are a set of bits, so the two that matter are tested singly and others may be set
    // as well. They ask the keyboard not to store or suggest the token.
    const int hints = input->property("inputMethodHints").toInt();
    EXPECT_TRUE(hints & Qt::ImhSensitiveData);
    EXPECT_TRUE(hints & Qt::ImhNoPredictiveText);
    // Pressed with the address still empty: the sheet stays open and names the missing value.
    press(u"hostedRuntimeConnect"_s);
    ASSERT_TRUE(test::waitFor([&] { return showsText(u"Runtime URL is required"_s); }));
    EXPECT_TRUE(screenshot(sheetScreenshotPath(u"runtime_connect_sheet"_s)));
    press(u"hostedRuntimeCancel"_s);
    ASSERT_TRUE(test::waitFor([&] { return !showsText(u"Connect Self-hosted Runtime"_s); }));
    // Neither the failed attempt nor the cancel may move the target away from the one the server
    // reported.
    EXPECT_EQ(runtime.state().target, u"cloud"_s);
}

} // namespace
