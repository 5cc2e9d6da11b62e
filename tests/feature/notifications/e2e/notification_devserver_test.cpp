// The coordinator against the stand-in backend over the real gateway socket and REST client: an
// answer in another conversation shows one banner and none while viewed, "Approval required"
// opens its conversation in Work, an emitted seen event closes the banner, and presence and
// surfaces reach the gateway with route and conversation.
#include "core/async/qt_scheduler.h"
#include "core/http/http_client.h"
#include "core/socketio/client_socket_service.h"
#include "core/storage/qent_storage.h"
#include "dev_server.h"
#include "feature/notifications/memory_system_notification_center.h"
#include "feature/notifications/notification_api_service.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/notification_socket.h"
#include "feature/notifications/push_messaging_service.h"
#include "feature/notifications/view/notification_view_handle.h"
#include "fixed_bearer_interceptor.h"
#include "notification_fakes.h"
#include "notification_permission_fakes.h"
#include "wait.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

class NotificationsLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("OSVARA_ASSISTANT_STEP_MS", "20");
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        ASSERT_TRUE(server.start());
        const QJsonObject s =
            server.post(u"/__control/auth/session"_s, {{u"email"_s, u"notify@example.com"_s}});
        token = s.value(u"accessToken"_s).toString();
        // Going through a variant accepts an id sent as a number as well as one sent as text;
        // toString() on a JSON number would give an empty string.
        userId = s.value(u"user"_s).toObject().value(u"id"_s).toVariant().toString();
        ASSERT_FALSE(token.isEmpty());
        ASSERT_FALSE(userId.isEmpty());
        http->setBaseUrl(server.url().toString());
        http->addInterceptor(std::make_shared<test::FixedBearerInterceptor>(token));
        NotificationApiService::Services a;
        a.http = http;
        a.push = &push;
        a.scheduler = &scheduler;
        a.readInstallationId = [] { return core::Expected<QString, QString>(u"inst-live"_s); };
        a.appVersion = u"2.4.0"_s;
        api = std::make_unique<NotificationApiService>(a);
        NotificationCoordinator::Dependencies d;
        d.currentUserId = [this] { return std::optional<QString>(userId); };
        d.scheduler = &scheduler;
        d.api = api.get();
        d.push = &push;
        d.socket = &gateway;
        d.navigator.exists = [] { return true; };
        d.navigator.overlayExists = [] { return true; };
        // Records an intent as its destination's number, a space and the conversation's id.
        // Without chat arguments the part after the space stays empty.
        d.navigator.dispatchIntent = [this](const core::ShellIntent &intent) {
            opened << QString::number(int(intent.destination)) + u' ' +
                          intent.chatArgs.value_or(QVariantMap()).value(u"conversationId"_s).toString();
        };
        d.showBanner = banners.presenter();
        // Subclasses add their parts here, just before the coordinator is built from the
        // dependencies. The call sits in SetUp and not in a constructor, where the override would
        // not be reached.
        addDependencies(d);
        coordinator = std::make_unique<NotificationCoordinator>(d);
        // The socket is connected before the coordinator is installed on it, so a failed
        // connection ends the setup with a clear reason. The route is reported last; presence
        // later carries the same "/home".
        const auto connected = test::await(socket.connect(u"device-1"_s, token, server.url().toString()));
        ASSERT_TRUE(connected.hasValue());
        coordinator->install();
        coordinator->didPush({u"/home"_s, {}});
    }

    virtual void addDependencies(NotificationCoordinator::Dependencies &) {}

    // Sends a message; answers the conversation's id.
    QString send(const QString &text, const QString &conversationId = {})
    {
        QJsonObject body{{u"text"_s, text}};
        if (!conversationId.isEmpty())
            body.insert(u"conversationId"_s, conversationId);
        const auto reply = test::await(http->post(u"/messages"_s, body));
        // A failed request gives an empty id, which the callers can assert on.
        if (!reply)
            return {};
        const QJsonObject data = reply.value().data.toObject();
        // The reply may come with or without an outer "data" object; both
        // {"data":{"conversation":{"id":"x"}}} and {"conversation":{"id":"x"}} give x.
        const QJsonObject inner = data.value(u"data"_s).isObject() ? data.value(u"data"_s).toObject() : data;
        return inner.value(u"conversation"_s).toObject().value(u"id"_s).toString();
    }

    bool historyHasAnswer(const QString &conversationId, int answers)
    {
        const auto reply = test::await(http->get(u"/conversations/"_s + conversationId + u"/history"_s));
        if (!reply)
            return false;
        // Searching the compact text works because Qt writes an object's keys in sorted order,
        // which puts "phase" before "rowKind" whatever order the server used. The history counts
        // as complete when either kind of mark occurs often enough.
        const QByteArray text = QJsonDocument(reply.value().data.toObject()).toJson(QJsonDocument::Compact);
        return text.count("\"phase\":\"final_answer\",\"rowKind\":\"transcript.assistant\"") >= answers ||
               text.count("answer-turn-") >= answers;
    }

    QList<QJsonObject> received(const QString &method)
    {
        // Asks the server for its state on each call, so a caller that expects a later request has
        // to poll.
        QList<QJsonObject> out;
        for (const QJsonValue r : server.get(u"/__control/gateway/state"_s).value(u"received"_s).toArray()) {
            const QJsonObject body = r.toObject().value(u"body"_s).toObject();
            if (body.value(u"method"_s).toString() == method)
                out << body.value(u"params"_s).toObject();
        }
        return out;
    }
    // The parameters' keys of each request of the method, in the order the server read them.
    QList<QStringList> receivedKeys(const QString &method)
    {
        QList<QStringList> out;
        for (const QJsonValue r : server.get(u"/__control/gateway/state"_s).value(u"received"_s).toArray()) {
            // Works on the raw text, because a QJsonObject sorts its keys and the order they were
            // sent in would be lost. Entries that don't parse to a map are passed over.
            const QByteArray text = r.toObject().value(u"text"_s).toString().toUtf8();
            const auto body = core::JsonText::parse(text);
            if (!body || !body.value().isMap() ||
                body.value().toMap().value(u"method"_s).toString() != method)
                continue;
            QStringList keys;
            const core::JsonObject params = body.value().toMap().value(u"params"_s).toMap();
            for (auto it = params.begin(); it != params.end(); ++it)
                keys << it.key().toString();
            out << keys;
        }
        return out;
    }

    // The order of the members matters. The gateway keeps a reference to the socket and so must
    // follow it, and the coordinator stands below the api, the push service, the scheduler and the
    // gateway it points to, so that it is destroyed before them.
    QTemporaryDir _dir;
    test::DevServer server;
    QString token;
    QString userId;
    std::shared_ptr<core::HttpClient> http = std::make_shared<core::HttpClient>();
    session::ClientSocketService socket;
    ClientSocketNotificationSocket gateway{socket};
    UnconfiguredPushMessagingService push;
    core::QtScheduler scheduler;
    std::unique_ptr<NotificationApiService> api;
    test::FakeBanners banners;
    std::unique_ptr<NotificationCoordinator> coordinator;
    QStringList opened;
};

TEST_F(NotificationsLive, AnAnswerElsewhereShowsOneBannerAndNoneWhileViewed)
{
    // No such conversation exists on the server; the id only has to differ from the one the
    // message creates.
    coordinator->updateChatSurface(u"conv-on-screen"_s, u"/home"_s, u"page"_s, true);
    const QString elsewhere = send(u"What are the train fares?"_s);
    ASSERT_FALSE(elsewhere.isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return !banners.shown.isEmpty(); }, 15000));
    // The banner can come before the answer is stored, so the history is awaited too. The short
    // pause after it is a wait on a condition that never holds, which keeps the event loop running
    // while nothing is expected.
    ASSERT_TRUE(test::waitFor([&] { return historyHasAnswer(elsewhere, 1); }, 15000));
    test::waitFor([] { return false; }, 200); // a repeated event would show by now
    EXPECT_EQ(banners.titles(), QStringList{u"Your answer is ready"_s});
    EXPECT_TRUE(banners.shown[0]->body.startsWith(u"Here is what I found about What are the train fares"_s))
        << banners.shown[0]->body.toStdString();

    // Viewing it: the next answer there shows nothing.
    coordinator->updateChatSurface(elsewhere, u"/home"_s, u"page"_s, true);
    send(u"And the buses?"_s, elsewhere);
    // Since no banner is expected, the second answer in the history is the only sign that the
    // event had its chance to show one.
    ASSERT_TRUE(test::waitFor([&] { return historyHasAnswer(elsewhere, 2); }, 15000));
    test::waitFor([] { return false; }, 300);
    EXPECT_EQ(banners.shown.size(), 1);

    // Presence carries the route and the conversation on screen; the banner was reported.
    ASSERT_TRUE(test::waitFor([&] {
        const auto p = received(u"notification.presence"_s);
        return !p.isEmpty() && p.last().value(u"conversationId"_s).toString() == elsewhere;
    }));
    const QJsonObject last = received(u"notification.presence"_s).last();
    EXPECT_EQ(last.value(u"route"_s).toString(), u"/home"_s);
    EXPECT_EQ(last.value(u"lifecycle"_s).toString(), u"foreground"_s);
    EXPECT_EQ(last.value(u"installationId"_s).toString(), u"inst-live"_s);
    // The expected order of the keys as sent. The app's version may be left out of a report, so it
    // is added at the end only when the report has it.
    QStringList order{u"installationId"_s, u"lifecycle"_s, u"route"_s, u"conversationId"_s};
    if (last.contains(u"appVersion"_s))
        order << u"appVersion"_s;
    EXPECT_EQ(receivedKeys(u"notification.presence"_s).last(), order);
    EXPECT_EQ(receivedKeys(u"notification.surface"_s).first(),
              (QStringList{u"installationId"_s, u"eventKey"_s, u"kind"_s}));
    const auto surfaces = received(u"notification.surface"_s);
    ASSERT_FALSE(surfaces.isEmpty());
    EXPECT_EQ(surfaces[0].value(u"kind"_s).toString(), u"banner"_s);
    EXPECT_TRUE(surfaces[0].value(u"eventKey"_s).toString().startsWith(u"assistant:"_s));
}

TEST_F(NotificationsLive, ApprovalRequiredOpensItsConversationInWork)
{
    const QString conversation = send(u"Book it, approval needed"_s);
    ASSERT_FALSE(conversation.isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return banners.titles().contains(u"Approval required"_s); }, 15000));
    // Looked up by title and not taken as the first, since the same conversation may show another
    // banner before it. The titles have the same indexes as the banners.
    const auto shown = banners.shown[banners.titles().indexOf(u"Approval required"_s)];
    EXPECT_EQ(shown->body, u"Run the fare calculator"_s);
    // The tap runs through the coordinator to the navigator, whose recorder writes "1 " and the
    // conversation's id.
    shown->tap();
    EXPECT_EQ(opened, QStringList{u"1 "_s + conversation});
}

TEST_F(NotificationsLive, AnEmittedSeenEventClosesTheBanner)
{
    const QString conversation = send(u"Fares please"_s);
    ASSERT_TRUE(test::waitFor([&] { return !banners.shown.isEmpty(); }, 15000));
    ASSERT_EQ(banners.openCount(), 1);
    // A banner's key is "assistant:" and the message's id. If the server named its first answer
    // differently, the id stays empty and the test stops here, not at a banner that never closes.
    const QString messageId =
        coordinator->hasBanner(u"assistant:answer-turn-1"_s) ? u"answer-turn-1"_s : QString();
    ASSERT_FALSE(messageId.isEmpty());
    server.post(u"/__control/gateway/emit"_s, {{u"event"_s, u"notification:assistant.seen"_s},
                                               {u"data"_s, QJsonObject{{u"messageId"_s, messageId}}}});
    // The list of shown banners keeps closed ones, so the closing is read from the open count. The
    // coordinator must also remember the message as seen after its banner has gone.
    ASSERT_TRUE(test::waitFor([&] { return banners.openCount() == 0; }));
    EXPECT_TRUE(coordinator->isAssistantMessageSeen(messageId));
    (void)conversation;
}

// With the permission flows: the offer after onboarding on the page's handle, its answer, and
// the desktop's notification server once the window is behind.
class NotificationsLiveWithPermission : public NotificationsLive {
protected:
    void addDependencies(NotificationCoordinator::Dependencies &d) override
    {
        // The user's id is known only after SetUp has signed in, so it is filled in here and not
        // where the platform is created.
        platform->user = userId;
        d.permission = platform;
        d.systemCenter = center;
    }
    // Both are shared pointers because the coordinator and the test hold the same objects: the
    // test reads the requests and the deliveries that the coordinator causes.
    std::shared_ptr<test::FakePermissionPlatform> platform = std::make_shared<test::FakePermissionPlatform>();
    std::shared_ptr<MemorySystemNotificationCenter> center =
        std::make_shared<MemorySystemNotificationCenter>();
    NotificationViewHandle handle;
};

TEST_F(NotificationsLiveWithPermission, FinishingOnboardingOffersTheSheetAndEnablingSendsAnswersToTheDesktop)
{
    // The offer depends on state set beforehand: the app is in front and onboarding has just been
    // completed. The call gives back a future that stays open until the sheet is answered, so the
    // test first waits for the sheet and only later for the result.
    coordinator->setLifecycleState(NotificationLifecycle::resumed);
    coordinator->markFreshOnboardingComplete();
    auto offered = coordinator->considerPostOnboardingPermission(&handle, [] { return true; });
    ASSERT_TRUE(test::waitFor([&] { return handle.sheetOpen(); }, 5000));
    EXPECT_EQ(handle.sheetTitle(), u"Know when Osvara is ready"_s);
    // No QML sheet is loaded here. The test takes the view's part and reports to the handle that
    // the sheet was shown and then closed with Enable, which leads to the one permission request
    // counted below.
    handle.sheetShown();
    handle.sheetClosed(NotificationViewHandle::Enable);
    ASSERT_TRUE(test::waitFor([&] { return offered.isFinished(); }, 5000));
    EXPECT_TRUE(offered.result());
    EXPECT_EQ(platform->requests, 1);
    ASSERT_TRUE(test::waitFor(
        [&] { return coordinator->access().authorization == NotificationAuthorization::authorized; }, 5000));
    // Offered once: the next page of this visit is not asked again.
    auto again = coordinator->considerPostOnboardingPermission(&handle, [] { return true; });
    ASSERT_TRUE(test::waitFor([&] { return again.isFinished(); }, 5000));
    EXPECT_FALSE(again.result());

    // The window goes behind; an answer elsewhere reaches the desktop's notification server.
    coordinator->setLifecycleState(NotificationLifecycle::paused);
    const QString elsewhere = send(u"What are the train fares?"_s);
    ASSERT_FALSE(elsewhere.isEmpty());
    // With permission given and the app paused, the answer goes to the system's list instead of a
    // banner. The empty banner list proves that it isn't shown in both places.
    ASSERT_TRUE(test::waitFor([&] { return !center->delivered().isEmpty(); }, 15000));
    EXPECT_EQ(center->delivered().first().title, u"Your answer is ready"_s);
    EXPECT_TRUE(banners.shown.isEmpty());
}

} // namespace
