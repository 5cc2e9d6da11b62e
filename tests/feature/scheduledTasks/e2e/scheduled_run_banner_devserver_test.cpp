// The run notifications against the stand-in backend over the real gateway socket: a run that
// ends while the chat shows raises one banner and tells the chat to reload its list once; "View"
// leads to that task and run, or, for a run waiting for an answer, to its conversation replying to
// the run; a report that was read marks its run viewed.
#include "core/http/http_client.h"
#include "core/logging/qent_logger.h"
#include "core/routes/route_keys.h"
#include "core/socketio/client_socket_service.h"
#include "dev_server.h"
#include "feature/chat/model/network/message_network_repository.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"
#include "feature/scheduledTasks/controller/scheduled_tasks_controller.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonArray>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

// The notification coordinator's answers, allowing every banner and claiming each key once.
class OpenGate final : public ScheduledRunNotificationGate {
public:
    bool claimSemanticKey(const QString &key) override
    {
        // An empty key is refused outright, so events without a key cannot all share one claim.
        // For "k" the first call returns true and later ones false.
        if (key.isEmpty() || claimed.contains(key))
            return false;
        claimed.insert(key);
        return true;
    }
    bool canPresentNotificationType(const QString &) const override { return true; }
    void recordTransactionalSurface(const QString &key, const QString &kind) override
    {
        surfaces << key + u' ' + kind;
    }
    bool isViewingConversation(const QString &) const override { return false; }

    QSet<QString> claimed;
    QStringList surfaces;
};

// Each test has its own server, token, socket and coordinator. Runs are started over HTTP through
// `tasks`, their events arrive through `socket`, and the coordinator's ports fill `banners`,
// `views` and `pushed`. Navigation stops at the recorded push: the route name and argument are
// checked, and no route is generated.
class ScheduledRunBannerLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // The reset comes before the session is requested and before anything is scripted, so a
        // test starts from the seeded state.
        server.post(u"/__control/tasks/reset"_s);
        const QJsonObject s = server.post(u"/__control/auth/session"_s, {{u"email"_s, email}});
        // The token is looked for at the top level first and then under "data", so both shapes of
        // the session reply work.
        token = s.value(u"accessToken"_s).toString();
        if (token.isEmpty())
            token = s.value(u"data"_s).toObject().value(u"accessToken"_s).toString();
        ASSERT_FALSE(token.isEmpty());
        // Address and bearer token are set on the shared client before the services are built on
        // it, so the requests made through `tasks` carry both.
        http->setBaseUrl(server.url().toString());
        http->addInterceptor(std::make_shared<test::FixedBearerInterceptor>(token));
        auto messages = std::make_shared<chat::MessageNetworkService>(
            core::QentLogger::load(u"MessageService"_s),
            std::make_shared<chat::MessageNetworkRepository>(http));
        tasks = std::make_shared<ScheduledTasksController>(
            std::make_shared<MessageNetworkScheduledTasks>(messages));

        ScheduledRunNotificationPorts ports;
        ports.notifications = &gate;
        ports.onSocketEvent = [this](const QString &event, std::function<void(const QJsonValue &)> handler) {
            socket.onSocketEvent(event, &socket, u"scheduledRunNotifications"_s, std::move(handler));
        };
        // Banner text and callback are appended together, so the two lists keep the same length
        // and order; calling `views.first()` stands for tapping the first banner.
        ports.showTaskResult = [this](const QString &message, std::function<void()> onView) {
            banners << message;
            views << std::move(onView);
        };
        ports.navigatorExists = [] { return true; };
        // The argument is kept as a plain map, so the tests can check the raw keys that the
        // destination page would receive.
        ports.pushNamed = [this](const QString &route, const QVariant &argument) {
            pushed << std::make_pair(route, argument.toMap());
        };
        runs = std::make_unique<ScheduledRunNotificationCoordinator>(std::move(ports));
        // Binding and the chat's listener come before the connection is opened, so an event that
        // arrives right after connecting already finds its handlers.
        runs->bind();
        // The chat is on screen, and its page listens for ended runs.
        runs->didPush({core::routes::home, {}});
        removeChatListener = runs->addTerminalListener([this] { ++chatReloads; });

        const auto connected = test::await(socket.connect(u"device-1"_s, token, server.url().toString()));
        ASSERT_TRUE(connected.hasValue());
    }
    void TearDown() override
    {
        // The function is still empty if SetUp stopped early, and calling an empty std::function
        // throws. The listener is removed while the coordinator still exists.
        if (removeChatListener)
            removeChatListener();
        // Explicit because `banners`, `views` and `pushed` are declared after `runs` and would
        // otherwise be destroyed before it, although its ports write to them.
        runs.reset();
        (void)test::await(socket.disconnect());
    }

    void script(const QJsonObject &body) { server.post(u"/__control/tasks/script"_s, body); }
    // Runs the task and waits for its one banner.
    bool runAndWaitForBanner(const QString &taskId)
    {
        // Counting from the present size lets the helper be used again within a test. It returns
        // at the first new banner and does not rule out a second, so tests check the exact number
        // themselves. A refused start returns false without waiting.
        const int before = int(banners.size());
        const auto started = test::await(tasks->runTask(taskId));
        if (!started.ok)
            return false;
        return test::waitFor([&] { return banners.size() > before; }, 15000);
    }
    // Gives nullopt both when the feed fails to load and when the run is not in it. The search
    // goes by id, so it does not depend on the order of the feed.
    std::optional<chat::ScheduledTaskRun> feedRun(const QString &runId)
    {
        const auto feed = test::await(tasks->loadRunFeed());
        if (!feed)
            return std::nullopt;
        for (const chat::ScheduledTaskRun &run : feed.value().runs) {
            if (run.runId == runId)
                return run;
        }
        return std::nullopt;
    }

    test::DevServer server;
    QString email = u"run-banner@example.com"_s;
    QString token;
    std::shared_ptr<core::HttpClient> http = std::make_shared<core::HttpClient>();
    session::ClientSocketService socket;
    std::shared_ptr<ScheduledTasksController> tasks;
    OpenGate gate;
    std::unique_ptr<ScheduledRunNotificationCoordinator> runs;
    std::function<void()> removeChatListener;
    QStringList banners;
    QList<std::function<void()>> views;
    QList<std::pair<QString, QVariantMap>> pushed;
    int chatReloads = 0;
};

TEST_F(ScheduledRunBannerLive, ARunEndingWhileTheChatShowsRaisesOneBannerWhoseViewOpensItsTaskAndRun)
{
    script({{u"end"_s, u"succeeded"_s}});
    ASSERT_TRUE(runAndWaitForBanner(u"task-digest"_s));
    EXPECT_EQ(banners, QStringList{u"Weekly digest completed \u2014 View task."_s});
    // Waited for separately, so the test does not assume whether the banner or the listener comes
    // first.
    ASSERT_TRUE(test::waitFor([&] { return chatReloads == 1; }));
    // Nothing more arrives for the same run.
    test::waitFor([] { return false; }, 300);
    // The condition of the wait above never holds, so it uses up its whole limit. That leaves time
    // for a repeated event to show as a second banner or reload.
    EXPECT_EQ(banners.size(), 1);
    EXPECT_EQ(chatReloads, 1);

    ASSERT_EQ(views.size(), 1);
    views.first()();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.first().first, core::routes::scheduledTaskDetails);
    const QVariantMap argument = pushed.first().second;
    EXPECT_EQ(argument.value(u"taskId"_s).toString(), u"task-digest"_s);
    const QString runId = argument.value(u"runId"_s).toString();
    ASSERT_FALSE(runId.isEmpty());
    EXPECT_TRUE(runs->hasSurfaced(runId));

    // The run is in the feed, unread until its report was read.
    const auto run = feedRun(runId);
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->unread);
    const auto viewed = test::await(tasks->markRunViewed(runId));
    ASSERT_TRUE(viewed.hasValue());
    // The feed is loaded again because `run` is a copy from before the marking and would still say
    // unread.
    const auto after = feedRun(runId);
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->unread);
}

TEST_F(ScheduledRunBannerLive, ARunWaitingForAnAnswerLeadsToItsConversationReplyingToTheRun)
{
    // The conversation id is scripted with the run, so the test can demand exactly "conv-task-1"
    // in the pushed argument.
    script({{u"end"_s, u"input_required"_s}, {u"originConversationId"_s, u"conv-task-1"_s}});
    ASSERT_TRUE(runAndWaitForBanner(u"task-trip"_s));
    EXPECT_TRUE(banners.first().contains(u"is waiting for you"_s)) << banners.first().toStdString();
    ASSERT_EQ(views.size(), 1);
    views.first()();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.first().first, core::routes::chatPage);
    const QVariantMap argument = pushed.first().second;
    EXPECT_EQ(argument.value(u"conversationId"_s).toString(), u"conv-task-1"_s);
    // The reply context travels as a map nested in the route argument, with its own names: taskId,
    // runId and blockerKind.
    const QVariantMap reply = argument.value(u"replyContext"_s).toMap();
    EXPECT_EQ(reply.value(u"taskId"_s).toString(), u"task-trip"_s);
    EXPECT_FALSE(reply.value(u"runId"_s).toString().isEmpty());
    EXPECT_EQ(reply.value(u"blockerKind"_s).toString(), u"input_required"_s);
}

TEST_F(ScheduledRunBannerLive, AQuietRunTellsTheChatButShowsNoBanner)
{
    // The run still ends normally; `shouldSurface` set to false only holds back the banner, and
    // the chat's list must reload all the same.
    script({{u"end"_s, u"succeeded"_s}, {u"shouldSurface"_s, false}});
    // Started directly, since runAndWaitForBanner would wait out its limit and return false when
    // no banner comes.
    const auto started = test::await(tasks->runTask(u"task-digest"_s));
    ASSERT_TRUE(started.ok);
    // The reload shows that the event has reached the coordinator. Without this wait the empty
    // list would prove nothing, as it is also empty before the run ends.
    ASSERT_TRUE(test::waitFor([&] { return chatReloads == 1; }, 15000));
    EXPECT_TRUE(banners.isEmpty());
}

} // namespace
} // namespace osvara::scheduled
