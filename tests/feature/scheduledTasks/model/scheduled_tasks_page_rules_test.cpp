// The scheduled pages' rules: what a search finds among tasks and runs, where the feed's day
// headers fall, the details menu per state and which runs can be approved.
#include "core/json/json_text.h"
#include "feature/scheduledTasks/model/scheduled_tasks_page_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using chat::ScheduledTaskRun;

core::JsonObject rulesObj(const char *json)
{
    return core::JsonText::parse(QByteArray(json)).value().toMap();
}

// Tasks are built through fromJson, so a case states just the fields it cares about and the rest
// keep the defaults of that parser.
ScheduledTask taskOf(const char *json)
{
    return ScheduledTask::fromJson(rulesObj(json));
}

ScheduledTaskRun runOf(const char *json)
{
    return ScheduledTaskRun::fromJson(rulesObj(json));
}

// The order is kept, so comparing ids checks the order of the tasks as well as which ones were
// found.
QStringList ids(const QList<ScheduledTask> &tasks)
{
    QStringList out;
    for (const auto &t : tasks)
        out << t.id;
    return out;
}

// Completed and disabled tasks are left out before the query matters: "c" and "d" are missing for
// an empty search and for "digest" alike, though both names contain the word. Paused tasks stay
// in.
TEST(ScheduledTasksPageRulesTest, SearchFindsNamesAndInstructionsButNotTheCadence)
{
    const QList<ScheduledTask> tasks{
        taskOf(R"({"id":"a","name":"Check prices every 2 hours","instructions":"Look at the shop",
                   "schedule":{"kind":"every","everyMs":7200000}})"),
        taskOf(R"({"id":"b","name":"Digest","instructions":"Sum up the HOURS worked"})"),
        taskOf(R"({"id":"c","name":"Old digest","state":"completed"})"),
        taskOf(R"({"id":"d","name":"Off digest","state":"disabled"})"),
        taskOf(R"({"id":"e","name":"Paused digest","state":"paused"})"),
    };
    EXPECT_EQ(ids(page_rules::visibleTasks(tasks, u""_s)), (QStringList{u"a"_s, u"b"_s, u"e"_s}));
    // The query is trimmed and its case ignored, so this matches "Digest" and "Paused digest".
    EXPECT_EQ(ids(page_rules::visibleTasks(tasks, u"  DIGEST "_s)), (QStringList{u"b"_s, u"e"_s}));
    EXPECT_EQ(ids(page_rules::visibleTasks(tasks, u"prices"_s)), QStringList{u"a"_s});
    // "every 2 hours" is the schedule's own phrase: not searched.
    EXPECT_EQ(ids(page_rules::visibleTasks(tasks, u"2 hours"_s)), QStringList{});
    // Task "a" has "hours" in its name too, but inside the phrase its schedule produces, so that
    // part does not count. Task "b" is found through its instructions.
    EXPECT_EQ(ids(page_rules::visibleTasks(tasks, u"hours"_s)), QStringList{u"b"_s});
    EXPECT_EQ(ids(page_rules::visibleTasks(tasks, u"shop"_s)), QStringList{u"a"_s});
}

TEST(ScheduledTasksPageRulesTest, RunSearchAndDayHeaders)
{
    // Run 3 has no task name, so it can be found through its summary alone. Run 4 returns to the
    // day of the first two, to show how the headers treat a list that is out of order.
    const QList<ScheduledTaskRun> runs{
        runOf(R"({"runId":"1","taskName":"Digest","state":"succeeded","scheduledFor":"2026-03-05T08:00:00Z",
                  "result":{"summary":"Five stories"}})"),
        runOf(R"({"runId":"2","taskName":"Prices","state":"failed","scheduledFor":"2026-03-05T09:00:00Z",
                  "finishedAt":"2026-03-05T21:00:00Z"})"),
        runOf(R"({"runId":"3","state":"succeeded","scheduledFor":"2026-03-04T09:00:00Z",
                  "result":{"summary":"No new stories"}})"),
        runOf(
            R"({"runId":"4","taskName":"Digest","state":"succeeded","scheduledFor":"2026-03-05T07:00:00Z"})"),
    };
    const ScheduledTasksFormatters f(QTimeZone(QByteArrayLiteral("UTC")));
    // There is one entry per run, and an empty one means no header. Each day is compared with the
    // run just before it, so Mar 5 is written again for run 4 instead of being joined to the first
    // group. Callers need to pass runs sorted by day to get one header per day.
    EXPECT_EQ(page_rules::dayHeaders(runs, f),
              (QStringList{u"Mar 5, 2026"_s, QString(), u"Mar 4, 2026"_s, u"Mar 5, 2026"_s}));
    EXPECT_EQ(page_rules::matchingRuns(runs, u""_s).size(), 4);
    // Both hits come from the result summary, while "prices" below is matched by the task name.
    const auto stories = page_rules::matchingRuns(runs, u"STORIES"_s);
    ASSERT_EQ(stories.size(), 2);
    EXPECT_EQ(stories[0].runId, u"1"_s);
    EXPECT_EQ(stories[1].runId, u"3"_s);
    EXPECT_EQ(page_rules::matchingRuns(runs, u"prices"_s).size(), 1);
    EXPECT_TRUE(page_rules::matchingRuns(runs, u"weather"_s).isEmpty());
}

// The lists are compared in order, so the sequence of the entries is part of the rule.
TEST(ScheduledTasksPageRulesTest, DetailsMenuPerState)
{
    using A = page_rules::DetailsAction;
    struct Case {
        const char *json;
        QList<A> menu;
    };
    // Running now is refused for a disabled task and for one already at work. Pause and resume
    // exclude each other, and neither is offered while the task waits for the user or is disabled.
    // A task that needs attention can still be paused.
    const Case cases[] = {
        {R"({"id":"t","state":"active"})", {A::run, A::pause, A::edit, A::remove}},
        {R"({"id":"t","state":"paused"})", {A::run, A::resume, A::edit, A::remove}},
        {R"({"id":"t","state":"needs_attention"})", {A::run, A::pause, A::edit, A::remove}},
        {R"({"id":"t","state":"waiting_for_user"})", {A::run, A::edit, A::remove}},
        {R"({"id":"t","state":"disabled"})", {A::edit, A::remove}},
        {R"({"id":"t","state":"active","active":true})", {A::pause, A::edit, A::remove}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(page_rules::detailsMenu(taskOf(c.json)), c.menu) << c.json;
    EXPECT_EQ(page_rules::stateLabel(ScheduledTaskState::waitingForUser), u"Waiting for you"_s);
    EXPECT_EQ(page_rules::autonomyLabel(ScheduledTaskExecutionPolicy::checkpoint),
              u"Stops at your checkpoint"_s);
}

// Approval needs three things at once: a checkpoint policy, a blocked run and no earlier
// continuation. Each refused pair below breaks exactly one of them.
TEST(ScheduledTasksPageRulesTest, OnlyACheckpointTasksBlockedFreshRunCanBeApproved)
{
    const ScheduledTask checkpoint = taskOf(R"({"id":"t","executionPolicy":"checkpoint"})");
    const ScheduledTask automatic = taskOf(R"({"id":"t","executionPolicy":"auto"})");
    const ScheduledTaskRun blocked = runOf(R"({"runId":"r","state":"blocked"})");
    // Still blocked, but already continued once, so a second approval must not be possible.
    const ScheduledTaskRun continued =
        runOf(R"({"runId":"r","state":"blocked","checkpointContinuedAt":"2026-01-01T09:00:00Z"})");
    const ScheduledTaskRun failed = runOf(R"({"runId":"r","state":"failed"})");
    EXPECT_TRUE(page_rules::canApprove(checkpoint, blocked));
    EXPECT_FALSE(page_rules::canApprove(checkpoint, continued));
    EXPECT_FALSE(page_rules::canApprove(checkpoint, failed));
    EXPECT_FALSE(page_rules::canApprove(automatic, blocked));
}

} // namespace
} // namespace osvara::scheduled
