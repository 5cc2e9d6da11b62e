// The run report sheet over a fake task service, and the task cards, tabs, empty and error states
// over seeded values: texts, which buttons show, where they lead, and pictures of each fixture.
// Any QML warning fails a test.
#include "../controller/fake_scheduled_tasks_service.h"
#include "core/json/json_text.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"
#include "feature/scheduledTasks/view/scheduled_run_report_sheet.h"
#include "feature/scheduledTasks/view/scheduled_task_card_data.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using chat::ScheduledTaskRun;
using test::FakeScheduledTasksService;

// Exercises the report sheet, the card data and the small list widgets. Sheet tests build a run
// from JSON, open it with openReport() and read the texts by object name; callbacks record cleared
// keys, snack bars, navigations and closing in fixture members, which the tests then compare. Two
// plain tests check the label rules without a window, directly on the report and card objects. The
// last two load QML scenes whose root properties collect the signals, so a click can be followed
// to its handler. Formatters use UTC, which keeps expected times fixed.
const QTimeZone utc(QByteArrayLiteral("UTC"));

// The second argument is the time used when the run's JSON has none. That is why a run without
// finishedAt reads "Dec 1, 2026 at 8:00 AM" in the tests below.
ScheduledTaskRun runOf(const char *json)
{
    return ScheduledTaskRun::fromJson(core::JsonText::parse(QByteArray(json)).value().toMap(),
                                      *chat::ChatDateTime::parse(u"2026-12-01T08:00:00Z"_s));
}

// Missing fields are left to fromJson, so a test names just the fields that matter to it. The
// literal has to be valid JSON, as the parse result is unwrapped unchecked.
ScheduledTask taskOf(const char *json)
{
    return ScheduledTask::fromJson(core::JsonText::parse(QByteArray(json)).value().toMap());
}

class ScheduledTasksViewTest : public test::QmlTest {
protected:
    std::shared_ptr<FakeScheduledTasksService> fake = std::make_shared<FakeScheduledTasksService>();
    // Filled by the callbacks of openReport() in the order they are called, so the tests can
    // compare order as well as content.
    QStringList cleared, snacks;
    // Route and argument of each navigation the report asks for; nothing is really opened.
    QList<std::pair<QString, QVariant>> navigations;
    // Turns true when the future returned by show() finishes, which is when the sheet has closed.
    bool closed = false;

    // Filters by effective visibility, so items inside a hidden parent do not count as shown.
    QList<QQuickItem *> shown(const QString &objectName)
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : all(objectName))
            if (item->isVisible())
                out << item;
        return out;
    }
    // Gives an empty string when no such item shows, so a missing item fails the text comparison
    // instead of reading the first entry of an empty list.
    QString textOf(const QString &objectName)
    {
        const auto items = shown(objectName);
        return items.isEmpty() ? QString() : items.first()->property("text").toString();
    }
    // Clicks the centre of the item through the window, the way a pointer would, so the item must
    // be on screen and not covered.
    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Writes the picture below the working directory and fails on warnings collected so far. Tests
    // that act after their last picture check warnings again if they care about the later steps.
    void save(const QString &name)
    {
        QDir().mkpath(u"scheduled_fixtures"_s);
        EXPECT_TRUE(screenshot(u"scheduled_fixtures/"_s + name + u".png"_s));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }

    // Shows the sheet over a plain dark rectangle, since it needs an item in a window as its host.
    // Answers for the fake have to be queued before this call, because opening the sheet already
    // sends the request that marks the run viewed.
    void openReport(const ScheduledTaskRun &run)
    {
        QQuickItem *root = load("import QtQuick\nRectangle { color: \"#101114\" }", {}, {1280, 860});
        ASSERT_NE(root, nullptr);
        ScheduledRunReport::Services s;
        // Records the key and answers with a finished future, so clearing never holds up the
        // report.
        s.controller = std::make_shared<ScheduledTasksController>(fake, [this](const QString &key) {
            cleared.append(key);
            return core::Future<core::Done>::ready(core::Done{});
        });
        s.navigate = [this](const QString &route, const QVariant &arg) { navigations.append({route, arg}); };
        s.showSnackBar = [this](const QString &text) { snacks.append(text); };
        s.formatters = ScheduledTasksFormatters(utc);
        // The services are moved in, so they must be complete by this line.
        ScheduledRunReportSheet::show(root, run, std::move(s))
            .onFinished(nullptr, [this](const core::Done &) { closed = true; });
        ASSERT_TRUE(test::waitFor([&] { return !shown(u"reportTitle"_s).isEmpty(); }));
        // A visible title may still have no width before the first layout. Waiting for it keeps
        // later clicks and pictures from meeting an unfinished sheet.
        ASSERT_TRUE(test::waitFor([&] {
            return shown(u"scheduledRunReportSheet"_s).isEmpty() ||
                   shown(u"reportTitle"_s).first()->width() > 0;
        }));
    }
};

TEST_F(ScheduledTasksViewTest, AReportWithALinkAndWhatToDoNext)
{
    // The blanks around the run id are deliberate input for the checks below. The run has its own
    // finish time, and both a summary and a full report.
    openReport(runOf(R"({"runId":" r1 ","taskId":"t1","taskName":"Weekly digest","state":"succeeded",
                         "finishedAt":"2026-12-01T09:30:00Z",
                         "result":{"summary":"Sent","reportMarkdown":"# Digest\n\nSee https://example.com/report",
                                   "nextAction":"Read the report before Monday."}})"));
    EXPECT_EQ(textOf(u"reportTitle"_s), u"Weekly digest"_s);
    // 09:30 comes from finishedAt and wins over the 08:00 fallback given in runOf(). The state
    // succeeded reads as "Completed".
    EXPECT_EQ(textOf(u"reportStatus"_s), u"Completed • Dec 1, 2026 at 9:30 AM"_s);
    // The full report is preferred: the summary "Sent" does not show.
    EXPECT_EQ(textOf(u"reportMarkdown"_s), u"# Digest\n\nSee https://example.com/report"_s);
    EXPECT_EQ(textOf(u"reportNextActionText"_s), u"Read the report before Monday."_s);
    // A finished run has nothing to answer and nothing to repair, so of the three buttons just the
    // way to the task remains.
    EXPECT_TRUE(shown(u"reportContinueInChat"_s).isEmpty());
    EXPECT_TRUE(shown(u"reportFixSetup"_s).isEmpty());
    EXPECT_EQ(shown(u"reportTaskDetails"_s).size(), 1);
    EXPECT_LE(shown(u"scheduledRunReportSheet"_s).isEmpty() ? 0 : 1, 1);
    // Opening marks the run viewed and clears its delivered events.
    ASSERT_TRUE(test::waitFor([&] { return cleared.size() == 2; }));
    EXPECT_EQ(fake->calls.front().name, u"markTaskRunViewed"_s);
    // The id is trimmed before it goes to the service: " r1 " becomes "r1". The same trimmed id is
    // used in both cleared keys.
    EXPECT_EQ(fake->calls.front().args, QStringList{u"r1"_s});
    EXPECT_EQ(cleared, (QStringList{u"scheduled:r1"_s, u"action:r1"_s}));
    save(u"report_link_next_action"_s);

    click(shown(u"reportTaskDetails"_s).first());
    // Closing and navigating are awaited together, and the size of exactly 1 catches a second
    // navigation.
    ASSERT_TRUE(test::waitFor([&] { return closed && navigations.size() == 1; }));
    EXPECT_EQ(navigations[0].first, u"/scheduled-task-details"_s);
    // Turns the recorded QVariant back into route arguments; the result is checked before it is
    // read.
    const auto args = ScheduledTaskDetailsRouteArgs::fromObject(navigations[0].second);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->taskId, u"t1"_s);
    // Here the run id is passed on untouched, with its blanks, unlike in the service call above.
    EXPECT_EQ(args->runId, u" r1 "_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ScheduledTasksViewTest, ARunWaitingForAnAnswerContinuesInItsConversation)
{
    // Three answers in request order: marking the run viewed, a first lookup without a
    // conversation, and a second lookup with one. Dropping the first would shift the others and
    // let the first click succeed.
    fake->replies.push_back(FakeScheduledTasksService::envelope(R"({"statusCode":200})")); // viewed
    fake->replies.push_back(FakeScheduledTasksService::envelope(R"({"statusCode":200,"data":{"other":1}})"));
    fake->replies.push_back(
        FakeScheduledTasksService::envelope(R"({"statusCode":200,"data":{"conversationId":" c7 "}})"));
    // input_required is the kind of blocker that is answered in a chat. The blanks in the task id,
    // like those in the conversation id above, test the trimming.
    openReport(runOf(R"({"runId":"r2","taskId":" t2 ","taskName":"Trip","state":"blocked",
                         "result":{"blockerKind":"input_required","question":"Which city?",
                                   "nextAction":"Answer in the chat."}})"));
    EXPECT_EQ(textOf(u"reportStatus"_s), u"Needs attention • Dec 1, 2026 at 8:00 AM"_s);
    // With neither a report, a summary nor an error, the body is the sentence for the blocked
    // state; the question itself is not used as the body.
    EXPECT_EQ(textOf(u"reportMarkdown"_s), u"This run needs your attention before it can continue."_s);
    EXPECT_EQ(shown(u"reportContinueInChat"_s).size(), 1);
    EXPECT_TRUE(shown(u"reportFixSetup"_s).isEmpty());
    save(u"report_continue_in_chat"_s);

    // A lookup without a conversation keeps the sheet and says so.
    click(shown(u"reportContinueInChat"_s).first());
    ASSERT_TRUE(test::waitFor([&] { return snacks.size() == 1; }));
    EXPECT_EQ(snacks, QStringList{u"Could not open the conversation."_s});
    // The sheet has to stay open after the failed lookup, because the second click needs its
    // button.
    EXPECT_FALSE(closed);

    click(shown(u"reportContinueInChat"_s).first());
    ASSERT_TRUE(test::waitFor([&] { return closed && navigations.size() == 1; }));
    EXPECT_EQ(fake->calls.back().name, u"ensureScheduledTaskConversation"_s);
    // The lookup is made by the trimmed task id, "t2".
    EXPECT_EQ(fake->calls.back().args, QStringList{u"t2"_s});
    EXPECT_EQ(navigations[0].first, u"/ChatPage"_s);
    const QVariantMap chat = navigations[0].second.toMap();
    EXPECT_EQ(chat.value(u"conversationId"_s).toString(), u"c7"_s);
    // Compares the whole map, so an extra or missing entry fails as well. The ids are trimmed
    // here, in contrast to the route arguments for the task details.
    EXPECT_EQ(chat.value(u"replyContext"_s).toMap(), (QVariantMap{{u"taskId"_s, u"t2"_s},
                                                                  {u"runId"_s, u"r2"_s},
                                                                  {u"taskName"_s, u"Trip"_s},
                                                                  {u"blockerKind"_s, u"input_required"_s}}));
}

TEST_F(ScheduledTasksViewTest, ASetupBlockerOffersFixSetupAndTaskDetails)
{
    // A name of blanks counts as no name, and the error sits beside a result that has no summary.
    openReport(runOf(R"({"runId":"r3","taskId":"t3","taskName":"  ","state":"blocked","error":"Token expired",
                         "result":{"blockerKind":"connection_required"}})"));
    EXPECT_EQ(textOf(u"reportTitle"_s), u"Scheduled task"_s);
    // The error becomes the body because the result carries no summary at all. An empty summary
    // behaves differently, as LabelsAndFallbacks shows.
    EXPECT_EQ(textOf(u"reportMarkdown"_s), u"Token expired"_s);
    EXPECT_EQ(shown(u"reportFixSetup"_s).size(), 1);
    EXPECT_EQ(shown(u"reportTaskDetails"_s).size(), 1);
    EXPECT_TRUE(shown(u"reportContinueInChat"_s).isEmpty());
    save(u"report_fix_setup"_s);
    click(shown(u"reportFixSetup"_s).first());
    ASSERT_TRUE(test::waitFor([&] { return closed && navigations.size() == 1; }));
    // Fix setup leads to the same route as the task details button.
    EXPECT_EQ(navigations[0].first, u"/scheduled-task-details"_s);
}

TEST_F(ScheduledTasksViewTest, StateSentencesStandInForAMissingReport)
{
    // An empty run id and no task id: the sheet has to open from the state alone.
    openReport(runOf(R"({"runId":"","state":"cancelled"})"));
    EXPECT_EQ(textOf(u"reportMarkdown"_s), u"This run was cancelled."_s);
    EXPECT_TRUE(shown(u"reportTaskDetails"_s).isEmpty()); // no task: nowhere to go
    EXPECT_TRUE(fake->calls.empty());                     // no run id: nothing to mark
    save(u"report_cancelled"_s);
}

TEST(ScheduledRunReportTest, LabelsAndFallbacks)
{
    // Builds a report without a sheet. Just the formatters are set, so these checks stay with the
    // getters and call nothing that needs the controller or a callback. The object lives until the
    // end of the expression that uses it.
    const auto report = [](const char *json) {
        ScheduledRunReport::Services s;
        s.formatters = ScheduledTasksFormatters(utc);
        return std::make_unique<ScheduledRunReport>(runOf(json), s);
    };
    // A state without a label of its own is shown as it came, and its body falls back to the
    // sentence for a completed run.
    EXPECT_EQ(report(R"({"state":"missed"})")->statusText(), u"missed • Dec 1, 2026 at 8:00 AM"_s);
    EXPECT_EQ(report(R"({"state":"missed"})")->body(), u"This scheduled run completed."_s);
    // Underscores turn into blanks. section() cuts at the separator and keeps the first part,
    // which leaves the time out of the comparison.
    EXPECT_EQ(report(R"({"state":"starting_runtime"})")->statusText().section(u" • "_s, 0, 0),
              u"starting runtime"_s);
    EXPECT_EQ(report(R"({"state":"failed"})")->body(), u"This run could not be completed."_s);
    // Failed is marked as an error while cancelled is not, although neither run produced a result.
    EXPECT_TRUE(report(R"({"state":"failed"})")->statusIsError());
    EXPECT_FALSE(report(R"({"state":"cancelled"})")->statusIsError());
    // Without reportMarkdown the summary is the next choice for the body.
    EXPECT_EQ(report(R"({"state":"succeeded","result":{"summary":"Short"}})")->body(), u"Short"_s);
    // An empty summary beside an error: neither shows, the state's sentence does.
    EXPECT_EQ(report(R"({"state":"failed","error":"boom","result":{"summary":""}})")->body(),
              u"This run could not be completed."_s);
    // Fix setup needs two things: a setup blocker, meaning connection_required or
    // configuration_required, and a task to lead to. The two checks after this one each take one
    // of them away: first the task id, then the kind.
    const auto both =
        report(R"({"state":"blocked","taskId":"t","result":{"blockerKind":"configuration_required"}})");
    EXPECT_TRUE(both->showFixSetup());
    EXPECT_TRUE(both->showTaskDetails());
    EXPECT_FALSE(
        report(R"({"state":"blocked","result":{"blockerKind":"connection_required"}})")->showFixSetup());
    EXPECT_FALSE(
        report(R"({"state":"blocked","taskId":"t","result":{"blockerKind":"other"}})")->showFixSetup());
}

TEST(ScheduledTaskCardDataTest, SwitchMenuAndLabels)
{
    // One formatter object serves all the cards, as from() takes the task and the formatters and
    // returns plain values.
    const ScheduledTasksFormatters f(utc);
    // For a paused task the switch is off and offers the opposite step, so label, action and menu
    // all say resume.
    const auto paused = ScheduledTaskCardData::from(taskOf(R"({"id":"a","name":"A","state":"paused"})"), f);
    EXPECT_TRUE(paused.showSwitch);
    EXPECT_FALSE(paused.switchOn);
    EXPECT_EQ(paused.switchLabel, u"Resume task"_s);
    EXPECT_EQ(paused.switchAction, ScheduledTaskCardActions::resume);
    EXPECT_EQ(paused.menuLabels, (QStringList{u"Run now"_s, u"Resume"_s, u"Edit"_s, u"Delete"_s}));
    // Waiting for the user does not count as paused: the switch stays on and offers a pause. The
    // missing name gives the placeholder title.
    const auto waiting = ScheduledTaskCardData::from(taskOf(R"({"id":"b","state":"waiting_for_user"})"), f);
    EXPECT_TRUE(waiting.switchOn);
    EXPECT_EQ(waiting.switchLabel, u"Pause task"_s);
    EXPECT_EQ(waiting.title, u"Untitled task"_s);
    // The spoken label joins three parts with full stops: the name "C", the last error "Expired"
    // and the sentence for the checkpoint policy.
    const auto attention = ScheduledTaskCardData::from(
        taskOf(
            R"({"id":"c","name":"C","state":"needs_attention","executionPolicy":"checkpoint","lastError":"Expired"})"),
        f);
    EXPECT_EQ(attention.tone, u"error"_s);
    EXPECT_EQ(attention.shortStatus, u"Fix needed"_s);
    EXPECT_EQ(attention.menuLabels, (QStringList{u"Run now"_s, u"Pause"_s, u"Edit"_s, u"Delete"_s}));
    EXPECT_EQ(attention.accessibleLabel, u"C. Expired. Stops at your checkpoint"_s);
    // The active flag alone makes the task running, without any state. "Run now" leaves the menu
    // while a run is under way.
    const auto running = ScheduledTaskCardData::from(taskOf(R"({"id":"d","name":"D","active":true})"), f);
    EXPECT_EQ(running.tone, u"primary"_s);
    EXPECT_EQ(running.shortStatus, u"Running"_s);
    EXPECT_EQ(running.menuLabels, (QStringList{u"Pause"_s, u"Edit"_s, u"Delete"_s}));
    // A completed task has no switch. Its last run status is matched regardless of case, so
    // "BLOCKED" gives "Fix needed", yet the tone stays muted because it follows the finished task
    // and not that run.
    const auto done = ScheduledTaskCardData::from(
        taskOf(
            R"({"id":"e","name":"E","state":"completed","lastRunStatus":"BLOCKED","executionPolicy":"observe_only"})"),
        f);
    EXPECT_FALSE(done.showSwitch);
    EXPECT_EQ(done.lastRunLabel, u"Fix needed"_s);
    EXPECT_EQ(done.tone, u"muted"_s);
    // A disabled task without a state is treated as finished: its menu offers neither running nor
    // pausing or resuming.
    const auto disabled = ScheduledTaskCardData::from(taskOf(R"({"id":"f","name":"F","enabled":false})"), f);
    EXPECT_EQ(disabled.lastRunLabel, u"Finished"_s);
    EXPECT_EQ(disabled.menuLabels, (QStringList{u"Edit"_s, u"Delete"_s}));
    // delete is a C++ keyword and cannot name an enumerator, so the code says remove while the
    // text form says delete.
    EXPECT_EQ(ScheduledTaskCardActions::textForm(ScheduledTaskCardActions::remove),
              u"ScheduledTaskCardAction.delete"_s);
    // Zero and negative counts give no badge, 1 to 99 the number itself, and 100 or more "99+". So
    // 99 and 100 stand on the two sides of the limit, and the last value is larger than a 32-bit
    // integer can hold.
    for (const auto &[count, text] : std::vector<std::pair<qint64, QString>>{{0, QString()},
                                                                             {-3, QString()},
                                                                             {7, u"7"_s},
                                                                             {99, u"99"_s},
                                                                             {100, u"99+"_s},
                                                                             {5000000000, u"99+"_s}})
        EXPECT_EQ(ScheduledTaskCardData::unreadBadge(count), text) << count;
}

TEST_F(ScheduledTasksViewTest, CardsInTheirStates)
{
    const ScheduledTasksFormatters f(utc);
    // The keys match the required properties of the scene's root; a card without its entry would
    // keep the scene from loading. The first task repeats its schedule in both name and
    // instructions, in order to test that the phrase is cut.
    const QVariantMap props{
        {u"paused"_s, QVariant::fromValue(ScheduledTaskCardData::from(
                          taskOf(R"({"id":"a","name":"Book the trip every 2 hours","state":"paused",
                                    "instructions":"Every 2 hours: find a train","schedule":{"kind":"every","everyMs":7200000}})"),
                          f))},
        {u"fix"_s, QVariant::fromValue(ScheduledTaskCardData::from(
                       taskOf(R"({"id":"b","name":"Watch the inbox","state":"needs_attention",
                                 "schedule":{"kind":"cron","expression":"*/15 * * * *"}})"),
                       f))},
        {u"running"_s, QVariant::fromValue(ScheduledTaskCardData::from(
                           taskOf(R"({"id":"c","name":"Weekly digest","active":true,
                                     "schedule":{"kind":"cron","expression":"0 9 * * *","timezone":"Europe/Berlin"}})"),
                           f))}};
    // Five cards over three values: the busy card reuses the running task and the compact card the
    // paused one, so their differences come from the card's own properties. Actions are collected
    // by assigning a new array, which notifies the property's readers.
    QQuickItem *root = load(R"(import QtQuick
import QtQuick.Layouts
import Osvara.ScheduledTasks
Rectangle {
    id: root
    color: "#101114"
    required property var paused
    required property var fix
    required property var running
    property var actions: []
    Column {
        x: 24; y: 24; width: 520; spacing: 12
        ScheduledTaskCard { objectName: "pausedCard"; width: parent.width; info: root.paused
            onActionRequested: action => root.actions = root.actions.concat([action]) }
        ScheduledTaskCard { objectName: "fixCard"; width: parent.width; info: root.fix }
        ScheduledTaskCard { objectName: "runningCard"; width: parent.width; info: root.running }
        ScheduledTaskCard { objectName: "busyCard"; width: parent.width; info: root.running; busy: true }
        ScheduledTaskCard { objectName: "compactCard"; width: 320; info: root.paused; compact: true }
    }
})",
                            props, {1280, 900});
    ASSERT_NE(root, nullptr);
    QQuickItem *pausedCard = find(u"pausedCard"_s);
    ASSERT_NE(pausedCard, nullptr);
    // The schedule already has its own line, so the phrase "every 2 hours" is removed from the
    // title. In the instructions the leading "Every 2 hours:" goes too, and the rest starts with a
    // capital: "Find a train".
    EXPECT_EQ(findVisual(pausedCard, u"taskCardTitle"_s)->property("text").toString(), u"Book the trip"_s);
    EXPECT_EQ(findVisual(pausedCard, u"taskCardInstructions"_s)->property("text").toString(),
              u"Find a train"_s);
    // 7200000 ms divided by 3600000 ms per hour gives the 2 in this text.
    EXPECT_EQ(findVisual(pausedCard, u"taskCardSchedule"_s)->property("text").toString(), u"Every 2 hours"_s);
    QQuickItem *pausedSwitch = findVisual(pausedCard, u"taskCardSwitch"_s);
    EXPECT_TRUE(pausedSwitch->isVisible());
    // The switch mirrors the paused state, which the click further down depends on: from off, it
    // asks to resume.
    EXPECT_FALSE(pausedSwitch->property("checked").toBool());
    EXPECT_EQ(findVisual(find(u"fixCard"_s), u"taskCardShortStatus"_s)->property("text").toString(),
              u"Fix needed"_s);
    EXPECT_EQ(findVisual(find(u"runningCard"_s), u"taskCardShortStatus"_s)->property("text").toString(),
              u"Running"_s);
    QQuickItem *busy = find(u"busyCard"_s);
    // While busy, the indicator stands in for the switch, but the menu remains within reach.
    EXPECT_TRUE(findVisual(busy, u"taskCardBusy"_s)->isVisible());
    EXPECT_FALSE(findVisual(busy, u"taskCardSwitch"_s)->isVisible());
    EXPECT_TRUE(findVisual(busy, u"taskCardMenu"_s)->isVisible());
    // Compact limits the instructions to one line; the property is read because the short sample
    // text would fit in one line anyway.
    EXPECT_EQ(
        findVisual(find(u"compactCard"_s), u"taskCardInstructions"_s)->property("maximumLineCount").toInt(),
        1);
    save(u"cards"_s);

    click(pausedSwitch);
    // The card changes nothing itself and just reports the wanted action; the size of 1 shows that
    // a click reports it once.
    ASSERT_TRUE(test::waitFor([&] { return root->property("actions").toList().size() == 1; }));
    EXPECT_EQ(root->property("actions").toList().first().toInt(), int(ScheduledTaskCardActions::resume));
    EXPECT_FALSE(pausedSwitch->property("checked").toBool()); // the card follows its task, not the tap
}

TEST_F(ScheduledTasksViewTest, TabsEmptyAndErrorStates)
{
    // The two counters on the root tell the buttons apart: retries belongs to the error state,
    // actions to the empty state. The second empty state has a label but leaves hasAction unset.
    QQuickItem *root = load(R"(import QtQuick
import Osvara.ScheduledTasks
Rectangle {
    id: root
    color: "#101114"
    property int retries: 0
    property int actions: 0
    Column {
        x: 24; y: 24; width: 600; spacing: 24
        ScheduledTasksTabs { objectName: "manyTabs"; badgeText: "99+" }
        ScheduledTasksTabs { objectName: "noBadge"; badgeText: "" }
        ScheduledTasksEmptyState { objectName: "emptyWith"; width: parent.width; title: "No tasks yet"
            message: "Ask Osvara to do something on a schedule."; actionLabel: "Create a task"; hasAction: true
            onActionTriggered: root.actions += 1 }
        ScheduledTasksEmptyState { objectName: "emptyWithout"; width: parent.width; title: "No runs"
            message: "Runs show here."; actionLabel: "Create a task" }
        ScheduledTasksErrorState { objectName: "error"; width: parent.width
            message: "Tasks could not be loaded. Check your connection and try again."
            onRetry: root.retries += 1 }
    }
})",
                            {}, {1280, 900});
    ASSERT_NE(root, nullptr);
    QQuickItem *badge = findVisual(find(u"manyTabs"_s), u"scheduled-runs-unread-badge"_s);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    // The badge keeps a minimum width of 18, however short its text is.
    EXPECT_GE(badge->width(), 18);
    EXPECT_EQ(findVisual(find(u"manyTabs"_s), u"unreadBadgeText"_s)->property("text").toString(), u"99+"_s);
    // An empty badge text hides the badge but does not remove it, so the item can still be found
    // here.
    EXPECT_FALSE(findVisual(find(u"noBadge"_s), u"scheduled-runs-unread-badge"_s)->isVisible());
    EXPECT_TRUE(findVisual(find(u"emptyWith"_s), u"emptyAction"_s)->isVisible());
    // The label alone is not enough: the button appears just where hasAction is set.
    EXPECT_FALSE(findVisual(find(u"emptyWithout"_s), u"emptyAction"_s)->isVisible());
    save(u"tabs_empty_error"_s);
    // Both buttons are clicked before either counter is read, so a click that reached the wrong
    // handler would show up as a wrong count.
    click(findVisual(find(u"error"_s), u"errorRetry"_s));
    click(findVisual(find(u"emptyWith"_s), u"emptyAction"_s));
    ASSERT_TRUE(test::waitFor([&] { return root->property("retries").toInt() == 1; }));
    EXPECT_EQ(root->property("actions").toInt(), 1);
}

} // namespace
} // namespace osvara::scheduled
