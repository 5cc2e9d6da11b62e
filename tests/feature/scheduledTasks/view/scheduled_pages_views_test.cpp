// The Scheduled destination's page, a task's details and the editor over fake task services:
// which texts and buttons show in each layout and state, the page in the light and the dark theme,
// and pictures of each fixture. Any QML warning fails a test.
#include "../controller/fake_scheduled_tasks_service.h"
#include "composer_mini_app/agent_fixtures.h"
#include "core/json/json_text.h"
#include "fake_scheduler.h"
#include "feature/scheduledTasks/view/scheduled_task_details_controller.h"
#include "feature/scheduledTasks/view/scheduled_tasks_page_controller.h"
#include "qml_test.h"
#include "themed_view_test.h"
#include "wait.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using test::FakeScheduledTasksService;

// Checks the real page and details controllers through QML over queued JSON answers. openPage and
// openDetails fill the queue, build the controller, load its page and return once loading is over,
// so a test starts from settled lists. The test then acts through the controller, a click or a
// key, waits until the window shows the outcome and takes a picture with save(), which also turns
// collected QML warnings into failures. Answers are used in queue order, so that order has to
// follow the requests. The mention tests extend the same fixture with agents; the theme test
// builds its page itself to wrap it in a themed root.
const QTimeZone zone(QByteArrayLiteral("UTC"));

// The parse result is unwrapped without a check, so the literal has to be a valid JSON object.
ScheduledTask pageTaskOf(const char *json)
{
    return ScheduledTask::fromJson(core::JsonText::parse(QByteArray(json)).value().toMap());
}

class ScheduledPagesViewTest : public test::QmlTest {
protected:
    std::shared_ptr<FakeScheduledTasksService> fake = std::make_shared<FakeScheduledTasksService>();
    // Controllers get the raw address of this clock through editorServices(). It is declared
    // before page and details, and members are destroyed in reverse order, so it outlives both.
    test::FakeScheduler clock{1'767'225'600'000};
    std::unique_ptr<ScheduledTasksPageController> page;
    std::unique_ptr<ScheduledTaskDetailsController> details;
    // Shared with the editor services, so a test can fill the catalog with set() and the editor
    // sees the same object.
    std::shared_ptr<chat::test::FakeAgentCatalog> agents = std::make_shared<chat::test::FakeAgentCatalog>();

    // Appends one answer to the back of the fake's queue. Call it before the step that sends the
    // request.
    void reply(const char *json) { fake->replies.push_back(FakeScheduledTasksService::envelope(json)); }

    // isVisible() is the effective visibility, so an item inside a hidden parent is left out too.
    // An empty list therefore means either that the item does not exist or that it is not showing,
    // which is what the tests for absence rely on.
    QList<QQuickItem *> shown(const QString &objectName)
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : all(objectName))
            if (item->isVisible())
                out << item;
        return out;
    }
    // Whether a visible item shows exactly that text.
    bool showsText(const QString &text) { return showsTextIn(window().contentItem(), text); }
    // Depth-first search that skips the whole subtree of a hidden item. The comparison takes the
    // complete string: "Delete" does not match "Delete task?". An item without a text property
    // reads as an empty string, so searching for an empty text would match such an item at once.
    static bool showsTextIn(QQuickItem *item, const QString &text)
    {
        if (!item->isVisible())
            return false;
        if (item->property("text").toString() == text)
            return true;
        for (QQuickItem *child : item->childItems())
            if (showsTextIn(child, text))
                return true;
        return false;
    }
    // Sends a real mouse click to the item's centre in window coordinates, so whatever lies on top
    // there receives it. The assertion leaves only this helper, and the calling test goes on.
    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // The folder is relative to the working directory, and mkpath also succeeds when it already
    // exists. Warnings gathered up to this call are checked here, so a test that skips save() does
    // not check them by itself.
    void save(const QString &name)
    {
        QDir().mkpath(u"scheduled_fixtures"_s);
        EXPECT_TRUE(screenshot(u"scheduled_fixtures/"_s + name + u".png"_s));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
    // Builds a fresh value for each controller, with the clock and the agent catalog shared
    // between them. The fixed UTC zone keeps the editor's times independent of the machine.
    ScheduledTaskEditorController::Services editorServices()
    {
        ScheduledTaskEditorController::Services e;
        e.clock = &clock;
        e.zone = zone;
        e.agents = agents;
        return e;
    }

    // Returns nothing because ASSERT macros need a void function; the outcome is left in the page
    // member. The width in size decides which layout a test gets: 700 is used for the narrow list
    // and 1300 for the wide panes.
    void openPage(QSize size, const char *tasks, const char *runs)
    {
        // Both answers are queued before the controller exists, since loading starts without a
        // further call from here. Tasks come first, then runs.
        reply(tasks);
        reply(runs);
        ScheduledTasksPageController::Services s;
        s.tasks = std::make_shared<ScheduledTasksController>(fake);
        s.editor = editorServices();
        s.formatters = ScheduledTasksFormatters(zone);
        page = std::make_unique<ScheduledTasksPageController>(std::move(s));
        QQuickItem *root = load("import Osvara.ScheduledTasks\nScheduledTasksPage {}",
                                {{u"controller"_s, QVariant::fromValue(page.get())}}, size);
        ASSERT_NE(root, nullptr);
        // Tasks and runs leave their loading phase separately, so both are awaited. Leaving it
        // does not yet mean success; the tests check the content themselves.
        ASSERT_TRUE(test::waitFor([&] { return page->state().tasksBody != u"loading"_s; }));
        ASSERT_TRUE(test::waitFor([&] { return page->state().runsBody != u"loading"_s; }));
    }

    // The task travels in the route arguments, so just the runs need an answer. Queueing a task
    // here as well would hand the wrong JSON to the runs request.
    void openDetails(const ScheduledTask &task, const char *runs)
    {
        reply(runs);
        ScheduledTaskDetailsController::Services s;
        s.tasks = std::make_shared<ScheduledTasksController>(fake);
        s.editor = editorServices();
        s.formatters = ScheduledTasksFormatters(zone);
        details = std::make_unique<ScheduledTaskDetailsController>(
            ScheduledTaskDetailsRouteArgs{task.id, task, {}}, std::move(s));
        QQuickItem *root = load("import Osvara.ScheduledTasks\nScheduledTaskDetailsPage {}",
                                {{u"controller"_s, QVariant::fromValue(details.get())}}, {900, 900});
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(test::waitFor([&] { return details->state().runsPhase != u"loading"_s; }));
    }
};

// The first task has no state and counts as active; the second is paused and repeats every 7200000
// ms, which is two hours. The nextCursor tells the page that more tasks exist, and that makes the
// load-more button appear.
constexpr const char *tasks = R"({"statusCode":200,"data":[
    {"id":"t1","name":"Daily brief","instructions":"Sum up the news","scheduleDescription":"Daily at 8:00 AM",
     "schedule":{"kind":"cron","expression":"0 8 * * *"}},
    {"id":"t2","name":"Prices","instructions":"Compare the shops","state":"paused",
     "schedule":{"kind":"every","everyMs":7200000}}],"nextCursor":"2"})";
// One finished run that is still unread, matched by an unreadCount of 1.
constexpr const char *runs = R"({"statusCode":200,"data":[
    {"runId":"r1","taskName":"Daily brief","state":"succeeded","scheduledFor":"2026-01-01T08:00:00Z",
     "result":{"summary":"Five stories"},"unread":true}],"unreadCount":1})";

TEST_F(ScheduledPagesViewTest, TheNarrowListWithItsSearchAndMore)
{
    openPage({700, 800}, tasks, runs);
    ASSERT_EQ(shown(u"scheduledSearchField"_s).size(), 1);
    EXPECT_EQ(shown(u"scheduledSearchField"_s).first()->property("placeholderText").toString(),
              u"Search scheduled work"_s);
    // The cards are created by the view after the data has arrived, so their number is awaited and
    // not read at once.
    ASSERT_TRUE(test::waitFor([&] { return shown(u"scheduledTaskCard"_s).size() == 2; }));
    EXPECT_EQ(shown(u"loadMoreTasks"_s).size(), 1);
    // The banner belongs to a create made in this session; a plain load must not show it.
    EXPECT_TRUE(shown(u"createdTaskBanner"_s).isEmpty());
    save(u"page_narrow"_s);
}

TEST_F(ScheduledPagesViewTest, TheNarrowBannerAfterACreate)
{
    openPage({700, 800}, tasks, runs);
    QList<ScheduledTaskEditorController *> editors;
    // Connected before openEditor(), because the signal is emitted during that call. The size
    // check right after it works without waiting for the same reason.
    QObject::connect(page.get(), &ScheduledTasksPageController::editorRequested,
                     [&](ScheduledTaskEditorController *e) { editors << e; });
    page->openEditor(QString());
    ASSERT_EQ(editors.size(), 1);
    ASSERT_TRUE(test::waitFor([&] { return !shown(u"taskEditorSheet"_s).isEmpty(); }));
    EXPECT_TRUE(showsText(u"New scheduled task"_s));
    save(u"editor_new_daily"_s);
    // Index 1 is left out because the picture above already shows the editor as it opens, and the
    // test returns to 1 before saving.
    for (int repeat : {0, 2, 3, 4}) {
        editors.front()->pickRepeat(repeat);
        // Lets the bindings and the layout follow the new choice before the picture is taken.
        QCoreApplication::processEvents();
        save(u"editor_new_repeat_"_s + QString::number(repeat));
    }
    editors.front()->pickRepeat(1);
    // The create takes this answer first; the task list behind it is ready for the request that
    // follows. Swapping the two would give the create a list instead of the new task.
    reply(R"({"statusCode":201,"data":{"id":"t9","name":"Daily brief"}})");
    reply(tasks);
    // Name and instructions are both filled in before save(), so the editor has a complete task to
    // send.
    editors.front()->setName(u"Daily brief"_s);
    editors.front()->setInstructions(u"Sum up"_s);
    editors.front()->save();
    // The banner appearing and the sheet going away are separate events, so each has its own wait.
    ASSERT_TRUE(test::waitFor([&] { return !shown(u"createdTaskBanner"_s).isEmpty(); }));
    ASSERT_TRUE(test::waitFor([&] { return shown(u"taskEditorSheet"_s).isEmpty(); }));
    EXPECT_EQ(shown(u"createdTaskBannerText"_s).first()->property("text").toString(),
              u"“Daily brief” created. Osvara will run it automatically."_s);
    save(u"page_narrow_banner"_s);
}

TEST_F(ScheduledPagesViewTest, TheWidePanesShowTheSelectedPlan)
{
    openPage({1300, 800}, tasks, runs);
    // The test selects nothing itself: the wide layout picks the first task of the list, t1, on
    // its own.
    ASSERT_TRUE(test::waitFor([&] { return shown(u"selectedTaskTitle"_s).size() == 1; }));
    EXPECT_EQ(shown(u"selectedTaskTitle"_s).first()->property("text").toString(), u"Daily brief"_s);
    EXPECT_TRUE(showsText(u"SCHEDULED TASK"_s));
    EXPECT_EQ(shown(u"fullDetailsButton"_s).size(), 1);
    EXPECT_EQ(shown(u"editPlanButton"_s).size(), 1);
    // t1 carries no state in its JSON, so this also covers the label of a task without one.
    EXPECT_EQ(shown(u"selectedTaskStatus"_s).first()->property("text").toString(), u"Active"_s);
    save(u"page_wide"_s);
}

TEST_F(ScheduledPagesViewTest, DeleteAsksInTheWindow)
{
    openPage({700, 800}, tasks, runs);
    // Action 4 asks for the deletion of t1. It opens a question first, as the keep button shows.
    page->taskAction(u"t1"_s, 4);
    ASSERT_TRUE(test::waitFor([&] { return !shown(u"keepTaskButton"_s).isEmpty(); }));
    EXPECT_TRUE(showsText(u"Delete task?"_s));
    EXPECT_EQ(shown(u"keepTaskButton"_s).size(), 1);
    save(u"delete_dialog"_s);
    // Counted while the dialog is open, so the comparison below covers just what Escape causes.
    const auto before = fake->calls.size();
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return shown(u"keepTaskButton"_s).isEmpty(); }));
    // Gives a request that was queued by closing the dialog the chance to reach the fake before
    // the calls are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->calls.size(), before);
}

TEST_F(ScheduledPagesViewTest, DetailsOfATaskThatStoppedWithACheckpointRun)
{
    // Two things meet here: the task waits for the user under a checkpoint policy, and its run is
    // blocked. The link's wording and the blocked title follow the task, while the approve button
    // needs the run to have arrived.
    openDetails(
        pageTaskOf(R"({"id":"t","name":"Invoices","state":"waiting_for_user","executionPolicy":"checkpoint",
                           "lastError":"Which invoices should go out?","requiredServices":["billing"]})"),
        R"({"statusCode":200,"data":[{"runId":"r1","state":"blocked","scheduledFor":"2026-01-01T08:00:00Z",
                                              "result":{"summary":"Three invoices wait"}}]})");
    EXPECT_EQ(shown(u"conversationLink"_s).first()->property("text").toString(), u"Continue in chat"_s);
    EXPECT_EQ(shown(u"blockedTitle"_s).first()->property("text").toString(), u"Waiting for you"_s);
    ASSERT_TRUE(test::waitFor([&] { return shown(u"approveButton"_s).size() == 1; }));
    save(u"details_waiting_checkpoint"_s);
}

TEST_F(ScheduledPagesViewTest, DetailsWhyItStoppedAndNoRuns)
{
    // needs_attention changes both wordings against the waiting task: the title gives the reason
    // for the stop, and the link just opens the conversation. The empty list is a successful
    // answer, so the page shows its no-runs state.
    openDetails(
        pageTaskOf(R"({"id":"t","name":"Inbox","state":"needs_attention","lastError":"Mail expired"})"),
        R"({"statusCode":200,"data":[]})");
    EXPECT_EQ(shown(u"blockedTitle"_s).first()->property("text").toString(), u"Why Osvara stopped"_s);
    EXPECT_EQ(shown(u"conversationLink"_s).first()->property("text").toString(), u"Open Conversation"_s);
    EXPECT_EQ(shown(u"noRuns"_s).size(), 1);
    EXPECT_EQ(shown(u"runNowButton"_s).size(), 1);
    EXPECT_TRUE(showsText(u"No runs yet"_s));
    save(u"details_needs_attention_no_runs"_s);
}

TEST_F(ScheduledPagesViewTest, EditingAKeptScheduleShowsItsSentence)
{
    // The expression runs at minutes 0, 15, 30 and 45, which does not fit a repeat with one time
    // of day. The editor therefore keeps the schedule, shows it as a sentence and hides the time
    // row.
    openDetails(
        pageTaskOf(
            R"({"id":"t","name":"Check","instructions":"Look","schedule":{"kind":"cron","expression":"*/15 * * * *"}})"),
        R"({"statusCode":200,"data":[]})");
    // Action 3 opens the editor for the task on this page.
    details->action(3);
    ASSERT_TRUE(test::waitFor([&] { return !shown(u"taskEditorSheet"_s).isEmpty(); }));
    EXPECT_TRUE(showsText(u"Edit task"_s));
    EXPECT_TRUE(showsText(u"Every 15 minutes"_s));
    EXPECT_TRUE(shown(u"timeRow"_s).isEmpty());
    save(u"editor_kept_schedule"_s);
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return shown(u"taskEditorSheet"_s).isEmpty(); }));
}

// The "@" panel over the real prompt field: typed keys reach the editor, the panel stands 8 above
// the field, three rows high with a scrollbar for four agents, "No Agents found" for none, and a
// row's "Add" puts the agent's chip into the prompt.
class ScheduledMentionViewTest : public ScheduledPagesViewTest {
protected:
    // Set by the editorRequested handler in openEditor(); null until then.
    ScheduledTaskEditorController *editor = nullptr;
    QQuickItem *prompt = nullptr;

    // Brings a test to the point where keys land in the prompt of a new task. The agents are set
    // before the page opens, so the catalog is filled when the editor starts.
    void openEditor()
    {
        using chat::test::agent;
        // Two agents are ordinary, one is disabled and one is not entitled. The panel is expected
        // to list all four.
        agents->set({agent(u"research"_s, u"Research Assistant"_s), agent(u"calendar"_s, u"Calendar"_s),
                     agent(u"budget"_s, u"Budget"_s, u"disabled"_s),
                     agent(u"notes"_s, u"Notes"_s, u"notEntitled"_s)});
        openPage({700, 800}, tasks, runs);
        QObject::connect(page.get(), &ScheduledTasksPageController::editorRequested,
                         [this](ScheduledTaskEditorController *e) { editor = e; });
        page->openEditor(QString());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(test::waitFor([&] { return !shown(u"editorPrompt"_s).isEmpty(); }));
        prompt = shown(u"editorPrompt"_s).first();
        // Key events go to the window's active focus item, so typing has to wait until the prompt
        // really holds the focus.
        QMetaObject::invokeMethod(prompt, "forceActiveFocus");
        ASSERT_TRUE(test::waitFor([&] { return prompt->hasActiveFocus(); }));
    }
    // Sends one key click per char, so it is meant for ASCII text. Going through key events, and
    // not setInstructions(), exercises the field's own handling of "@".
    void typeText(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&window(), *c);
    }
    // Null stands for "not showing", so the same call serves waits for a part to appear and to
    // vanish.
    QQuickItem *panelPart(const QString &name)
    {
        const auto items = shown(name);
        return items.isEmpty() ? nullptr : items.first();
    }
};

TEST_F(ScheduledMentionViewTest, FourAgentsShowThreeRowsAndAScrollbarAboveTheField)
{
    openEditor();
    typeText("Plan @");
    ASSERT_TRUE(test::waitFor([&] { return panelPart(u"mentionPanelList"_s) != nullptr; }));
    EXPECT_EQ(editor->instructions(), u"Plan @"_s);
    EXPECT_EQ(panelPart(u"mentionPanelTitle"_s)->property("text").toString(), u"Add a Agent"_s);
    QQuickItem *list = panelPart(u"mentionPanelList"_s);
    // Three rows of 55 make 165. The count of 4 on the next line shows that the fourth row exists
    // and is reached by scrolling.
    EXPECT_EQ(list->height(), 3 * 55);
    EXPECT_EQ(list->property("count").toInt(), 4);
    QQuickItem *bar = panelPart(u"mentionPanelScrollBar"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->property("policy").toInt(), 2); // always on
    // Its bottom-left corner stands 8 above the field's top-left corner, once it has risen in.
    const QPointF field = prompt->mapToScene(QPointF(0, 0));
    // The panel moves while it opens, so the position is awaited. With the field's top at 500, for
    // example, the list has to end at 492, give or take half a pixel.
    ASSERT_TRUE(test::waitFor([&] {
        const QPointF bottom = list->mapToScene(QPointF(0, list->height()));
        return qAbs(bottom.y() - (field.y() - 8)) < 0.5;
    }));
    EXPECT_NEAR(panelPart(u"mentionPanelTitle"_s)->mapToScene(QPointF(0, 0)).x(), field.x() + 14, 0.5);
    save(u"editor_mention_panel"_s);

    // Rows carry the agent's id in their object name, so the test does not depend on their order.
    QQuickItem *row = panelPart(u"mentionRow-calendar"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(panelPart(u"mentionRowAction-calendar"_s)->property("text").toString(), u"Add"_s);
    click(row);
    ASSERT_TRUE(test::waitFor([&] { return editor->promptAgents() == QStringList{u"calendar"_s}; }));
    // The typed "@" is replaced by the agent's id as a token, followed by a blank.
    EXPECT_EQ(editor->instructions(), u"Plan @calendar "_s);
    ASSERT_TRUE(test::waitFor([&] { return panelPart(u"mentionPanelList"_s) == nullptr; }));
    // The field holds the chip in the token's place, and the caret after the blank.
    EXPECT_EQ(prompt->property("length").toInt(), int(QStringLiteral("Plan ").size()) + 2);
    // The plain text has 15 characters, but the field counts 7: five for "Plan ", one for the chip
    // and one for the blank. The caret has to stand at 7.
    EXPECT_EQ(prompt->property("cursorPosition").toInt(), prompt->property("length").toInt());
    save(u"editor_mention_added"_s);
}

TEST_F(ScheduledMentionViewTest, NoMatchSaysSoAndEscapeClosesOnlyThePanel)
{
    openEditor();
    typeText("@zzz");
    ASSERT_TRUE(test::waitFor([&] { return panelPart(u"mentionPanelEmpty"_s) != nullptr; }));
    // With a search text that matches nothing, the title names the search and the empty text takes
    // the place of the list.
    EXPECT_EQ(panelPart(u"mentionPanelEmpty"_s)->property("text").toString(), u"No Agents found"_s);
    EXPECT_EQ(panelPart(u"mentionPanelTitle"_s)->property("text").toString(), u"Agents for “zzz”"_s);
    save(u"editor_mention_none"_s);
    // The panel takes this Escape, so the sheet below it does not close as it does when no panel
    // is open.
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return panelPart(u"mentionPanelEmpty"_s) == nullptr; }));
    // The editor stays open with the typed text.
    EXPECT_FALSE(shown(u"taskEditorSheet"_s).isEmpty());
    EXPECT_EQ(editor->instructions(), u"@zzz"_s);
}

using ScheduledThemes = test::ThemedViewTest<ScheduledPagesViewTest>;

TEST_P(ScheduledThemes, ThePageWearsTheThemesPalette)
{
    reply(tasks);
    reply(runs);
    // Built by hand because openPage() loads the bare page, while here the page sits inside a
    // themed root that passes the controller on as root.controller.
    ScheduledTasksPageController::Services s;
    s.tasks = std::make_shared<ScheduledTasksController>(fake);
    s.editor = editorServices();
    s.formatters = ScheduledTasksFormatters(zone);
    page = std::make_unique<ScheduledTasksPageController>(std::move(s));
    QQuickItem *root =
        load(test::themedPage("import Osvara.ScheduledTasks", "ScheduledTasksPageController",
                              "ScheduledTasksPage { anchors.fill: parent; controller: root.controller }"),
             {{u"controller"_s, QVariant::fromValue(page.get())}}, {1100, 760});
    ASSERT_TRUE(themed(root));
    // This one wait covers the loading too, since two cards exist only after the tasks have
    // arrived.
    ASSERT_TRUE(test::waitFor([&] { return shown(u"scheduledTaskCard"_s).size() == 2; }));
    expectThemedTexts({u"Scheduled tasks"_s, u"Daily brief"_s, u"Prices"_s});
    saveThemed(u"scheduled"_s);
}

// Runs the test above once per theme case; without it the test has no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Themes, ScheduledThemes, test::themeCases(), test::themeCaseName);

} // namespace
} // namespace osvara::scheduled
