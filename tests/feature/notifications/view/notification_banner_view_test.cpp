// The coordinator's banners on screen, through the toast queue and its overlay: the three
// realtime banners with their titles and previews (pictures under screenshots/), and a tap that
// opens the conversation in Work.
#include "core/storage/qent_storage.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/notification_keys.h"
#include "feature/notifications/toast_notification_banners.h"
#include "notification_fakes.h"
#include "qml_test.h"
#include "shared/shared_fonts.h"
#include "wait.h"

#include <QDir>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Drives a real NotificationCoordinator with fake socket events and reads back what a loaded
// SnackbarOverlay displays. An event goes through the coordinator to the banners made by
// toastNotificationBanners(), then to the process-wide SnackbarQueue, whose current toast the
// overlay draws. The tests emit an event, call waitOpen(), and only then compare texts and take a
// picture. The queue outlives the fixture, so it is reset both before and after a test.
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

// The path is relative, so pictures land under the working directory of the test process. mkpath
// also succeeds when the folder is already there.
QString screenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

class NotificationBannerView : public test::QmlTest {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        shared::registerSharedFonts();
        core::SnackbarQueue::instance().reset();
        // The database sits in this fixture's temporary directory, so stored keys do not carry
        // over between tests. If opening fails, the assertion ends SetUp and the test body is not
        // run.
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        NotificationCoordinator::Dependencies d;
        d.currentUserId = [] { return std::optional<QString>(u"user-7"_s); };
        d.scheduler = &clock;
        d.socket = &socket;
        d.navigator.exists = [] { return true; };
        d.navigator.overlayExists = [] { return true; };
        // Records the intent instead of navigating: the destination as a number, a space, then the
        // conversation id. An intent without chatArgs leaves the part after the space empty.
        d.navigator.dispatchIntent = [this](const core::ShellIntent &intent) {
            opened << QString::number(int(intent.destination)) + u' ' +
                          intent.chatArgs.value_or(QVariantMap()).value(u"conversationId"_s).toString();
        };
        d.showBanner = toastNotificationBanners();
        coordinator = std::make_unique<NotificationCoordinator>(d);
        coordinator->install();
        coordinator->didPush({u"/home"_s, {}});
        const QByteArray qml = "import QtQuick\nimport Osvara.Shared\nRectangle { color: \"#FF111214\"\n"
                               " SnackbarOverlay { anchors.fill: parent; dark: true } }";
        ASSERT_NE(load(qml, {}, QSize(900, 300)), nullptr);
    }
    void TearDown() override
    {
        // The queue is emptied while the coordinator that filled it still exists, and the
        // coordinator goes before the members its callbacks write to, such as opened.
        core::SnackbarQueue::instance().reset();
        coordinator.reset();
        test::QmlTest::TearDown();
    }
    // A missing item gives an empty string, so the comparison fails with a readable mismatch.
    QString textOf(const QString &name)
    {
        auto *t = find<QObject>(name);
        return t ? t->property("text").toString() : QString();
    }
    // Waits in two stages, because a toast can be open while its box is still sliding in from
    // above the window. With the top edge at y = -20 the second wait goes on; at 0 or more it
    // ends.
    void waitOpen()
    {
        ASSERT_TRUE(test::waitFor([] {
            auto *c = core::SnackbarQueue::instance().current();
            return c && c->isOpen();
        }));
        // The picture is taken once the slide has ended.
        ASSERT_TRUE(test::waitFor([this] {
            auto *box = find<QQuickItem>(u"snackbarBox"_s);
            return box && box->mapToScene(QPointF(0, 0)).y() >= 0;
        }));
    }

    QTemporaryDir _dir;
    test::FakeScheduler clock{test::notificationClockStartMs};
    test::FakeSocket socket;
    std::unique_ptr<NotificationCoordinator> coordinator;
    QStringList opened;
};

TEST_F(NotificationBannerView, AFinishedAnswerShowsItsPreviewAndATapOpensIt)
{
    socket.emitEvent(
        keys::messageCreatedEvent,
        QJsonObject{{u"role"_s, u"assistant"_s},
                    {u"agentType"_s, u"assistant_text"_s},
                    {u"phase"_s, u"final_answer"_s},
                    {u"durability"_s, u"transcript"_s},
                    {u"rowKind"_s, u"transcript.assistant"_s},
                    {u"channelType"_s, u"websocket"_s},
                    {u"id"_s, u"answer-1"_s},
                    {u"conversationId"_s, u"c1"_s},
                    {u"text"_s, u"Here is what I found about **train fares**: the Bus is cheapest."_s}});
    waitOpen();
    EXPECT_EQ(textOf(u"osvara-notification-title"_s), u"Your answer is ready"_s);
    // The bold markers are gone from the preview, and a space is left before the colon: "**train
    // fares**:" reads "train fares :".
    EXPECT_EQ(textOf(u"osvara-notification-message"_s),
              u"Here is what I found about train fares : the Bus is cheapest."_s);
    screenshot(screenshotPath(u"notification_answer_ready"_s));
    // The tap is made on the queue's toast, not with a pointer event. The intent is checked
    // without a wait, so it must be dispatched before tap() returns.
    core::SnackbarQueue::instance().current()->tap();
    EXPECT_EQ(opened, QStringList{u"1 c1"_s});
}

TEST_F(NotificationBannerView, AWaitingRequestAsksForInput)
{
    // The banner's message comes from the form title nested in metadata.interactiveRequest; the
    // event has no text of its own.
    socket.emitEvent(
        keys::messageCreatedEvent,
        QJsonObject{
            {u"agentType"_s, u"tool_ask"_s},
            {u"conversationId"_s, u"c2"_s},
            {u"metadata"_s,
             QJsonObject{
                 {u"interactiveRequest"_s,
                  QJsonObject{{u"requestId"_s, u"q1"_s},
                              {u"status"_s, u"pending"_s},
                              {u"form"_s, QJsonObject{{u"title"_s, u"Which plan should I compare?"_s}}}}}}}});
    waitOpen();
    EXPECT_EQ(textOf(u"osvara-notification-title"_s), u"Osvara needs your input"_s);
    EXPECT_EQ(textOf(u"osvara-notification-message"_s), u"Which plan should I compare?"_s);
    screenshot(screenshotPath(u"notification_needs_input"_s));
}

TEST_F(NotificationBannerView, AnApprovalWaitsAndClosesWhenResolved)
{
    // Both events share the event id evt-1 and the approval id ap-1 and differ only in type, so
    // the second must take effect although its id was seen before.
    auto approval = [](const QString &type) {
        return QJsonObject{{u"type"_s, type},
                           {u"id"_s, u"evt-1"_s},
                           {u"conversationId"_s, u"c3"_s},
                           {u"payload"_s, QJsonObject{{u"approvalId"_s, u"ap-1"_s}}}};
    };
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.requested"_s));
    waitOpen();
    EXPECT_EQ(textOf(u"osvara-notification-title"_s), u"Approval required"_s);
    EXPECT_EQ(textOf(u"osvara-notification-message"_s), u"Osvara needs your approval to continue."_s);
    screenshot(screenshotPath(u"notification_approval_required"_s));
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.resolved"_s));
    // Closing takes time, so the empty queue is waited for. The coordinator must also have dropped
    // its own entry, keyed "action:" plus the approval id.
    ASSERT_TRUE(test::waitFor([] { return core::SnackbarQueue::instance().current() == nullptr; }));
    EXPECT_FALSE(coordinator->hasBanner(u"action:ap-1"_s));
}

} // namespace
