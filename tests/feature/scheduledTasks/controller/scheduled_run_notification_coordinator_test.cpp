// The run notifications over fake ports: listeners on every terminal run, one banner per run and
// key, nothing when the run's task or conversation is on screen, the banner's texts and where
// "View" leads, the bounded memory of runs, and a second bind.
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

// Plays the app-wide notification rules: it keeps the claimed keys, answers the permission
// question from allowed, and records what was asked and what was reported as surfaced.
class FakeGate : public ScheduledRunNotificationGate {
public:
    QSet<QString> claimed;
    bool allowed = true;
    QString viewing;
    QList<std::pair<QString, QString>> surfaces;
    QStringList askedTypes;

    bool claimSemanticKey(const QString &key) override
    {
        // The first claim of a key succeeds and every later one fails, which is how one run yields
        // one banner. A blank key cannot be claimed.
        if (key.trimmed().isEmpty() || claimed.contains(key))
            return false;
        claimed.insert(key);
        return true;
    }
    bool canPresentNotificationType(const QString &type) const override
    {
        // The interface makes this method const, yet the fake has to note the question. The cast
        // is valid because the fixture's gate is not a const object.
        const_cast<FakeGate *>(this)->askedTypes.append(type);
        return allowed;
    }
    void recordTransactionalSurface(const QString &eventKey, const QString &kind) override
    {
        surfaces.append({eventKey, kind});
    }
    bool isViewingConversation(const QString &conversationId) const override
    {
        return conversationId == viewing;
    }
};

class ScheduledRunNotificationCoordinatorTest : public ::testing::Test {
protected:
    FakeGate gate;
    QStringList banners;
    std::vector<std::function<void()>> views;
    QList<std::pair<QString, QVariant>> pushes;
    int subscriptions = 0;
    std::function<void(const QJsonValue &)> handler;
    // Declared last because its initialiser calls ports(), which hands out the gate's address and
    // callbacks that use the members above. It is also destroyed first, while those members still
    // exist.
    ScheduledRunNotificationCoordinator coordinator{ports()};

    ScheduledRunNotificationPorts ports()
    {
        ScheduledRunNotificationPorts p;
        // Keeps the coordinator's socket handler so that send() can call it directly; the counter
        // shows how often it subscribed.
        p.onSocketEvent = [this](const QString &event, std::function<void(const QJsonValue &)> h) {
            EXPECT_EQ(event, u"scheduled:run.terminal"_s);
            ++subscriptions;
            handler = std::move(h);
        };
        p.notifications = &gate;
        p.showTaskResult = [this](const QString &message, std::function<void()> onView) {
            banners.append(message);
            // The "View" action is stored and not run, so a test decides when the user presses it.
            views.push_back(std::move(onView));
        };
        p.navigatorExists = [] { return true; };
        p.pushNamed = [this](const QString &route, const QVariant &arg) { pushes.append({route, arg}); };
        return p;
    }

    void send(const char *json)
    {
        ASSERT_TRUE(handler);
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
        // Arrays are passed on as well, so that a test can deliver a payload of the wrong shape.
        handler(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    }
    // Binding sets handler, which send() requires.
    void SetUp() override { coordinator.bind(); }
};

TEST_F(ScheduledRunNotificationCoordinatorTest, ASecondBindRegistersNothingMore)
{
    // SetUp has already bound the coordinator once. A second subscription would deliver each event
    // twice.
    coordinator.bind();
    EXPECT_EQ(subscriptions, 1);
    EXPECT_TRUE(coordinator.isBound());
}

TEST_F(ScheduledRunNotificationCoordinatorTest, ListenersHearEveryRunButOnlySurfacedRunsShowABanner)
{
    int heard = 0;
    const auto remove = coordinator.addTerminalListener([&] { ++heard; });
    // shouldSurface is false, so the listener is told but no key is claimed; another channel could
    // still announce this run.
    send(R"({"runId":"r1","taskName":"Digest","state":"succeeded","shouldSurface":false,"unread":true})");
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_TRUE(gate.claimed.isEmpty());
    // Here unread is the string "true" and not a boolean, which does not count as unread, so no
    // banner appears.
    send(R"({"runId":"r2","state":"succeeded","shouldSurface":true,"unread":"true"})");
    EXPECT_EQ(heard, 2);
    EXPECT_TRUE(banners.isEmpty());
    // addTerminalListener returns the function that takes the listener off again; the next event
    // leaves heard at 2.
    remove();
    send(R"({"runId":"r3","state":"succeeded","shouldSurface":false})");
    EXPECT_EQ(heard, 2);
}

TEST_F(ScheduledRunNotificationCoordinatorTest, PayloadsWithoutARunAreIgnored)
{
    int heard = 0;
    coordinator.addTerminalListener([&] { ++heard; });
    send(R"([1,2])");
    send(R"({"taskId":"t1","shouldSurface":true,"unread":true})");
    // A run id of spaces alone counts as missing.
    send(R"({"runId":"   ","shouldSurface":true,"unread":true})");
    // A bare string goes straight to the handler, because send() can produce only objects and
    // arrays.
    handler(QJsonValue(u"r1"_s));
    EXPECT_EQ(heard, 0);
    send(R"({"runId":5,"shouldSurface":true,"unread":true})"); // a number is read as its text
    EXPECT_EQ(heard, 1);
    // With no state the run is reported as failed, and with no taskName the text starts with
    // "Scheduled task".
    EXPECT_EQ(banners, QStringList{u"Scheduled task failed — View task."_s});
}

TEST_F(ScheduledRunNotificationCoordinatorTest, AListenerMayRemoveItselfWhileCalled)
{
    QStringList order;
    // Declared before the listener because the lambda calls it by reference; it receives its value
    // only when addTerminalListener returns.
    std::function<void()> removeFirst;
    removeFirst = coordinator.addTerminalListener([&] {
        order.append(u"first"_s);
        removeFirst();
    });
    coordinator.addTerminalListener([&] { order.append(u"second"_s); });
    send(R"({"runId":"r1"})");
    send(R"({"runId":"r2"})");
    // The first event reaches both listeners, although the first one removes itself during the
    // call; the second event reaches only the other. A removal must not make the round skip the
    // listener after it.
    EXPECT_EQ(order, (QStringList{u"first"_s, u"second"_s, u"second"_s}));
}

TEST_F(ScheduledRunNotificationCoordinatorTest, ARepeatOrAPushClaimedKeyShowsNothing)
{
    const char *run =
        R"({"runId":"r1","taskName":"Digest","state":"succeeded","shouldSurface":true,"unread":true})";
    send(run);
    send(run);
    EXPECT_EQ(banners, QStringList{u"Digest completed — View task."_s});
    // Two identical events leave one banner and one record. The key is "scheduled:" with the run
    // id, so "scheduled:r1".
    EXPECT_EQ(gate.surfaces, (QList<std::pair<QString, QString>>{{u"scheduled:r1"_s, u"banner"_s}}));

    // A run waiting for input uses the prefix "action:" in place of "scheduled:", so this is
    // exactly the key that r2 will try to claim.
    gate.claimed.insert(u"action:r2"_s); // a push notification announced it first
    send(
        R"({"runId":"r2","state":"blocked","blockerKind":"input_required","shouldSurface":true,"unread":true})");
    EXPECT_EQ(banners.size(), 1);
    // The run is remembered even though its banner was stopped by the claimed key.
    EXPECT_TRUE(coordinator.hasSurfaced(u"r2"_s));
}

TEST_F(ScheduledRunNotificationCoordinatorTest, NotificationsNotAllowedStillClaimTheRun)
{
    gate.allowed = false;
    send(R"({"runId":"r1","state":"failed","shouldSurface":true,"unread":true})");
    EXPECT_TRUE(banners.isEmpty());
    // The key is claimed although the banner is not allowed, so permitting notifications later
    // does not bring up an old run.
    EXPECT_TRUE(gate.claimed.contains(u"scheduled:r1"_s));
    EXPECT_EQ(gate.askedTypes, QStringList{u"scheduled_result"_s});
    gate.allowed = true;
    send(R"({"runId":"r1","state":"failed","shouldSurface":true,"unread":true})");
    EXPECT_TRUE(banners.isEmpty());
}

// One event, the banner text it must produce and the notification type for which permission must
// be asked.
struct OutcomeCase {
    const char *json;
    const char *banner;
    const char *type;
};

class Outcome : public ScheduledRunNotificationCoordinatorTest,
                public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, NamesTheTaskAndWhatHappened)
{
    send(GetParam().json);
    // The banner contains a long dash, which takes several bytes in UTF-8, so it is decoded as
    // such; the type is plain ASCII.
    EXPECT_EQ(banners, QStringList{QString::fromUtf8(GetParam().banner)});
    EXPECT_EQ(gate.askedTypes, QStringList{QString::fromLatin1(GetParam().type)});
}

// Only a run blocked with input_required asks for the type "action_required". A missing connection
// reads "needs setup" but stays a "scheduled_result", and a cancelled run is worded as failed.
INSTANTIATE_TEST_SUITE_P(
    Table, Outcome,
    ::testing::Values(
        OutcomeCase{
            R"({"runId":"r","taskName":"Weekly digest","state":"succeeded","shouldSurface":true,"unread":true})",
            "Weekly digest completed — View task.", "scheduled_result"},
        OutcomeCase{R"({"runId":"r","taskName":"Trip","state":"blocked","blockerKind":"input_required",
                       "shouldSurface":true,"unread":true})",
                    "Trip is waiting for you — View task.", "action_required"},
        OutcomeCase{R"({"runId":"r","taskName":"Mail","state":"blocked","blockerKind":"connection_required",
                       "shouldSurface":true,"unread":true})",
                    "Mail needs setup — View task.", "scheduled_result"},
        OutcomeCase{
            R"({"runId":"r","taskName":"Mail","state":"cancelled","shouldSurface":true,"unread":true})",
            "Mail failed — View task.", "scheduled_result"},
        OutcomeCase{R"({"runId":"r","state":"succeeded","shouldSurface":true,"unread":true})",
                    "Scheduled task completed — View task.", "scheduled_result"}),
    [](const auto &p) { return std::to_string(p.index); });

// The parameter is an index into the forms array of the test.
class DetailsOnTop : public ScheduledRunNotificationCoordinatorTest,
                     public ::testing::WithParamInterface<int> {};

TEST_P(DetailsOnTop, TheRunOfTheTaskOnScreenIsInline)
{
    ScheduledTask task;
    task.id = u"t1"_s;
    // The details route may be opened with four kinds of argument: its args struct, a whole task,
    // a bare id, here with spaces to trim, or a map. Each must lead to task "t1".
    const QVariant forms[] = {
        QVariant::fromValue(ScheduledTaskDetailsRouteArgs{u"t1"_s, std::nullopt, u"r0"_s}),
        QVariant::fromValue(task), QVariant(u" t1 "_s), QVariant(QVariantMap{{u"taskId"_s, u"t1"_s}})};
    // The args struct names run "r0" while the event is about "r1": what counts is the task on
    // screen, not the run it was opened for.
    coordinator.didPush({u"/scheduled-task-details"_s, forms[GetParam()]});
    send(R"({"runId":"r1","taskId":"t1","state":"succeeded","shouldSurface":true,"unread":true})");
    EXPECT_TRUE(banners.isEmpty());
    // The run is still recorded as surfaced, as "inline", because the user sees it on the page
    // itself.
    EXPECT_EQ(gate.surfaces, (QList<std::pair<QString, QString>>{{u"scheduled:r1"_s, u"inline"_s}}));
    // Another task's run still shows.
    send(R"({"runId":"r2","taskId":"t2","state":"succeeded","shouldSurface":true,"unread":true})");
    EXPECT_EQ(banners.size(), 1);
}

// These are the indices of the four forms; a new form needs its index here to be tested.
INSTANTIATE_TEST_SUITE_P(FourForms, DetailsOnTop, ::testing::Values(0, 1, 2, 3));

TEST_F(ScheduledRunNotificationCoordinatorTest, TheTopRouteFollowsPushPopAndReplace)
{
    coordinator.didPush({u"/scheduled-task-details"_s, QVariant(u"t1"_s)});
    coordinator.didPush({u"/home"_s, {}});
    // The details page is covered by "/home" and no longer on top, so its task's run gets a
    // banner.
    send(R"({"runId":"r1","taskId":"t1","shouldSurface":true,"unread":true})");
    EXPECT_EQ(banners.size(), 1);
    // didPop receives the route that is on top afterwards, so the details page is visible again
    // and r2 adds no banner.
    coordinator.didPop({u"/scheduled-task-details"_s, QVariant(u"t1"_s)});
    send(R"({"runId":"r2","taskId":"t1","shouldSurface":true,"unread":true})");
    EXPECT_EQ(banners.size(), 1);
    // didReplace receives the new route; with the details page gone, r3 brings the second banner.
    coordinator.didReplace({u"/home"_s, {}});
    send(R"({"runId":"r3","taskId":"t1","shouldSurface":true,"unread":true})");
    EXPECT_EQ(banners.size(), 2);
}

TEST_F(ScheduledRunNotificationCoordinatorTest, TheConversationOnScreenIsInline)
{
    gate.viewing = u"c1"_s;
    // The conversation id has spaces around it and must still match "c1". The task's own page is
    // not open, so the conversation alone makes the run inline.
    send(R"({"runId":"r1","taskId":"t1","originConversationId":" c1 ","state":"blocked",
             "blockerKind":"input_required","shouldSurface":true,"unread":true})");
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_EQ(gate.surfaces, (QList<std::pair<QString, QString>>{{u"action:r1"_s, u"inline"_s}}));
}

TEST_F(ScheduledRunNotificationCoordinatorTest, ViewOpensTheChatForAnAnswerElseTheTaskAndRun)
{
    send(R"({"runId":"r1","taskId":"t1","taskName":"Trip","originConversationId":"c1","state":"blocked",
             "blockerKind":"input_required","shouldSurface":true,"unread":true})");
    send(R"({"runId":"r2","taskId":"t1","taskName":"Trip","state":"blocked",
             "blockerKind":"input_required","shouldSurface":true,"unread":true})");
    send(
        R"({"runId":"r3","taskId":"t2","originConversationId":"c2","state":"succeeded","shouldSurface":true,"unread":true})");
    // The next steps index views and pushes by run, so each of the three must have shown its
    // banner first.
    ASSERT_EQ(views.size(), 3u);
    for (auto &v : views)
        v();
    ASSERT_EQ(pushes.size(), 3);
    // r1 waits for input and has a conversation, so "View" opens the chat, with a reply context
    // that tells which task and run the answer belongs to.
    EXPECT_EQ(pushes[0].first, u"/ChatPage"_s);
    const QVariantMap chat = pushes[0].second.toMap();
    EXPECT_EQ(chat.value(u"conversationId"_s).toString(), u"c1"_s);
    EXPECT_EQ(chat.value(u"replyContext"_s).toMap(), (QVariantMap{{u"taskId"_s, u"t1"_s},
                                                                  {u"runId"_s, u"r1"_s},
                                                                  {u"taskName"_s, u"Trip"_s},
                                                                  {u"blockerKind"_s, u"input_required"_s}}));
    // r2 also waits for input but has no conversation, so it leads to the task's details.
    EXPECT_EQ(pushes[1].first, u"/scheduled-task-details"_s);
    EXPECT_EQ(pushes[1].second.toMap(), (QVariantMap{{u"taskId"_s, u"t1"_s}, {u"runId"_s, u"r2"_s}}));
    // r3 has a conversation but needs no answer, so it opens the details too.
    EXPECT_EQ(pushes[2].second.toMap(), (QVariantMap{{u"taskId"_s, u"t2"_s}, {u"runId"_s, u"r3"_s}}));
}

TEST_F(ScheduledRunNotificationCoordinatorTest, After101RunsTheOldestIsForgotten)
{
    // The loop includes the limit itself: with room for 100 runs it sends r0 to r100, which is 101
    // runs, and the last one pushes out r0.
    for (int i = 0; i <= ScheduledRunNotificationCoordinator::maxSurfacedRuns; ++i)
        send(QStringLiteral(R"({"runId":"r%1","shouldSurface":true,"unread":true})")
                 .arg(i)
                 .toUtf8()
                 .constData());
    EXPECT_EQ(banners.size(), 101);
    EXPECT_FALSE(coordinator.hasSurfaced(u"r0"_s));
    EXPECT_TRUE(coordinator.hasSurfaced(u"r1"_s));
    EXPECT_TRUE(coordinator.hasSurfaced(u"r100"_s));
    // The oldest is considered again; the claimed key still stops its banner.
    send(R"({"runId":"r0","shouldSurface":true,"unread":true})");
    EXPECT_EQ(banners.size(), 101);
    EXPECT_TRUE(coordinator.hasSurfaced(u"r0"_s));
}

} // namespace
} // namespace osvara::scheduled
