// A task's details controller over a fake task service: the arrival run, a task that is gone or
// fails to load, the status row, the menu's actions, approvals, cancels and the conversation.
#include "../controller/fake_scheduled_tasks_service.h"
#include "core/json/json_text.h"
#include "feature/scheduledTasks/view/scheduled_task_card_data.h"
#include "feature/scheduledTasks/view/scheduled_task_details_controller.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using test::FakeScheduledTasksService;

ScheduledTask taskOf(const char *json)
{
    return ScheduledTask::fromJson(core::JsonText::parse(QByteArray(json)).value().toMap());
}

// Each test queues its replies first, then calls make() and settle(), and after that drives the
// page and reads its state, the recorded calls and the lists below.
class ScheduledTaskDetailsControllerTest : public ::testing::Test {
protected:
    // Shared between the test and the controller, so replies can be queued and calls read while
    // the page is alive.
    std::shared_ptr<FakeScheduledTasksService> fake = std::make_shared<FakeScheduledTasksService>();
    QStringList successes, errors;
    QList<std::pair<QString, QVariant>> navigations;
    // Declared after the lists so that it is destroyed before them, because its callbacks write to
    // them through this fixture.
    std::unique_ptr<ScheduledTaskDetailsController> page;
    int closes = 0;

    // Replies are handed out in the order they were queued, so they must follow the order of the
    // requests.
    void reply(const char *json) { fake->replies.push_back(FakeScheduledTasksService::envelope(json)); }

    // The page starts loading inside this call, so the replies for the first requests have to be
    // queued beforehand.
    void make(ScheduledTaskDetailsRouteArgs args)
    {
        ScheduledTaskDetailsController::Services s;
        s.tasks = std::make_shared<ScheduledTasksController>(fake);
        s.showSuccess = [this](const QString &m) { successes << m; };
        s.showError = [this](const QString &m) { errors << m; };
        s.navigate = [this](const QString &r, const QVariant &a) { navigations.append({r, a}); };
        s.formatters = ScheduledTasksFormatters(QTimeZone(QByteArrayLiteral("UTC")));
        page = std::make_unique<ScheduledTaskDetailsController>(std::move(args), std::move(s));
        // Connected before start() so that a close requested during the start is counted too.
        QObject::connect(page.get(), &ScheduledTaskDetailsController::closeRequested, [this] { ++closes; });
        page->start();
    }
    // The page's phase is awaited first, and the runs only when a task is on show. A timeout here
    // marks the test as failed but returns from this helper alone, so the lines after settle()
    // still run.
    void settle()
    {
        ASSERT_TRUE(test::waitFor([&] { return page->state().phase != u"loading"_s; }));
        if (page->state().phase == u"task"_s) {
            ASSERT_TRUE(test::waitFor([&] { return page->state().runsPhase != u"loading"_s; }));
        }
    }
};

// With the task handed over there is no request for it: the first reply answers the viewed mark
// and the second the runs. The padded id " r7 " must reach the service trimmed.
TEST_F(ScheduledTaskDetailsControllerTest, TheArrivalRunIsMarkedViewedEvenWithTheTaskHandedOver)
{
    reply(R"({"statusCode":200})");
    reply(R"({"statusCode":200,"data":[]})");
    make({u"t1"_s, taskOf(R"({"id":"t1","name":"Brief"})"), u" r7 "_s});
    settle();
    // Stops the test before the indexing below if fewer calls were made.
    ASSERT_GE(fake->calls.size(), 2u);
    EXPECT_EQ(fake->calls[0].name, u"markTaskRunViewed"_s);
    EXPECT_EQ(fake->calls[0].args, QStringList{u"r7"_s});
    EXPECT_EQ(fake->calls[1].name, u"getScheduledTaskRuns"_s);
    EXPECT_EQ(page->state().runsPhase, u"empty"_s);
    EXPECT_TRUE(page->state().showRunNow);
}

TEST_F(ScheduledTaskDetailsControllerTest, ATaskThatIsGoneOrFailsShowsItsMessage)
{
    // A 404 reply and a thrown error must end in the same message. The fake is replaced for each
    // pass so that calls and replies do not carry over.
    for (bool thrown : {false, true}) {
        fake = std::make_shared<FakeScheduledTasksService>();
        if (thrown)
            fake->replies.push_back(FakeScheduledTasksService::thrown(u"offline"_s));
        else
            reply(R"({"statusCode":404})");
        // No task is passed, which makes the page ask the service for it.
        make({u"nope"_s, std::nullopt, {}});
        settle();
        EXPECT_EQ(page->state().phase, u"error"_s);
        EXPECT_EQ(page->state().errorText, u"This scheduled task is no longer available."_s);
    }
}

// The task was handed over, so the thrown reply meets the runs request. The phase must be "error"
// and not "empty", or a failed load would look like a task that has not run yet.
TEST_F(ScheduledTaskDetailsControllerTest, AThrownRunsLoadShowsItsErrorNotNoRuns)
{
    fake->replies.push_back(FakeScheduledTasksService::thrown(u"offline"_s));
    make({u"t1"_s, taskOf(R"({"id":"t1","name":"Brief"})"), {}});
    settle();
    EXPECT_EQ(page->state().runsPhase, u"error"_s);
    EXPECT_EQ(page->state().runsError, u"Run history could not be loaded."_s);
}

// The blocked title matters only where blocked is true.
struct StatusCase {
    const char *json;
    QString label;
    bool showSwitch;
    bool switchOn;
    bool blocked;
    QString blockedTitle;
    QString conversation;
};

// The switch and its "Active" label go together, and waiting or disabled tasks show "Status"
// without a switch. A task that needs attention keeps its switch on and shows the blocked panel as
// well, so the two are independent.
TEST_F(ScheduledTaskDetailsControllerTest, TheStatusRowBlockedPanelAndLinkPerState)
{
    const StatusCase cases[] = {
        {R"({"id":"t","state":"paused"})", u"Active"_s, true, false, false, {}, u"Open Conversation"_s},
        {R"({"id":"t","state":"active"})", u"Active"_s, true, true, false, {}, u"Open Conversation"_s},
        {R"({"id":"t","state":"waiting_for_user"})", u"Status"_s, false, false, true, u"Waiting for you"_s,
         u"Continue in chat"_s},
        {R"({"id":"t","state":"needs_attention","lastError":"Gmail access expired","requiredServices":["gmail"]})",
         u"Active"_s, true, true, true, u"Why Osvara stopped"_s, u"Open Conversation"_s},
        {R"({"id":"t","state":"disabled"})", u"Status"_s, false, false, false, {}, u"Open Conversation"_s},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.json);
        fake = std::make_shared<FakeScheduledTasksService>();
        make({u"t"_s, taskOf(c.json), {}});
        settle();
        const auto &s = page->state();
        EXPECT_EQ(s.statusLabel, c.label);
        EXPECT_EQ(s.showSwitch, c.showSwitch);
        EXPECT_EQ(s.switchOn, c.switchOn);
        EXPECT_EQ(s.blocked, c.blocked);
        // When the panel is hidden the title is compared with itself, so whatever it holds is
        // accepted.
        EXPECT_EQ(s.blockedTitle, c.blocked ? c.blockedTitle : s.blockedTitle);
        EXPECT_EQ(s.conversationLabel, c.conversation);
    }
    // The page left over from the loop is the one for the last case, so the disabled task must
    // stay at the end of the table.
    EXPECT_EQ(page->state().showRunNow, false); // a disabled task offers no "Run now"
}

// Both services are listed, but the fix button names and opens the first, gmail.
TEST_F(ScheduledTaskDetailsControllerTest, FixOpensTheFirstAgentAndTheSwitchResumes)
{
    make({u"t"_s, taskOf(R"({"id":"t","state":"paused","requiredServices":["gmail","drive"]})"), {}});
    settle();
    EXPECT_EQ(page->state().agents, u"gmail, drive"_s);
    EXPECT_EQ(page->state().fixLabel, u"Fix gmail"_s);
    QList<std::pair<QString, QVariantMap>> pushes;
    QObject::connect(page.get(), &ScheduledTaskDetailsController::pushRequested,
                     [&](const QString &route, const QVariantMap &argument) {
                         pushes.append({route, argument});
                     });
    page->fixSetup();
    // The agent's page goes on the details' own stack, not through the app's navigation.
    EXPECT_TRUE(navigations.isEmpty());
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0].first, u"/service-detail"_s);
    EXPECT_EQ(pushes[0].second.value(u"packId"_s).toString(), u"gmail"_s);

    reply(R"({"statusCode":200,"data":{"id":"t","state":"active"}})");
    page->toggleActive();
    // Checked before the event loop runs again: the page must be busy as soon as the switch is
    // used, not when the reply arrives.
    EXPECT_TRUE(page->state().busy);
    ASSERT_TRUE(test::waitFor([&] { return successes.size() == 1; }));
    EXPECT_EQ(successes.front(), u"Task updated."_s);
    EXPECT_EQ(fake->calls.back().name, u"scheduledTaskAction"_s);
    // The action follows from the state: a paused task is resumed.
    EXPECT_EQ(fake->calls.back().args, (QStringList{u"t"_s, u"resume"_s}));
    // The switch now shows the "active" state that came back in the reply.
    EXPECT_TRUE(page->state().switchOn);
    EXPECT_FALSE(page->state().busy);
}

// Choosing remove only asks for confirmation. The request goes out after a yes, and the page
// closes once it has succeeded.
TEST_F(ScheduledTaskDetailsControllerTest, DeletePopsWithItsToast)
{
    make({u"t"_s, taskOf(R"({"id":"t","name":"Brief"})"), {}});
    settle();
    QStringList asks;
    QObject::connect(page.get(), &ScheduledTaskDetailsController::deleteConfirmRequested,
                     [&](const QString &text) { asks << text; });
    page->action(ScheduledTaskCardActions::remove);
    ASSERT_EQ(asks.size(), 1);
    // Loading the page has already made calls, so the refusal is checked against this count and
    // not against zero.
    const auto before = fake->calls.size();
    page->confirmDelete(false);
    EXPECT_EQ(fake->calls.size(), before);
    reply(R"({"statusCode":200})");
    page->confirmDelete(true);
    ASSERT_TRUE(test::waitFor([&] { return closes == 1; }));
    EXPECT_EQ(successes, QStringList{u"Task deleted."_s});
    EXPECT_EQ(fake->calls.back().name, u"deleteScheduledTask"_s);
}

// The three rows are a fresh blocked run, one already continued and one that succeeded, so the
// first alone may be approved.
TEST_F(ScheduledTaskDetailsControllerTest, ApprovalOnlyForABlockedFreshCheckpointRun)
{
    reply(R"({"statusCode":200,"data":[{"runId":"r1","state":"blocked"},
                                         {"runId":"r2","state":"blocked","checkpointContinuedAt":"2026-01-01T09:00:00Z"},
                                         {"runId":"r3","state":"succeeded"}]})");
    make({u"t"_s, taskOf(R"({"id":"t","executionPolicy":"checkpoint"})"), {}});
    settle();
    ASSERT_EQ(page->runs()->rowCount(), 3);
    // The role is looked up by its name, as a view would do, so renaming "canApprove" in the model
    // shows up here.
    const auto approvable = [&](int row) {
        return page->runs()
            ->data(page->runs()->index(row), page->runs()->roleNames().key("canApprove"))
            .toBool();
    };
    EXPECT_TRUE(approvable(0));
    EXPECT_FALSE(approvable(1));
    EXPECT_FALSE(approvable(2));

    // Approving makes two requests, the approval and then a reload of the runs, so the replies are
    // queued in that order.
    reply(R"({"statusCode":200})");
    reply(
        R"({"statusCode":200,"data":[{"runId":"r1","state":"running","checkpointContinuedAt":"2026-01-01T09:00:00Z"}]})");
    page->approve(u"r1"_s);
    // The reloaded list replaces the old one, going from three rows to one, which marks the end of
    // both requests.
    ASSERT_TRUE(test::waitFor([&] { return page->runs()->rowCount() == 1; }));
    EXPECT_EQ(successes, QStringList{u"Checkpoint approved. Osvara is continuing the task."_s});
    // The reload comes after the approval, so the last recorded call is not the one to check.
    const auto approve = std::find_if(fake->calls.begin(), fake->calls.end(), [](const auto &c) {
        return c.name == u"approveScheduledTaskCheckpoint"_s;
    });
    ASSERT_NE(approve, fake->calls.end());
    EXPECT_EQ(approve->args, (QStringList{u"t"_s, u"r1"_s}));
}

// The task says it is active, yet its one loaded run has already succeeded, so there is no run to
// cancel. The page must then stay silent, with no request and no message.
TEST_F(ScheduledTaskDetailsControllerTest, CancelWithNothingRunningDoesNothing)
{
    reply(R"({"statusCode":200,"data":[{"runId":"r1","state":"succeeded"}]})");
    make({u"t"_s, taskOf(R"({"id":"t","active":true})"), {}});
    settle();
    EXPECT_TRUE(page->state().running);
    const auto before = fake->calls.size();
    page->cancelActive();
    // Gives work queued by the cancel a chance to run, so that a late request would still be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->calls.size(), before);
    EXPECT_TRUE(successes.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ScheduledTaskDetailsControllerTest, TheConversationOpensInChatOrSaysWhy)
{
    make({u"t"_s, taskOf(R"({"id":"t","state":"waiting_for_user"})"), {}});
    settle();
    // The request succeeds but carries no conversation id, which must be reported as an error
    // instead of opening an empty chat.
    reply(R"({"statusCode":200,"data":{}})");
    page->discuss();
    ASSERT_TRUE(test::waitFor([&] { return errors.size() == 1; }));
    EXPECT_EQ(errors.front(), u"Could not open the conversation."_s);
    reply(R"({"statusCode":200,"data":{"conversationId":" c5 "}})");
    page->discuss();
    ASSERT_TRUE(test::waitFor([&] { return navigations.size() == 1; }));
    EXPECT_EQ(navigations[0].first, u"/ChatPage"_s);
    // The id arrives as " c5 " and is passed on trimmed. The route's argument holds no reply
    // context when the conversation is opened this way.
    const QVariantMap args = navigations[0].second.toMap();
    EXPECT_EQ(args.value(u"conversationId"_s).toString(), u"c5"_s);
    EXPECT_FALSE(args.contains(u"replyContext"_s));
}

TEST_F(ScheduledTaskDetailsControllerTest, OlderRunsAppendAndAFailureKeepsTheList)
{
    reply(R"({"statusCode":200,"data":[{"runId":"r1","state":"succeeded"}],"nextCursor":"c2"})");
    make({u"t"_s, taskOf(R"({"id":"t"})"), {}});
    settle();
    EXPECT_TRUE(page->state().hasRunsCursor);
    // A failed page must leave both the list and the cursor as they were. The last check proves
    // the cursor part: the retry still asks with "c2".
    reply(R"({"statusCode":500})");
    page->loadMoreRuns();
    ASSERT_TRUE(test::waitFor([&] { return errors.size() == 1; }));
    EXPECT_EQ(page->runs()->rowCount(), 1);
    // This reply has no next cursor, so after r0 is added to r1 there is nothing older to ask for.
    reply(R"({"statusCode":200,"data":[{"runId":"r0","state":"failed"}]})");
    page->loadMoreRuns();
    ASSERT_TRUE(test::waitFor([&] { return page->runs()->rowCount() == 2; }));
    EXPECT_FALSE(page->state().hasRunsCursor);
    EXPECT_EQ(fake->calls.back().args, (QStringList{u"t"_s, u"c2"_s}));
}

} // namespace
} // namespace osvara::scheduled
