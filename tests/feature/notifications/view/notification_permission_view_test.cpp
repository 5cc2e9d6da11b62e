// The permission sheet for both moments, the response prompt under a slow answer (and while its
// flow runs), the task list's enable action with and without its close button, the refused
// permission's label, nothing at all when nothing needs doing, and the chat footer's slot item
// showing the card only while its page offers it; pictures under screenshots/; and the sheet in
// the light and the dark theme.
#include "core/theme/color_tokens.h"
#include "fake_chat_controller.h"
#include "fake_chat_page_services.h"
#include "feature/chat/runtime/notification_response_tracker.h"
#include "feature/notifications/notification_api_service.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/view/notification_access_controller.h"
#include "feature/notifications/view/notification_view_handle.h"
#include "notification_fakes.h"
#include "notification_permission_fakes.h"
#include "qml_test.h"
#include "shared/shared_fonts.h"
#include "themed_view_test.h"
#include "wait.h"

#include <QDir>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// Loads the notification QML items on top of a real coordinator, API service and access
// controller, while HTTP, push, clock, storage and the permission platform are fakes. Most tests
// call open(), which sets the fake answers, loads the page and waits until the coordinator knows
// the authorization. They then find items by object name, invoke their clicked signal, and check
// the texts or what the platform fake recorded. The sheet is driven through the shared
// NotificationViewHandle, whose showPermissionSheet() returns a future that a button finishes. The
// chat slot test and the themed test load pages of their own on the same fixture.
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_Chat_ControllerPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_NotificationsPlugin)

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

using Auth = NotificationAuthorization;

QString screenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

// Both properties are required, so load() has to pass them as initial values. The two actions
// share one controller and one handle and differ in surfaceId and source. The page handles
// dismissRequested only for slowAction, where it calls dismissSlowResponse().
const QByteArray pageQml = R"(
import QtQuick
import Osvara.Notifications
Rectangle {
    id: page
    required property NotificationViewHandle handle
    required property NotificationAccessController controller
    property bool taskDismissible: false
    color: "#F3F4F6"
    NotificationPermissionSheet { handle: page.handle }
    Column {
        x: 24; y: 24
        spacing: 16
        NotificationEnableAction {
            objectName: "slowAction"
            width: 440
            controller: page.controller
            handle: page.handle
            surfaceId: "work-1"
            source: NotificationAccessController.SlowResponse
            dismissible: true
            onDismissRequested: page.controller.dismissSlowResponse()
        }
        NotificationEnableAction {
            objectName: "taskAction"
            controller: page.controller
            handle: page.handle
            surfaceId: "task-1"
            dismissible: page.taskDismissible
        }
    }
}
)";

// Fixture that builds the chain from the bottom up: the coordinator takes a raw pointer to the API
// service, and the controller takes one to the coordinator. No page is loaded in SetUp, so a test
// can still choose the authorization and the HTTP answers first.
class PermissionViews : public test::QmlTest {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        shared::registerSharedFonts();
        NotificationApiService::Services s;
        s.http = http.client;
        s.push = &push;
        s.scheduler = &clock;
        s.readInstallationId = [] { return core::Expected<QString, QString>(u"inst-1"_s); };
        s.appVersion = u"2.4.0"_s;
        // The service holds a pointer to this fake, so the setting counts although it comes after
        // s.push was assigned.
        push.configured = false;
        api = std::make_unique<NotificationApiService>(s);
        platform = std::make_shared<test::FakePermissionPlatform>();
        NotificationCoordinator::Dependencies d;
        // Reads the fake at call time, so the coordinator follows platform->user and not a copy
        // taken here.
        d.currentUserId = [this] { return platform->user; };
        d.scheduler = &clock;
        d.api = api.get();
        d.push = &push;
        // An absent key must give nullopt, which is different from a key stored with an empty
        // string.
        d.storage.read = [this](const QString &k) {
            return kv.contains(k) ? std::optional<QString>(kv.value(k)) : std::nullopt;
        };
        d.storage.write = [this](const QString &k, const QString &v) { kv.insert(k, v); };
        d.permission = platform;
        coordinator = std::make_unique<NotificationCoordinator>(d);
        controller = std::make_unique<NotificationAccessController>(coordinator.get());
    }
    // The base class goes first, while the controller and coordinator handed to the page still
    // exist. The controller is then released before the coordinator it points to.
    void TearDown() override
    {
        test::QmlTest::TearDown();
        controller.reset();
        coordinator.reset();
    }

    // Both answers are put in place before load(), so the first read of the access state already
    // sees them. The authorization is an empty optional until that read is done, which is what the
    // wait looks for. Without a preferences argument the server answers 200 with an empty object.
    void open(Auth authorization, const QJsonObject &preferences = {})
    {
        platform->authorization = authorization;
        http.transport->always[u"GET /users/notification-preferences"_s] = {200, preferences};
        ASSERT_NE(load(pageQml,
                       {{u"handle"_s, QVariant::fromValue(&handle)},
                        {u"controller"_s, QVariant::fromValue(controller.get())}},
                       QSize(700, 520)),
                  nullptr);
        ASSERT_TRUE(test::waitFor([this] { return coordinator->access().authorization.has_value(); }));
        // The condition is never true, so this uses up its whole timeout of 50 and its result is
        // ignored. It gives the items time to settle, which matters to tests that check at once
        // that something is not shown.
        test::waitFor([] { return false; }, 50);
    }

    QQuickItem *item(const QString &name) const { return find<QQuickItem>(name); }
    // An item can be visible and still take no room, so a size above zero is required too. A
    // missing item counts as not shown, so a wait for !shown() also ends when the item is gone.
    bool shown(const QString &name) const
    {
        auto *i = item(name);
        return i && i->isVisible() && i->width() > 0 && i->height() > 0;
    }
    // Looks among the QObject children first, then in the visual tree, since an item's visual
    // parent need not be its QObject parent. If neither has the name, the text is empty.
    QString textOf(const QString &name)
    {
        auto *i = find<QObject>(name);
        if (!i)
            i = findVisual(window().contentItem(), name);
        return i ? i->property("text").toString() : QString();
    }
    QQuickItem *visual(const QString &name) { return findVisual(window().contentItem(), name); }
    // Emits the signal directly, with no pointer event, so a disabled button fires as well. The
    // test of the second tap depends on this.
    void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }

    test::RouteClient http;
    test::FakeScheduler clock{test::notificationClockStartMs};
    test::FakePush push;
    // The coordinator keeps a raw pointer to this service. TearDown releases the coordinator and
    // leaves the service to the fixture's destructor, so the service outlives it.
    std::unique_ptr<NotificationApiService> api;
    std::shared_ptr<test::FakePermissionPlatform> platform;
    QMap<QString, QString> kv;
    NotificationViewHandle handle;
    std::unique_ptr<NotificationCoordinator> coordinator;
    std::unique_ptr<NotificationAccessController> controller;
};

TEST_F(PermissionViews, TheSheetForEachMomentAnswersItsDecision)
{
    // With permission already granted, both action cards stay hidden, and the sheet is alone over
    // the page in the pictures.
    open(Auth::authorized);
    struct Case {
        NotificationPermissionMoment moment;
        const char *title;
        const char *body;
        const char *button;
        std::optional<bool> enable;
        const char *picture;
    };
    // Each moment is paired with a different button, so the two rounds cover both decisions: "Not
    // now" must give enable = false, and "Enable notifications" must give true.
    const Case cases[] = {
        {NotificationPermissionMoment::postOnboarding, "Know when Osvara is ready",
         "Get notified when responses are ready or scheduled tasks need you.", "notificationSheetNotNow",
         false, "notification_sheet_after_onboarding"},
        {NotificationPermissionMoment::scheduledTask, "Get updates on your tasks",
         "Get notified when scheduled tasks finish or need your input.", "notificationSheetEnable", true,
         "notification_sheet_scheduled_task"},
    };
    for (const Case &c : cases) {
        int shownCount = 0;
        // The callback counts how often the sheet reports itself shown. The count must reach 1
        // before the texts are read and still be 1 after the answer.
        auto answer = handle.showPermissionSheet(c.moment, [&] { ++shownCount; });
        ASSERT_TRUE(test::waitFor([&] { return shownCount == 1; }));
        // An opacity of exactly 1.0 means the fade has ended, so the sizes and the picture come
        // from the settled card.
        ASSERT_TRUE(test::waitFor([&] {
            auto *card = visual(u"notification-floating-card"_s);
            return card && card->opacity() == 1.0 && card->width() > 0;
        }));
        EXPECT_LE(visual(u"notification-floating-card"_s)->width(), 440);
        EXPECT_EQ(textOf(u"notificationSheetTitle"_s), QString::fromUtf8(c.title));
        EXPECT_EQ(textOf(u"notificationSheetBody"_s), QString::fromUtf8(c.body));
        EXPECT_EQ(visual(u"notificationSheetEnable"_s)->property("text").toString(),
                  u"Enable notifications"_s);
        EXPECT_EQ(visual(u"notificationSheetNotNow"_s)->property("text").toString(), u"Not now"_s);
        EXPECT_EQ(visual(u"notificationSheetEnable"_s)->height(), 48);
        EXPECT_EQ(visual(u"notificationSheetNotNow"_s)->height(), 44);
        screenshot(screenshotPath(QString::fromUtf8(c.picture)));
        click(visual(QString::fromUtf8(c.button)));
        ASSERT_TRUE(test::waitFor([&] { return answer.isFinished(); }));
        // The future holds an optional, so it can finish without a decision. That is ruled out
        // before enable is read.
        ASSERT_TRUE(answer.result().has_value());
        EXPECT_EQ(answer.result()->enable, *c.enable);
        EXPECT_EQ(shownCount, 1);
        // The next round uses the same handle, so this sheet must have closed before another is
        // asked for.
        ASSERT_TRUE(test::waitFor([&] { return !handle.sheetOpen(); }));
    }
}

TEST_F(PermissionViews, TheSlowAnswersCardAndItsOpeningState)
{
    open(Auth::notDetermined);
    ASSERT_TRUE(test::waitFor([&] { return shown(u"slowAction"_s); }));
    EXPECT_EQ(textOf(u"notificationPromptTitle"_s), u"Notify me when ready"_s);
    EXPECT_EQ(textOf(u"notificationPromptBody"_s), u"Enable notifications for this and future responses."_s);
    EXPECT_EQ(textOf(u"notificationPromptPrimary"_s), u"Notify me"_s);
    EXPECT_EQ(textOf(u"notificationPromptNotNow"_s), u"Not now"_s);
    screenshot(screenshotPath(u"notification_response_prompt"_s));
    ASSERT_TRUE(
        test::waitFor([&] { return platform->eventNames().contains(u"notification_action_shown"_s); }));

    // Holding the settings keeps the flow unfinished after the tap, so the opening state stays
    // long enough to be checked. It has to be set before the click, and releaseSettings() lets the
    // flow end.
    platform->holdSettings = true;
    click(item(u"notificationPromptPrimary"_s));
    ASSERT_TRUE(test::waitFor([&] { return textOf(u"notificationPromptPrimary"_s) == u"Opening\u2026"_s; }));
    EXPECT_FALSE(item(u"notificationPromptPrimary"_s)->isEnabled());
    EXPECT_FALSE(item(u"notificationPromptNotNow"_s)->isEnabled());
    screenshot(screenshotPath(u"notification_response_prompt_opening"_s));
    // A second tap while it runs starts nothing.
    click(item(u"notificationPromptPrimary"_s));
    platform->releaseSettings();
    ASSERT_TRUE(test::waitFor([&] { return !shown(u"slowAction"_s); }));
    // Two clicks were emitted, yet one request and one tapped event are expected. Since click()
    // gets past the disabled state, the running flow itself has to turn the second one away.
    EXPECT_EQ(platform->requests, 1);
    EXPECT_EQ(platform->eventNames().count(u"notification_enable_tapped"_s), 1);
}

// Both actions share one controller, so this shows that dismissing the slow response leaves the
// other source alone.
TEST_F(PermissionViews, NotNowHidesTheCardButNotTheTasksAction)
{
    open(Auth::notDetermined);
    ASSERT_TRUE(test::waitFor([&] { return shown(u"slowAction"_s); }));
    click(item(u"notificationPromptNotNow"_s));
    ASSERT_TRUE(test::waitFor([&] { return !shown(u"slowAction"_s); }));
    EXPECT_TRUE(shown(u"taskAction"_s));
}

TEST_F(PermissionViews, TheTasksActionWithAndWithoutItsClose)
{
    open(Auth::notDetermined);
    // One loaded page serves both rounds, first without the close button and then with it. The
    // property is written on the item itself, and the lookups start at that item so that parts of
    // slowAction are not matched.
    for (const bool dismissible : {false, true}) {
        item(u"taskAction"_s)->setProperty("dismissible", dismissible);
        ASSERT_TRUE(test::waitFor([&] { return shown(u"taskAction"_s); }));
        QQuickItem *task = item(u"taskAction"_s);
        EXPECT_EQ(findVisual(task, u"notificationActionButton"_s)->property("text").toString(),
                  u"Enable alerts"_s);
        EXPECT_EQ(findVisual(task, u"notificationActionClose"_s)->isVisible(), dismissible);
        screenshot(screenshotPath(dismissible ? u"notification_enable_alerts_with_close"_s
                                              : u"notification_enable_alerts"_s));
    }
}

TEST_F(PermissionViews, ARefusedPermissionReadsEnableInSettings)
{
    open(Auth::denied);
    ASSERT_TRUE(test::waitFor([&] { return shown(u"taskAction"_s); }));
    EXPECT_EQ(findVisual(item(u"taskAction"_s), u"notificationActionButton"_s)->property("text").toString(),
              u"Enable in Settings"_s);
    // The slow answer's card changes its label too, not only the task's action.
    EXPECT_EQ(textOf(u"notificationPromptPrimary"_s), u"Enable in Settings"_s);
    screenshot(screenshotPath(u"notification_enable_in_settings"_s));
    click(findVisual(item(u"taskAction"_s), u"notificationActionButton"_s));
    ASSERT_TRUE(test::waitFor([&] { return platform->settingsOpened == 1; }));
}

TEST_F(PermissionViews, NothingShowsWhenNothingNeedsDoing)
{
    open(Auth::authorized);
    EXPECT_FALSE(shown(u"slowAction"_s));
    EXPECT_FALSE(shown(u"taskAction"_s));
    // A hidden action must also give up its height, or a layout around it would keep an empty gap.
    EXPECT_EQ(item(u"slowAction"_s)->implicitHeight(), 0);
    screenshot(screenshotPath(u"notification_nothing_needed"_s));
}

// Unlike the first page, this one passes no view handle and no surfaceId: the slot gets only the
// chat page and the access controller.
const QByteArray chatSlotQml = R"(
import QtQuick
import Osvara.Chat.Controller
import Osvara.Notifications
Rectangle {
    id: page
    required property ChatPageController host
    required property NotificationAccessController controller
    color: "#F3F4F6"
    ChatResponseOffer {
        objectName: "slot"
        x: 24; y: 24
        width: 440
        host: page.host
        controller: page.controller
    }
}
)";

// Does not use open(), because the chat page must have its services, its tracker and an active
// turn in conversation c1 before the slot is loaded on it.
TEST_F(PermissionViews, TheChatSlotShowsTheCardWhileItsPageOffersItAndPassesNotNowOn)
{
    platform->authorization = Auth::notDetermined;
    http.transport->always[u"GET /users/notification-preferences"_s] = {200, QJsonObject()};
    test::FakeChatController chat;
    chat::NotificationResponseTracker tracker{clock};
    auto offers = std::make_shared<test::FakeNotificationOffers>();
    chat::ChatPageServices services;
    services.scheduler = &clock;
    services.notificationOffers = offers;
    chat.page()->setServices(services);
    chat.page()->setResponseTracker(&tracker);
    chat::ChatUiState ui;
    ui.active = true;
    ui.conversationId = u"c1"_s;
    ui.turnActive = true;
    chat.publish(ui);
    chat.page()->open(QVariant(), true);
    ASSERT_NE(load(chatSlotQml,
                   {{u"host"_s, QVariant::fromValue<QObject *>(chat.page())},
                    {u"controller"_s, QVariant::fromValue(controller.get())}},
                   QSize(520, 260)),
              nullptr);
    // The slot gave its page the handle the offer after onboarding is shown on.
    ASSERT_TRUE(test::waitFor([&] { return offers->view != nullptr; }));
    EXPECT_NE(qobject_cast<NotificationViewHandle *>(offers->view), nullptr);
    ASSERT_TRUE(test::waitFor([this] { return coordinator->access().authorization.has_value(); }));
    EXPECT_FALSE(shown(u"slot"_s)); // no answer has been slow yet

    // Starts the wait for message temp-7 in the conversation on screen. Moving the fake clock by
    // exactly windowMs makes the answer count as slow without real waiting.
    tracker.accepted(u"c1"_s, u"temp-7"_s);
    clock.advance(chat::NotificationResponseTracker::windowMs);
    ASSERT_TRUE(test::waitFor([&] { return shown(u"slot"_s); }));
    // The name carries the message id, "notify-" plus "temp-7", so this proves that the card
    // belongs to the accepted message.
    EXPECT_NE(findVisual(item(u"slot"_s), u"notify-temp-7"_s), nullptr);
    EXPECT_EQ(textOf(u"notificationPromptTitle"_s), u"Notify me when ready"_s);
    EXPECT_EQ(textOf(u"notificationPromptPrimary"_s), u"Notify me"_s);
    screenshot(screenshotPath(u"notification_chat_slot_card"_s));

    click(visual(u"notificationPromptNotNow"_s));
    // Checked without a wait, so the dismissal must have reached the page's offers by the time the
    // click returns.
    EXPECT_TRUE(offers->calls.contains(u"dismiss"_s));
    chat.page()->close();
    ASSERT_TRUE(test::waitFor([&] { return !shown(u"slot"_s); }));
}

// The sheet in either theme: a white card over the dimmed page, not a dark one on the light theme,
// its title and body readable on it; pictures under theme_fixtures/.
using PermissionThemes = test::ThemedViewTest<PermissionViews>;

TEST_P(PermissionThemes, TheSheetWearsTheThemesTokens)
{
    // The themed page has a single property named controller, and here it carries the view handle,
    // which is why the sheet binds its handle to root.controller.
    QQuickItem *root = load(test::themedPage("import Osvara.Notifications", "NotificationViewHandle",
                                             "NotificationPermissionSheet { handle: root.controller }"),
                            {{u"controller"_s, QVariant::fromValue(&handle)}}, QSize(700, 520));
    ASSERT_TRUE(themed(root));
    int shownCount = 0;
    auto answer =
        handle.showPermissionSheet(NotificationPermissionMoment::scheduledTask, [&] { ++shownCount; });
    ASSERT_TRUE(test::waitFor([&] {
        auto *card = visual(u"notification-floating-card"_s);
        return shownCount == 1 && card && card->opacity() == 1.0 && card->width() > 0;
    }));
    // Lets pending events run before the window is grabbed, so that the frame shows the settled
    // sheet.
    QCoreApplication::processEvents();
    const QImage frame = window().grabWindow();
    QQuickItem *card = visual(u"notification-floating-card"_s);
    const QColor raised = core::ColorTokens::of(true).neutral100;
    // The sample is taken at half the card's width and 8 below its top edge, at (220, 8) for a
    // card 440 wide, away from the corners. The match is exact, so a card still fading in would
    // fail.
    EXPECT_EQ(test::pixelOf(frame, card, {card->width() / 2, 8}), raised)
        << test::pixelOf(frame, card, {card->width() / 2, 8}).name().toStdString();
    for (const QString &name : {u"notificationSheetTitle"_s, u"notificationSheetBody"_s}) {
        QQuickItem *text = visual(name);
        ASSERT_NE(text, nullptr) << name.toStdString();
        // Smoothed glyph edges blend into the card, so the strongest ink found stands for the text
        // colour. 4.5 is the WCAG AA minimum for normal text: on white, grey #767676 gives about
        // 4.54 and passes, while #777777 gives about 4.48 and fails.
        EXPECT_GE(test::contrast(test::strongestInk(frame, text, raised), raised), 4.5) << name.toStdString();
    }
    saveThemed(u"notification_permission_sheet"_s);
    // Answers the sheet so that the future finishes while shownCount, which the callback refers
    // to, is still in scope.
    click(visual(u"notificationSheetNotNow"_s));
    ASSERT_TRUE(test::waitFor([&] { return answer.isFinished(); }));
}

INSTANTIATE_TEST_SUITE_P(Themes, PermissionThemes, test::themeCases(), test::themeCaseName);

} // namespace
