// Scheduled runs against the stand-in backend: a run that ends raises one banner and tells the
// listeners (the chat's conversation list reloads on it); "View" leads through the route table to
// the scheduled destination with that task and run; a run waiting for an answer leads into its
// conversation with the reply context whose three keys the next message carries; a viewed run
// leaves the unread count; refusals in each form read as the controller reads them.
#include "core/routes/route_generator.h"
#include "core/routes/route_keys.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "feature/chat/model/chat_route_args.h"
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"
#include "feature/scheduledTasks/controller/scheduled_tasks_controller.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"
#include "session_env.h"
#include "wait.h"

#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using test::await;

// Grants a semantic key once and refuses it afterwards, while the other answers are fixed: each
// notification type may be presented and no conversation counts as being viewed. A banner missing
// in these tests is therefore not held back by a type setting or an open chat; the only refusal
// this gate can give is for a repeated key.
class AllowingGate : public ScheduledRunNotificationGate {
public:
    QSet<QString> claimed;
    QList<std::pair<QString, QString>> surfaces;
    bool claimSemanticKey(const QString &key) override
    {
        // The lookup has to precede the insert: claiming "k" twice gives true, then false. An
        // empty key is treated like any other here and can be claimed once.
        if (claimed.contains(key))
            return false;
        claimed.insert(key);
        return true;
    }
    bool canPresentNotificationType(const QString &) const override { return true; }
    void recordTransactionalSurface(const QString &key, const QString &kind) override { surfaces.append({key, kind}); }
    bool isViewingConversation(const QString &) const override { return false; }
};

class ScheduledRunsDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        // The reset gives each test the seeded tasks and feed, so a run or script from an earlier
        // test does not shift the counts. A failed fatal assertion in SetUp also keeps the test
        // body from running.
        ASSERT_TRUE(server->post(u"/__control/tasks/reset"_s).value(u"ok"_s).toBool());
        test::connectWithSession(*client, *server);
        const QJsonObject s = test::signIn(*server, u"runs@example.com"_s);
        ASSERT_TRUE(await(socket.connect(u"device-1"_s, s.value(u"accessToken"_s).toString(), server->url().toString()))
                        .hasValue());
        // hooks() hands out a reference to shared state, so a copy is kept before it is changed.
        // The lambdas set below capture this fixture and must not stay installed after it is gone.
        saved = core::RouteGenerator::hooks();
        core::RouteHooks &h = core::RouteGenerator::hooks();
        h.isLoggedIn = [] { return true; };
        // Intents are only collected, so a test can inspect the destination without a shell being
        // present.
        h.dispatchIntent = [this](const core::ShellIntent &i) { intents.push_back(i); };
        // Arguments that do not parse give nullopt instead of an empty map, so the generator can
        // tell a bad argument from a valid one.
        h.scheduledTaskDetails = [](const QVariant &a) -> std::optional<QVariantMap> {
            const auto args = ScheduledTaskDetailsRouteArgs::fromObject(a);
            return args ? std::optional<QVariantMap>(args->toMap()) : std::nullopt;
        };
        coordinator.bind();
    }
    void TearDown() override
    {
        // Restoring comes before the wait for the disconnect, so the hooks that point into this
        // fixture are already gone while the socket closes.
        core::RouteGenerator::hooks() = saved;
        (void)await(socket.disconnect());
    }

    // Runs inside the initializer of `coordinator`, before SetUp. The lambdas hold only `this` and
    // do their work later, when an event or a tap calls them.
    ScheduledRunNotificationPorts ports()
    {
        ScheduledRunNotificationPorts p;
        p.onSocketEvent = [this](const QString &event, std::function<void(const QJsonValue &)> handler) {
            socket.onSocketEvent(event, &socket, u"scheduledRuns"_s, std::move(handler));
        };
        p.notifications = &gate;
        // The callback is stored and not run, so a test plays the tap on "View" itself by calling
        // `views.front()`.
        p.showTaskResult = [this](const QString &message, std::function<void()> onView) {
            banners.append(message);
            views.push_back(std::move(onView));
        };
        p.navigatorExists = [] { return true; };
        p.pushNamed = [this](const QString &route, const QVariant &argument) {
            // The push is recorded first and then resolved for real, so one tap can leave an entry
            // in both `pushes` and `intents`. The generated route itself is not needed and is
            // dropped.
            pushes.append({route, argument});
            (void)core::RouteGenerator::generateRoute({route, argument});
        };
        return p;
    }

    test::SessionEnv env;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s), std::make_shared<chat::MessageNetworkRepository>(client));
    QStringList cleared;
    // The second argument stands for the clearing of delivered notifications: it notes the key and
    // returns a future that is already complete, so marking a run viewed does not wait on it.
    ScheduledTasksController tasks{std::make_shared<MessageNetworkScheduledTasks>(messages),
                                   [this](const QString &key) {
                                       cleared.append(key);
                                       return core::Future<core::Done>::ready(core::Done{});
                                   }};
    session::ClientSocketService socket;
    AllowingGate gate;
    QStringList banners;
    std::vector<std::function<void()>> views;
    QList<std::pair<QString, QVariant>> pushes;
    std::vector<core::ShellIntent> intents;
    core::RouteHooks saved;
    // Declared last so that it is destroyed first: its ports point at `gate`, `socket` and the
    // lists above, which have to outlive it.
    ScheduledRunNotificationCoordinator coordinator{ports()};
};

TEST_F(ScheduledRunsDevServer, AnEndedRunRaisesOneBannerWhoseViewOpensTheTaskAndRun)
{
    int reloads = 0; // the chat page reloads its conversation list on each
    const auto remove = coordinator.addTerminalListener([&] { ++reloads; });
    // The count before the run is the baseline, as the seeded feed may already hold unread runs.
    // Later checks compare against it and not against a fixed number.
    const auto before = await(tasks.loadRunFeed());
    ASSERT_TRUE(before.hasValue());
    ASSERT_TRUE(await(tasks.runTask(u"task-digest"_s)).ok);
    // The awaited call covers only the request to run the task. The banner comes from a socket
    // event at its own time, so it has to be polled for.
    ASSERT_TRUE(test::waitFor([&] { return banners.size() == 1; }));
    EXPECT_EQ(banners, QStringList{u"Weekly digest completed — View task."_s});
    EXPECT_EQ(reloads, 1);

    const auto feed = await(tasks.loadRunFeed());
    ASSERT_TRUE(feed.hasValue());
    ASSERT_FALSE(feed->runs.isEmpty());
    // Relies on the feed putting the run that just ended at its head.
    const chat::ScheduledTaskRun run = feed->runs.first();
    EXPECT_EQ(run.state, u"succeeded"_s);
    EXPECT_EQ(run.reportMarkdown(), u"# Done\n\nEverything went well."_s);
    EXPECT_EQ(feed->unreadCount, before->unreadCount + 1);

    // One tap goes through pushNamed, the route generator, the details hook and dispatchIntent,
    // which is why exactly one push and one intent are expected.
    views.front()();
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0].first, core::routes::scheduledTaskDetails);
    ASSERT_EQ(intents.size(), 1u);
    EXPECT_EQ(intents[0].destination, core::ShellDestination::scheduled);
    EXPECT_EQ(intents[0].scheduledTaskId, u"task-digest"_s);
    // The run id in the intent came with the socket event, while `run` came from the feed over
    // HTTP; their equality shows that both name the same run.
    EXPECT_EQ(intents[0].scheduledRunId, run.runId);

    // Reading the report marks the run viewed.
    const auto viewed = await(tasks.markRunViewed(run.runId));
    ASSERT_TRUE(viewed.hasValue());
    EXPECT_TRUE(*viewed);
    // Order counts in this comparison: for a run "r1" the list would be "scheduled:r1", then
    // "action:r1".
    EXPECT_EQ(cleared, (QStringList{u"scheduled:"_s + run.runId, u"action:"_s + run.runId}));
    EXPECT_EQ(await(tasks.loadRunFeed())->unreadCount, before->unreadCount);
    // The listener refers to the local `reloads`, so it is taken off before that variable goes out
    // of scope.
    remove();
}

TEST_F(ScheduledRunsDevServer, ARunWaitingForAnAnswerLeadsIntoItsConversation)
{
    // The conversation is made before the run so that its id is known; the chat opened by "View"
    // must later carry this same id.
    const auto conversation = await(tasks.ensureConversation(u"task-prices"_s));
    ASSERT_TRUE(conversation.ok);
    const QString conversationId = conversation.data->value(u"conversationId"_s).toString();
    ASSERT_FALSE(conversationId.isEmpty());
    // The script must be posted before the task is run, since it decides how that run ends.
    server->post(u"/__control/tasks/script"_s, {{u"end"_s, u"input_required"_s}});
    ASSERT_TRUE(await(tasks.runTask(u"task-prices"_s)).ok);
    ASSERT_TRUE(test::waitFor([&] { return banners.size() == 1; }));
    EXPECT_EQ(banners.first(), u"Check prices every 2 hours is waiting for you — View task."_s);
    views.front()();
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0].first, core::routes::chatPage);
    // Parsing the pushed argument with the chat's own reader checks that the two sides agree on
    // the format, beyond the presence of some keys.
    const auto args = chat::ChatRouteArgs::fromObject(pushes[0].second);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->conversationId, conversationId);
    ASSERT_TRUE(args->replyContext);
    const core::JsonObject meta = args->replyContext->messageMetadata();
    EXPECT_EQ(meta.value(u"scheduledTaskId"_s).toString(), u"task-prices"_s);
    EXPECT_FALSE(meta.value(u"scheduledRunId"_s).toString().isEmpty());
    EXPECT_EQ(meta.value(u"scheduledBlockerKind"_s).toString(), u"input_required"_s);
}

TEST_F(ScheduledRunsDevServer, SeededTasksAndRefusalsReadAsTheControllerReadsThem)
{
    const auto page = await(tasks.loadTasks());
    ASSERT_TRUE(page.hasValue());
    ASSERT_EQ(page->tasks.size(), 6);
    // A set drops duplicates, so six entries from six tasks mean that no two seeded tasks share a
    // state.
    std::set<int> states;
    for (const ScheduledTask &t : page->tasks)
        states.insert(int(t.state));
    EXPECT_EQ(states.size(), 6);
    // The fixed zone keeps the texts independent of the machine. The first task still reads
    // "(Berlin)", so the label does not simply repeat the formatter's zone.
    const ScheduledTasksFormatters f(QTimeZone(QByteArrayLiteral("UTC")));
    EXPECT_EQ(f.describeSchedule(page->tasks[0]), u"Daily at 9:00 AM (Berlin)"_s);
    EXPECT_EQ(f.describeSchedule(page->tasks[1]), u"Every 15 minutes (UTC)"_s);
    EXPECT_EQ(page->tasks[1].instructions, u"Every 15 minutes: flag mails from the bank."_s); // from "text"
    EXPECT_EQ(page->tasks[2].displayName(), u"Check prices"_s);
    EXPECT_EQ(page->tasks[2].version, 5);
    // Only the prefix is compared; the date after it is left open.
    EXPECT_TRUE(f.describeSchedule(page->tasks[3]).startsWith(u"Once • "_s));

    // Pairs of a refusal form and the text the controller should make of it. Several messages are
    // joined by line breaks, a blank message gives way to the error name, and with neither the
    // fixed "Please try again." is used.
    const std::pair<const char *, const char *> forms[] = {
        {"text", "The task is busy."},
        {"two", "name must not be empty\nschedule is not valid"},
        {"blank", "Bad Request"},
        {"absent", "Please try again."}};
    for (const auto &[form, text] : forms) {
        // The form is posted anew in each pass, directly before the call it is meant to hit.
        server->post(u"/__control/tasks/refuse"_s, {{u"form"_s, QString::fromLatin1(form)}});
        const auto refused = await(tasks.pauseTask(u"task-digest"_s));
        EXPECT_FALSE(refused.ok) << form;
        EXPECT_EQ(refused.error, QString::fromUtf8(text)) << form;
    }
    // A server fault does not follow the table above: the action still ends with ok false, but its
    // text is a fixed apology.
    server->post(u"/__control/tasks/refuse"_s, {{u"form"_s, u"500"_s}});
    const auto fault = await(tasks.resumeTask(u"task-digest"_s));
    EXPECT_FALSE(fault.ok);
    EXPECT_EQ(fault.error, u"sorry its our fault, please try again later."_s);
    server->post(u"/__control/tasks/refuse"_s, {{u"form"_s, u"drop"_s}});
    const auto dropped = await(tasks.loadTasks());
    EXPECT_FALSE(dropped.hasValue()); // the REST layer's failure reaches the caller of a load
}

} // namespace
} // namespace osvara::scheduled
