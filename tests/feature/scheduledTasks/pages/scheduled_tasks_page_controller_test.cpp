// The Scheduled destination's controller over a fake task service: loads, the created task's
// banner and toasts per width, the tabs, deletes, terminal runs and late editor results.
#include "../controller/fake_scheduled_tasks_service.h"
#include "fake_scheduler.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"
#include "feature/scheduledTasks/view/scheduled_task_card_data.h"
#include "feature/scheduledTasks/view/scheduled_tasks_page_controller.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using test::FakeScheduledTasksService;

// The first task has no state and the second is paused. Tests rely on this order, as the page
// selects the first one, and on the paused state for the resume action.
constexpr const char *twoTasks =
    R"({"statusCode":200,"data":[{"id":"t1","name":"Daily brief","instructions":"Sum up"},
                                  {"id":"t2","name":"Prices","state":"paused"}]})";
// The unread count stands beside the data and is not derived from it: one run is listed while two
// are unread.
constexpr const char *oneRun =
    R"({"statusCode":200,"data":[{"runId":"r1","taskName":"Daily brief","state":"succeeded"}],"unreadCount":2})";

// Runs the page over a fake service whose replies are queued before the call that uses them.
// Requests, toasts, offers and signals are recorded in the members, which the tests then compare
// with the page's state.
class ScheduledTasksPageControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeScheduledTasksService> fake = std::make_shared<FakeScheduledTasksService>();
    test::FakeScheduler clock{1'767'225'600'000};
    QStringList successes, errors;
    // The listener the page registered, called by a test to act as a finished run. It is empty
    // when nothing is registered.
    std::function<void()> terminal;
    int offers = 0;
    bool offerShown = false;
    bool quiet = true;
    // Keeps the page's own check from the last offer, so a test can ask it again after conditions
    // have changed.
    std::function<bool()> lastCanShow;
    // Declared after the service, the clock and the listener, so those outlive it and its
    // callbacks can still reach them while it is torn down.
    std::unique_ptr<ScheduledTasksPageController> page;
    QList<ScheduledTaskEditorController *> editors;
    QStringList deleteAsks;
    QList<QVariant> details;

    // Replies are matched to requests by order, not by name. Each test must queue them in the
    // order the page asks, including one for the reload after a successful change.
    void reply(const char *json) { fake->replies.push_back(FakeScheduledTasksService::envelope(json)); }

    // Builds the page but loads nothing; start() does that. The signals are connected before the
    // width is set, so nothing sent by that call is missed. The default of 600 gives the narrow
    // layout, while 1000 and 1200 give the wide one.
    void make(qreal width = 600)
    {
        ScheduledTasksPageController::Services s;
        s.tasks = std::make_shared<ScheduledTasksController>(fake);
        s.addTerminalListener = [this](std::function<void()> listener) {
            terminal = std::move(listener);
            // The returned function is the page's way to unregister; a test sees that it ran by
            // the listener being empty again.
            return std::function<void()>([this] { terminal = nullptr; });
        };
        s.showSuccess = [this](const QString &m) { successes << m; };
        s.showError = [this](const QString &m) { errors << m; };
        s.offerPermission = [this](std::function<bool()> canShow) {
            ++offers;
            lastCanShow = canShow;
            // With offerShown false, the default, the answer is false without canShow being asked.
            // The offer is still counted.
            return core::Future<bool>::ready(offerShown && canShow());
        };
        s.educationQuiet = [this] { return quiet; };
        s.editor.clock = &clock;
        s.editor.zone = QTimeZone(QByteArrayLiteral("UTC"));
        s.formatters = ScheduledTasksFormatters(QTimeZone(QByteArrayLiteral("UTC")));
        page = std::make_unique<ScheduledTasksPageController>(std::move(s));
        QObject::connect(page.get(), &ScheduledTasksPageController::editorRequested,
                         [this](ScheduledTaskEditorController *e) { editors << e; });
        QObject::connect(page.get(), &ScheduledTasksPageController::deleteConfirmRequested,
                         [this](const QString &, const QString &text) { deleteAsks << text; });
        QObject::connect(page.get(), &ScheduledTasksPageController::detailsRequested,
                         [this](const QVariant &arg) { details << arg; });
        page->setWidth(width);
    }

    void startLoaded(const char *tasks = twoTasks, const char *runs = oneRun)
    {
        // Tasks first, then runs: the page asks for them in that order, and swapped replies would
        // land in the wrong list.
        reply(tasks);
        reply(runs);
        page->start();
        ASSERT_TRUE(test::waitFor([&] { return page->state().tasksBody != u"loading"_s; }));
        ASSERT_TRUE(test::waitFor([&] { return page->state().runsBody != u"loading"_s; }));
    }

    // Fills the editor so that it saves, and saves.
    void saveEditor(ScheduledTaskEditorController *editor)
    {
        // Name and instructions are the fields a new editor lacks; its repeat and time already
        // have defaults, so this is enough for the save to go out.
        editor->setName(u"Daily brief"_s);
        editor->setInstructions(u"Sum up the news"_s);
        editor->save();
    }

    // Counts the requests of one kind, so a test can tell a reload of one list from a reload of
    // the other.
    qsizetype callsNamed(const QString &name) const
    {
        return std::count_if(fake->calls.begin(), fake->calls.end(),
                             [&](const test::ScheduledCall &c) { return c.name == name; });
    }
};

TEST_F(ScheduledTasksPageControllerTest, LoadsTasksAndRunsAndShowsTheBadge)
{
    make();
    EXPECT_EQ(page->state().tasksBody, u"loading"_s);
    startLoaded();
    EXPECT_EQ(page->state().tasksBody, u"list"_s);
    EXPECT_EQ(page->tasks()->rowCount(), 2);
    EXPECT_EQ(page->state().runsBody, u"list"_s);
    EXPECT_EQ(page->state().badgeText, u"2"_s);
    // The first task is selected on loading, without a tap.
    EXPECT_EQ(page->state().selectedTaskId, u"t1"_s);
    page->setQuery(u"weather"_s);
    // The query filters what is already loaded. No reply is queued for it, and neither list
    // contains the word, so both show "empty" rather than an error.
    EXPECT_EQ(page->state().tasksBody, u"empty"_s);
    EXPECT_EQ(page->state().runsBody, u"empty"_s);
}

TEST_F(ScheduledTasksPageControllerTest, AThrownLoadShowsTheFailedRepliesErrors)
{
    make();
    // One thrown reply for each of the two loads, as they fail independently and each has its own
    // error text.
    fake->replies.push_back(FakeScheduledTasksService::thrown(u"offline"_s));
    fake->replies.push_back(FakeScheduledTasksService::thrown(u"offline"_s));
    page->start();
    ASSERT_TRUE(test::waitFor([&] { return page->state().tasksBody == u"error"_s; }));
    ASSERT_TRUE(test::waitFor([&] { return page->state().runsBody == u"error"_s; }));
    EXPECT_EQ(page->state().tasksError, u"Tasks could not be loaded. Check your connection and try again."_s);
    EXPECT_EQ(page->state().runsError, u"Results could not be loaded."_s);
    EXPECT_EQ(page->state().badgeText, QString());
}

// The banner and the confirmation are separate: a created task is confirmed at any of the tested
// widths, but the banner shows on the narrow one only. The toast stands in when the reply brings
// no task to name.
struct CreateCase {
    const char *name;
    qreal width;
    const char *reply;
    bool banner;
    bool confirmation;
    QStringList toasts;
};

TEST_F(ScheduledTasksPageControllerTest, CreatingShowsTheBannerOrTheToastByWidthAndReply)
{
    const CreateCase cases[] = {
        {"narrow with task",
         600,
         R"({"statusCode":201,"data":{"id":"t9","name":"Daily brief"}})",
         true,
         true,
         {}},
        {"wide with task",
         1200,
         R"({"statusCode":201,"data":{"id":"t9","name":"Daily brief"}})",
         false,
         true,
         {}},
        {"no task",
         600,
         R"({"statusCode":201})",
         false,
         false,
         {u"Task created. Osvara will run it automatically."_s}},
    };
    for (const CreateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced before make(), which hands the current service to the new page. A fresh one
        // also starts the request counts at zero for each case.
        fake = std::make_shared<FakeScheduledTasksService>();
        editors.clear();
        successes.clear();
        offers = 0;
        make(c.width);
        startLoaded();
        page->openEditor(QString());
        ASSERT_EQ(editors.size(), 1);
        reply(c.reply);
        // The answer to the reload that follows the create. Its single task differs from the two
        // loaded at first, which lets the wait below tell the new list from the old.
        reply(R"({"statusCode":200,"data":[{"id":"t9","name":"Daily brief"}]})");
        saveEditor(editors.front());
        // The first request came from startLoaded(), so the second is the reload after the create.
        ASSERT_TRUE(test::waitFor([&] { return callsNamed(u"getScheduledTasks"_s) == 2; }));
        ASSERT_TRUE(test::waitFor(
            [&] { return page->state().tasksBody == u"list"_s && page->tasks()->rowCount() == 1; }));
        // Lets work already queued run first, so that the checks for no banner and no toast are
        // not made too early.
        QCoreApplication::processEvents();
        EXPECT_EQ(page->state().showBanner, c.banner);
        EXPECT_EQ(!page->state().confirmationTaskId.isEmpty(), c.confirmation);
        EXPECT_EQ(successes, c.toasts);
        // The permission offer goes with the confirmation, not the banner: the wide page makes it
        // too, while a reply without a task makes none.
        EXPECT_EQ(offers, c.confirmation ? 1 : 0);
        if (c.banner) {
            EXPECT_EQ(page->state().bannerText,
                      u"“Daily brief” created. Osvara will run it automatically."_s);
        }
        // Looks into the recorded requests to see that what was typed in the editor is what was
        // sent.
        const auto create = std::find_if(fake->calls.begin(), fake->calls.end(), [](const auto &call) {
            return call.name == u"createScheduledTask"_s;
        });
        ASSERT_NE(create, fake->calls.end());
        EXPECT_EQ(create->body.value(u"name"_s).toString(), u"Daily brief"_s);
    }
}

TEST_F(ScheduledTasksPageControllerTest, TheOfferWaitsForQuietAndTheRunsTabDropsTheBanner)
{
    make();
    startLoaded();
    page->openEditor(QString());
    reply(R"({"statusCode":201,"data":{"id":"t9","name":"Daily brief"}})");
    reply(twoTasks);
    saveEditor(editors.front());
    // The offer comes along with the banner, so once this is visible the kept check can be asked.
    ASSERT_TRUE(test::waitFor([&] { return page->state().showBanner; }));
    ASSERT_TRUE(lastCanShow);
    EXPECT_TRUE(lastCanShow());
    quiet = false; // a lesson or a tip shows
    EXPECT_FALSE(lastCanShow());
    quiet = true;
    page->setTab(1);
    EXPECT_FALSE(page->state().showBanner);
    // Everything is quiet again, so it is leaving the tab that now withdraws the offer.
    EXPECT_FALSE(lastCanShow());
    page->setTab(0);
    // Going back does not restore the banner; leaving the tab dropped it rather than hid it.
    EXPECT_FALSE(page->state().showBanner);
}

TEST_F(ScheduledTasksPageControllerTest, DeleteAsksFirstAndKeepTaskSendsNothing)
{
    make();
    startLoaded();
    // The action alone sends no request; it raises the question, and confirmDelete carries the
    // answer.
    page->taskAction(u"t1"_s, ScheduledTaskCardActions::remove);
    ASSERT_EQ(deleteAsks.size(), 1);
    EXPECT_EQ(deleteAsks.front(),
              u"“Daily brief” will stop running. Its completed run history stays available for audit."_s);
    // The count is also the index of the next request to come, which is used below to check that
    // the first thing sent after the "yes" is the delete.
    const auto before = fake->calls.size();
    page->confirmDelete(u"t1"_s, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->calls.size(), before);

    // Two replies: one for the delete, one for the reload that leaves the second task alone in the
    // list.
    reply(R"({"statusCode":200})");
    reply(R"({"statusCode":200,"data":[{"id":"t2","name":"Prices","state":"paused"}]})");
    page->confirmDelete(u"t1"_s, true);
    // The task is marked busy within the call itself, before any reply is handled, and freed once
    // the work is done.
    EXPECT_EQ(page->state().busyTaskId, u"t1"_s);
    ASSERT_TRUE(test::waitFor([&] { return successes.size() == 1; }));
    EXPECT_EQ(successes.front(), u"Task deleted."_s);
    EXPECT_EQ(fake->calls[before].name, u"deleteScheduledTask"_s);
    EXPECT_EQ(page->tasks()->rowCount(), 1);
    EXPECT_TRUE(page->state().busyTaskId.isEmpty());
}

TEST_F(ScheduledTasksPageControllerTest, AFailedActionShowsTheServersMessageAndKeepsTheList)
{
    make();
    startLoaded();
    // A single reply is enough, because a failed action does not reload the list.
    reply(R"({"statusCode":409,"message":"Task is running"})");
    page->taskAction(u"t2"_s, ScheduledTaskCardActions::resume);
    ASSERT_TRUE(test::waitFor([&] { return errors.size() == 1; }));
    // The message from the reply is shown word for word instead of a general text.
    EXPECT_EQ(errors.front(), u"Task is running"_s);
    EXPECT_EQ(callsNamed(u"getScheduledTasks"_s), 1);
    EXPECT_EQ(page->tasks()->rowCount(), 2);
}

TEST_F(ScheduledTasksPageControllerTest, ATerminalRunReloadsOnlyTheFeed)
{
    make();
    startLoaded();
    ASSERT_TRUE(terminal);
    // Two runs instead of one make the reload visible, and 120 unread goes past what the badge
    // spells out, so it reads "99+".
    reply(R"({"statusCode":200,"data":[{"runId":"r2","state":"failed"},{"runId":"r1","state":"succeeded"}],
              "unreadCount":120})");
    terminal();
    ASSERT_TRUE(test::waitFor([&] { return page->runs()->rowCount() == 2; }));
    EXPECT_EQ(page->state().badgeText, u"99+"_s);
    // Still the one request from the start: a finished run changes the feed, not the tasks.
    EXPECT_EQ(callsNamed(u"getScheduledTasks"_s), 1);
    EXPECT_EQ(callsNamed(u"getTaskRunFeed"_s), 2);
    page->dispose();
    // dispose() has called the function that addTerminalListener returned, so later runs no longer
    // reach the page.
    EXPECT_FALSE(terminal);
}

TEST_F(ScheduledTasksPageControllerTest, AnEditorResultAfterAnotherActionSendsNothing)
{
    make();
    startLoaded();
    page->openEditor(u"t1"_s);
    ASSERT_EQ(editors.size(), 1);
    // For the resume and the reload after it. None is queued for the editor's save, which must not
    // reach the service.
    reply(R"({"statusCode":200})");
    reply(twoTasks);
    page->taskAction(u"t2"_s, ScheduledTaskCardActions::resume);
    ASSERT_TRUE(test::waitFor([&] { return successes.size() == 1; }));
    const auto before = fake->calls.size();
    // The editor was opened before the other action ran, so its result is out of date by now and
    // is dropped, although the editor itself saves without complaint.
    saveEditor(editors.front());
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->calls.size(), before);

    // Nor does one that comes back while a task's details cover the page.
    page->openEditor(u"t1"_s);
    // Marks the page as covered by another one. No other action comes in between this time, so
    // being covered is reason enough to drop the result.
    page->setRouteCurrent(false);
    saveEditor(editors.back());
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->calls.size(), before);
}

TEST_F(ScheduledTasksPageControllerTest, TappingOpensDetailsNarrowAndSelectsWide)
{
    make(600);
    startLoaded();
    page->tapTask(u"t2"_s);
    ASSERT_EQ(details.size(), 1);
    const auto args = ScheduledTaskDetailsRouteArgs::fromObject(details.front());
    ASSERT_TRUE(args);
    EXPECT_EQ(args->taskId, u"t2"_s);
    // The argument carries the loaded task along with its id, so the details have its name from
    // the start.
    EXPECT_EQ(details.front().toMap().value(u"task"_s).value<ScheduledTask>().name, u"Prices"_s);
    // Coming back reloads both lists.
    page->setRouteCurrent(false);
    reply(twoTasks);
    reply(oneRun);
    page->setRouteCurrent(true);
    // The feed is the second of the two requests, so once it is counted the task request has gone
    // out as well.
    ASSERT_TRUE(test::waitFor([&] { return callsNamed(u"getTaskRunFeed"_s) == 2; }));
    EXPECT_EQ(callsNamed(u"getScheduledTasks"_s), 2);

    page->setWidth(1000);
    page->tapTask(u"t2"_s);
    // Still the one from the narrow tap: on the wide page a tap changes the selection and opens
    // nothing.
    EXPECT_EQ(details.size(), 1);
    EXPECT_EQ(page->state().selectedTaskId, u"t2"_s);
    EXPECT_EQ(page->state().selectedTitle, u"Prices"_s);
    // The second task is paused in the loaded list, so it is not shown as active.
    EXPECT_FALSE(page->state().selectedActive);
}

} // namespace
} // namespace osvara::scheduled
