// The Scheduled destination's page, details and editor controllers against the stand-in backend:
// a Weekdays task that names an agent, a run that ends, pause and resume, a checkpoint approval,
// the task's conversation, an edit that keeps a schedule the form cannot say, and a refused save;
// an agent picked with "@" from the store's catalog reaches the created task.
#include "app/store_composer_agent_catalog.h"
#include "core/http/http_client.h"
#include "core/logging/qent_logger.h"
#include "dev_server.h"
#include "feature/chat/model/network/message_network_repository.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/scheduledTasks/view/scheduled_task_card_data.h"
#include "feature/scheduledTasks/view/scheduled_task_details_controller.h"
#include "feature/scheduledTasks/view/scheduled_tasks_page_controller.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/model/network/service_network_repository.h"
#include "feature/store/model/network/service_network_service.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

// Runs the page, details and editor controllers against a local server and checks both what they
// show and what the server received. SetUp opens a session and builds one tasks controller, which
// the helpers hand to the page and details controllers so that they work on the same tasks.
// Messages and navigations land in the fixture's lists instead of a user interface, and the
// server's control endpoints give back the recorded requests and stored tasks. The work is
// asynchronous, so a test waits for a state or a message before it reads what depends on it.
class ScheduledTasksDevServerTest : public ::testing::Test {
protected:
    test::DevServer server;
    // The session is opened for this address and the control queries filter by it, so both have to
    // use the same value.
    QString email = u"scheduled-e2e@example.com"_s;
    std::shared_ptr<core::HttpClient> client;
    std::shared_ptr<ScheduledTasksController> tasks;
    // Page, details and editor callbacks all append here, so a test that counts messages counts
    // them across every controller it made.
    QStringList successes, errors;
    QList<std::pair<QString, QVariant>> navigations;
    // The listener the page registers for the end of a run. It is empty until a page registers one
    // and again once the returned unsubscriber has run; a second registration replaces the first.
    std::function<void()> terminal;

    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.post(u"/__control/tasks/reset"_s);
        const QJsonObject s = server.post(u"/__control/auth/session"_s, {{u"email"_s, email}});
        QString token = s.value(u"accessToken"_s).toString();
        // The token may stand at the top level or inside "data". A missing key reads as an empty
        // string, which is what leads to the second lookup.
        if (token.isEmpty())
            token = s.value(u"data"_s).toObject().value(u"accessToken"_s).toString();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with
        // `tasks` still null.
        ASSERT_FALSE(token.isEmpty());
        client = std::make_shared<core::HttpClient>();
        client->setBaseUrl(server.url().toString());
        // The interceptor takes the token when it is built, so the client can be set up only after
        // the session exists.
        client->addInterceptor(std::make_shared<test::FixedBearerInterceptor>(token));
        auto messages = std::make_shared<chat::MessageNetworkService>(
            core::QentLogger::load(u"MessageService"_s),
            std::make_shared<chat::MessageNetworkRepository>(client));
        tasks = std::make_shared<ScheduledTasksController>(
            std::make_shared<MessageNetworkScheduledTasks>(messages));
    }

    // The fixed zone keeps the timezone in the sent schedules the same on every machine. `agents`
    // stays unset; the "@" test fills it in itself.
    ScheduledTaskEditorController::Services editorServices()
    {
        ScheduledTaskEditorController::Services e;
        e.userTimezone = u"Europe/Berlin"_s;
        e.showError = [this](const QString &m) { errors << m; };
        return e;
    }

    // Returns a page whose task list and run feed have both loaded, so a caller can take row and
    // unread counts as a baseline right away.
    std::unique_ptr<ScheduledTasksPageController> newPage()
    {
        ScheduledTasksPageController::Services s;
        s.tasks = tasks;
        // Keeps the listener in the fixture so that a test decides when a run "ends" by calling
        // it. The returned function is the unsubscriber.
        s.addTerminalListener = [this](std::function<void()> listener) {
            terminal = std::move(listener);
            return std::function<void()>([this] { terminal = nullptr; });
        };
        s.showSuccess = [this](const QString &m) { successes << m; };
        s.showError = [this](const QString &m) { errors << m; };
        s.editor = editorServices();
        auto page = std::make_unique<ScheduledTasksPageController>(std::move(s));
        page->setWidth(600);
        page->start();
        // EXPECT and not ASSERT: the fatal form returns without a value and cannot stand in a
        // function that returns a pointer. After a timeout the failure is recorded and the page is
        // still returned.
        EXPECT_TRUE(test::waitFor([&] { return page->state().tasksBody == u"list"_s; }, 10000));
        EXPECT_TRUE(test::waitFor([&] { return page->state().runsBody == u"list"_s; }, 10000));
        return page;
    }

    // Opens the details from an id alone, with no task and no run in the route arguments, so the
    // task has to be loaded from the server.
    std::unique_ptr<ScheduledTaskDetailsController> newDetails(const QString &taskId)
    {
        ScheduledTaskDetailsController::Services s;
        s.tasks = tasks;
        s.showSuccess = [this](const QString &m) { successes << m; };
        s.showError = [this](const QString &m) { errors << m; };
        s.navigate = [this](const QString &r, const QVariant &a) { navigations.append({r, a}); };
        s.editor = editorServices();
        auto details = std::make_unique<ScheduledTaskDetailsController>(
            ScheduledTaskDetailsRouteArgs{taskId, std::nullopt, {}}, std::move(s));
        details->start();
        EXPECT_TRUE(test::waitFor([&] { return details->state().phase == u"task"_s; }, 10000));
        // Any phase other than "loading" ends this wait, so a test that needs particular runs
        // checks them itself.
        EXPECT_TRUE(test::waitFor([&] { return details->state().runsPhase != u"loading"_s; }, 10000));
        return details;
    }

    // The bodies the backend received for that method and path.
    QList<QJsonObject> bodies(const QString &method, const QString &path)
    {
        QList<QJsonObject> out;
        const QJsonObject data = server.get(u"/__control/tasks?email="_s + email);
        // Method and path are compared whole: "/tasks" does not match a request to
        // "/tasks/task-inbox". The bodies keep the order of the server's list.
        for (const QJsonValue r : data.value(u"requests"_s).toArray())
            if (r[u"method"_s].toString() == method && r[u"path"_s].toString() == path)
                out << r[u"body"_s].toObject();
        return out;
    }
    // Asks the server anew on each call, so it can be polled inside waitFor. An unknown id gives
    // an empty object.
    QJsonObject storedTask(const QString &id)
    {
        for (const QJsonValue t :
             server.get(u"/__control/tasks?email="_s + email).value(u"tasks"_s).toArray())
            if (t[u"id"_s].toString() == id)
                return t.toObject();
        return {};
    }
};

TEST_F(ScheduledTasksDevServerTest, CreatesAWeekdaysTaskThatNamesAnAgent)
{
    auto page = newPage();
    QList<ScheduledTaskEditorController *> editors;
    // The editor is handed over by this signal, so the connection has to be in place before
    // openEditor(). The size check straight after relies on the signal arriving during that call.
    QObject::connect(page.get(), &ScheduledTasksPageController::editorRequested,
                     [&](ScheduledTaskEditorController *e) { editors << e; });
    // An empty id opens the editor for a new task.
    page->openEditor(QString());
    ASSERT_EQ(editors.size(), 1);
    ScheduledTaskEditorController *editor = editors.front();
    editor->setName(u"Morning numbers"_s);
    editor->setInstructions(u"Ask @pack-a for the numbers"_s);
    // The text is set directly and no picker is used, so the agent it names is passed separately.
    editor->setPromptAgents({u"pack-a"_s});
    editor->pickRepeat(int(RepeatChoice::weekdays));
    editor->confirmTime(7, 30, false);
    editor->save();
    ASSERT_TRUE(test::waitFor([&] { return !page->state().confirmationTaskId.isEmpty(); }, 10000));
    EXPECT_TRUE(page->state().showBanner);
    const auto sent = bodies(u"POST"_s, u"/tasks"_s);
    ASSERT_EQ(sent.size(), 1);
    // Cron puts the minute first: 7:30 on weekdays becomes "30 7 * * 1-5". The zone is the one
    // from editorServices().
    EXPECT_EQ(sent[0].value(u"schedule"_s).toObject(), (QJsonObject{{u"kind"_s, u"cron"_s},
                                                                    {u"expression"_s, u"30 7 * * 1-5"_s},
                                                                    {u"timezone"_s, u"Europe/Berlin"_s}}));
    EXPECT_EQ(sent[0].value(u"requiredServices"_s).toArray(), QJsonArray{u"pack-a"_s});
    EXPECT_EQ(sent[0].value(u"instructions"_s).toString(), u"Ask @pack-a for the numbers"_s);
}

TEST_F(ScheduledTasksDevServerTest, AnAgentPickedWithAtIsTheCreatedTasksService)
{
    // Switches the mention agents on before the catalog is built and asked for rows.
    server.post(u"/__control/store"_s, {{u"mentionAgents"_s, true}});
    store::ServiceNetworkService storeService(std::make_shared<store::ServiceNetworkRepository>(client));
    store::MiniAppCatalogController::Services cs;
    // The catalog gets the plain address of a local. Locals are destroyed in reverse order, so
    // service, catalog and agent list, all declared before the page, outlive it.
    cs.service = &storeService;
    cs.userId = [] { return u"user-1"_s; };
    store::MiniAppCatalogController catalog(cs);
    auto agents = std::make_shared<app::StoreComposerAgentCatalog>(catalog, storeService);

    // Built by hand instead of by newPage(), because the editor needs the agent catalog before the
    // page takes over the services.
    ScheduledTasksPageController::Services s;
    s.tasks = tasks;
    s.showSuccess = [this](const QString &m) { successes << m; };
    s.showError = [this](const QString &m) { errors << m; };
    s.editor = editorServices();
    s.editor.agents = agents;
    ScheduledTasksPageController page(std::move(s));
    page.setWidth(600);
    page.start();
    ASSERT_TRUE(test::waitFor([&] { return page.state().tasksBody == u"list"_s; }, 10000));
    ScheduledTaskEditorController *editor = nullptr;
    QObject::connect(&page, &ScheduledTasksPageController::editorRequested,
                     [&](ScheduledTaskEditorController *e) { editor = e; });
    page.openEditor(QString());
    ASSERT_NE(editor, nullptr);
    editor->setName(u"Reading list"_s);
    // 10 is the cursor position at the end of the text: four characters for "Ask ", one for "@"
    // and five for "resea".
    editor->editPrompt(u"Ask @resea"_s, 10);
    // Reads the rows afresh on each poll. The agent counts only once its row offers Add and is no
    // longer busy.
    const auto addable = [&] {
        for (const chat::MiniAppRow &row : editor->mentionRows()->rows())
            if (row.packId == u"research-assistant"_s)
                return row.action == chat::MiniAppRowAction::Add && !row.busy;
        return false;
    };
    ASSERT_TRUE(test::waitFor([&] { return editor->state().pickerOpen && addable(); }, 10000));
    EXPECT_EQ(editor->state().pickerTitle, u"Agents for “resea”"_s);
    editor->selectAgent(u"research-assistant"_s);
    EXPECT_FALSE(editor->state().pickerOpen);
    // No space is put before "for": the expected instructions have exactly one there, so the pick
    // itself must leave a space after the mention.
    const QString prompt = editor->promptText() + u"for new papers"_s;
    editor->editPrompt(prompt, int(prompt.size()));
    editor->pickRepeat(int(RepeatChoice::weekdays));
    editor->confirmTime(7, 30, false);
    editor->save();
    ASSERT_TRUE(test::waitFor([&] { return !page.state().confirmationTaskId.isEmpty(); }, 10000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const auto sent = bodies(u"POST"_s, u"/tasks"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(u"instructions"_s).toString(), u"Ask @research-assistant for new papers"_s);
    // setPromptAgents() is not called here, so the id can only have come from picking the row.
    EXPECT_EQ(sent[0].value(u"requiredServices"_s).toArray(), QJsonArray{u"research-assistant"_s});
    EXPECT_EQ(sent[0].value(u"schedule"_s).toObject().value(u"expression"_s).toString(), u"30 7 * * 1-5"_s);
    page.dispose();
}

TEST_F(ScheduledTasksDevServerTest, ARunEndsAndTheFeedAndBadgeChange)
{
    auto page = newPage();
    // Taken before the run starts, so the check at the end does not depend on how many unread runs
    // the server begins with.
    const int unreadBefore = page->state().unreadCount;
    auto details = newDetails(u"task-digest"_s);
    details->action(ScheduledTaskCardActions::run);
    ASSERT_TRUE(test::waitFor([&] { return successes.contains(u"Task started."_s); }, 10000));
    // A task that is not found has no "active" value, and that does not equal false, so only a
    // stored task whose run has ended finishes the wait.
    ASSERT_TRUE(
        test::waitFor([&] { return storedTask(u"task-digest"_s).value(u"active"_s) == false; }, 10000));
    // Calling an empty std::function throws, so the page's registration is checked first.
    ASSERT_TRUE(terminal);
    terminal(); // the run's end, as the run notifications hear it
    ASSERT_TRUE(test::waitFor([&] { return page->state().unreadCount == unreadBefore + 1; }, 10000));
}

TEST_F(ScheduledTasksDevServerTest, PausesAndResumesByTheSwitch)
{
    auto details = newDetails(u"task-digest"_s);
    EXPECT_TRUE(details->state().switchOn);
    details->toggleActive();
    // Waits for both conditions, so that the stored state is not read while the update is still
    // under way.
    ASSERT_TRUE(test::waitFor([&] { return !details->state().busy && !details->state().switchOn; }, 10000));
    EXPECT_EQ(storedTask(u"task-digest"_s).value(u"state"_s).toString(), u"paused"_s);
    details->toggleActive();
    ASSERT_TRUE(test::waitFor([&] { return !details->state().busy && details->state().switchOn; }, 10000));
    EXPECT_EQ(storedTask(u"task-digest"_s).value(u"state"_s).toString(), u"active"_s);
    // Comparing the whole list shows that each toggle gave one message and nothing else was
    // reported.
    EXPECT_EQ(successes, (QStringList{u"Task updated."_s, u"Task updated."_s}));
}

TEST_F(ScheduledTasksDevServerTest, ApprovesABlockedCheckpointRunAndOpensTheConversation)
{
    auto details = newDetails(u"task-gate"_s);
    ASSERT_EQ(details->runs()->rowCount(), 2);
    details->approve(u"run-gate-1"_s);
    ASSERT_TRUE(test::waitFor(
        [&] { return successes.contains(u"Checkpoint approved. Osvara is continuing the task."_s); }, 10000));
    // The request path carries both ids, so this also ties the approval to the right task and run.
    EXPECT_EQ(bodies(u"POST"_s, u"/tasks/task-gate/runs/run-gate-1/approve"_s).size(), 1);

    details->discuss();
    ASSERT_TRUE(test::waitFor([&] { return navigations.size() == 1; }, 10000));
    EXPECT_EQ(navigations[0].first, u"/ChatPage"_s);
    EXPECT_FALSE(navigations[0].second.toMap().value(u"conversationId"_s).toString().isEmpty());
}

TEST_F(ScheduledTasksDevServerTest, EditingATitleKeepsAScheduleTheFormCannotSay)
{
    auto details = newDetails(u"task-inbox"_s);
    QList<ScheduledTaskEditorController *> editors;
    QObject::connect(details.get(), &ScheduledTaskDetailsController::editorRequested,
                     [&](ScheduledTaskEditorController *e) { editors << e; });
    // The editor opens filled from task-inbox, whose cron expression runs every 15 minutes. The
    // form has no row for that.
    details->action(ScheduledTaskCardActions::edit);
    ASSERT_EQ(editors.size(), 1);
    editors.front()->setName(u"Watch the bank mails"_s);
    editors.front()->save();
    ASSERT_TRUE(test::waitFor([&] { return successes.contains(u"Task updated."_s); }, 10000));
    const auto sent = bodies(u"PATCH"_s, u"/tasks/task-inbox"_s);
    ASSERT_EQ(sent.size(), 1);
    // Only the name was changed, so the expression has to come back as it was stored and not as
    // the daily time the rows fall back to.
    EXPECT_EQ(sent[0].value(u"schedule"_s).toObject().value(u"expression"_s).toString(), u"*/15 * * * *"_s);
    EXPECT_EQ(sent[0].value(u"requiredServices"_s).toArray(), QJsonArray{});
    EXPECT_EQ(storedTask(u"task-inbox"_s).value(u"name"_s).toString(), u"Watch the bank mails"_s);
}

TEST_F(ScheduledTasksDevServerTest, ARefusedSaveShowsTheServersMessageAndKeepsTheList)
{
    auto page = newPage();
    const int rows = page->tasks()->rowCount();
    QList<ScheduledTaskEditorController *> editors;
    QObject::connect(page.get(), &ScheduledTasksPageController::editorRequested,
                     [&](ScheduledTaskEditorController *e) { editors << e; });
    page->openEditor(QString());
    // Set only after the page has loaded and the editor is open, so that the refusal meets the
    // save and not the loading.
    server.post(u"/__control/tasks/refuse"_s, {{u"form"_s, u"text"_s}});
    editors.front()->setName(u"Brief"_s);
    // Both texts are needed: the form refuses a blank one itself, and the request would never
    // reach the server.
    editors.front()->setInstructions(u"Sum up"_s);
    editors.front()->save();
    ASSERT_TRUE(test::waitFor([&] { return errors.size() == 1; }, 10000));
    EXPECT_EQ(errors.front(), u"The task is busy."_s);
    // The refused task adds no row, and the list stays up instead of giving way to an error body.
    EXPECT_EQ(page->tasks()->rowCount(), rows);
    EXPECT_EQ(page->state().tasksBody, u"list"_s);
}

TEST_F(ScheduledTasksDevServerTest, ADeletedTaskIsNoLongerAvailable)
{
    auto page = newPage();
    page->taskAction(u"task-trip"_s, ScheduledTaskCardActions::remove);
    // The delete takes two steps: the action asks for it and this call, with true, confirms it.
    page->confirmDelete(u"task-trip"_s, true);
    ASSERT_TRUE(test::waitFor([&] { return successes.contains(u"Task deleted."_s); }, 10000));
    // newDetails() expects the task to load, which must not happen here, so the controller is
    // built directly with the one service this path needs.
    ScheduledTaskDetailsController::Services s;
    s.tasks = tasks;
    ScheduledTaskDetailsController gone(ScheduledTaskDetailsRouteArgs{u"task-trip"_s, std::nullopt, {}}, s);
    gone.start();
    ASSERT_TRUE(test::waitFor([&] { return gone.state().phase == u"error"_s; }, 10000));
    EXPECT_EQ(gone.state().errorText, u"This scheduled task is no longer available."_s);
}

} // namespace
} // namespace osvara::scheduled
