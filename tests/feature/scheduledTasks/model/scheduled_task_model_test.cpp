// The task and run records read from the task endpoints, the interval phrases stripped from a
// task's texts, the create and update body with its key order, and the details route's arguments.
#include "core/json/json_text.h"
#include "feature/chat/model/scheduled_task_run.h"
#include "feature/scheduledTasks/model/scheduled_task.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"
#include "feature/scheduledTasks/model/scheduled_task_draft.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using chat::ChatDateTime;
using chat::ScheduledTaskRun;

// Checks how task and run records are read from JSON and how a draft is written back to it. The
// fromJson() calls are lenient: a value of the wrong type gives a default or an unset optional and
// not a failure, so many cases feed in odd input on purpose. The display texts drop the interval
// phrase that the schedule already states, and the draft's body does the same before sending. Each
// case starts from JSON text, which this helper parses; text that does not parse fails the test
// and yields an empty object.
core::JsonObject obj(const char *json)
{
    const auto parsed = core::JsonText::parse(QByteArray(json));
    EXPECT_TRUE(parsed.hasValue()) << json;
    return parsed.hasValue() ? parsed.value().toMap() : core::JsonObject();
}

TEST(ScheduledTaskTest, ReadsEveryFieldAndKeepsTheSchedule)
{
    // The types are mixed on purpose: a numeric id, a version in quotes, and the instructions
    // under "text" instead of "instructions".
    const ScheduledTask t = ScheduledTask::fromJson(obj(
        R"({"id":42,"version":"7","name":"Digest","text":"Sum up","state":"waiting_for_user",
            "executionPolicy":"observe_only","schedule":{"kind":"cron","expression":"0 9 * * *","extra":1},
            "scheduleDescription":"daily","timezone":"Etc/UTC","nextRunAt":1767258000000,
            "lastRunStatus":"succeeded","lastError":null,"requiredServices":["gmail",7,"",null],
            "successDefinition":{"expectedOutcome":"A mail"},"active":true,"resultDeliveryMode":"every_run",
            "originConversationId":"c1"})"));
    EXPECT_EQ(t.id, u"42"_s);
    EXPECT_EQ(t.version, 7);
    EXPECT_EQ(t.instructions, u"Sum up"_s);
    EXPECT_EQ(t.state, ScheduledTaskState::waitingForUser);
    // Waiting for the user still counts as enabled.
    EXPECT_TRUE(t.isEnabled());
    EXPECT_EQ(t.executionPolicy, ScheduledTaskExecutionPolicy::observeOnly);
    ASSERT_TRUE(t.schedule);
    // The schedule is kept as a raw object, so a key this code does not know survives reading.
    EXPECT_EQ(t.schedule->value(u"extra"_s).toInteger(), 1);
    EXPECT_EQ(t.timezone, u"Etc/UTC"_s);
    ASSERT_TRUE(t.nextRunAt);
    EXPECT_EQ(t.nextRunAt->millisecondsSinceEpoch(), 1767258000000);
    // A JSON null reads as absent and not as an empty text.
    EXPECT_FALSE(t.lastError);
    // The number 7 becomes the text "7", while the empty string and the null are dropped.
    EXPECT_EQ(t.requiredServices, (QStringList{u"gmail"_s, u"7"_s}));
    EXPECT_TRUE(t.active);
    EXPECT_EQ(t.resultDeliveryMode, ScheduledTaskResultDeliveryMode::everyRun);
    EXPECT_EQ(textForm(t.state), u"ScheduledTaskState.waitingForUser"_s);
}

// Every enumerator's wire value and text form; the policies and modes read their wire value back.
TEST(ScheduledTaskTest, EnumerationsSpellEveryValue)
{
    // The wire form is snake_case and the text form is the enumerator with its type in front. Both
    // are spelled out so that renaming an enumerator cannot quietly change what is sent.
    const struct {
        ScheduledTaskState state;
        const char *wire;
        const char *text;
    } states[] = {
        {ScheduledTaskState::active, "active", "ScheduledTaskState.active"},
        {ScheduledTaskState::paused, "paused", "ScheduledTaskState.paused"},
        {ScheduledTaskState::completed, "completed", "ScheduledTaskState.completed"},
        {ScheduledTaskState::needsAttention, "needs_attention", "ScheduledTaskState.needsAttention"},
        {ScheduledTaskState::waitingForUser, "waiting_for_user", "ScheduledTaskState.waitingForUser"},
        {ScheduledTaskState::disabled, "disabled", "ScheduledTaskState.disabled"},
    };
    for (const auto &c : states) {
        EXPECT_EQ(wireValue(c.state), QString::fromLatin1(c.wire));
        EXPECT_EQ(textForm(c.state), QString::fromLatin1(c.text));
    }
    // The first enumerator is autoRun because auto is a C++ keyword; both its wire value and its
    // text form still say "auto".
    const struct {
        ScheduledTaskExecutionPolicy policy;
        const char *wire;
        const char *text;
    } policies[] = {
        {ScheduledTaskExecutionPolicy::autoRun, "auto", "ScheduledTaskExecutionPolicy.auto"},
        {ScheduledTaskExecutionPolicy::checkpoint, "checkpoint", "ScheduledTaskExecutionPolicy.checkpoint"},
        {ScheduledTaskExecutionPolicy::observeOnly, "observe_only",
         "ScheduledTaskExecutionPolicy.observeOnly"},
    };
    for (const auto &c : policies) {
        EXPECT_EQ(wireValue(c.policy), QString::fromLatin1(c.wire));
        EXPECT_EQ(textForm(c.policy), QString::fromLatin1(c.text));
        EXPECT_EQ(executionPolicyFromWire(QString::fromLatin1(c.wire)), c.policy);
    }
    const struct {
        ScheduledTaskResultDeliveryMode mode;
        const char *wire;
        const char *text;
    } modes[] = {
        {ScheduledTaskResultDeliveryMode::smart, "smart", "ScheduledTaskResultDeliveryMode.smart"},
        {ScheduledTaskResultDeliveryMode::everyRun, "every_run", "ScheduledTaskResultDeliveryMode.everyRun"},
        {ScheduledTaskResultDeliveryMode::problemsOnly, "problems_only",
         "ScheduledTaskResultDeliveryMode.problemsOnly"},
    };
    for (const auto &c : modes) {
        EXPECT_EQ(wireValue(c.mode), QString::fromLatin1(c.wire));
        EXPECT_EQ(textForm(c.mode), QString::fromLatin1(c.text));
        EXPECT_EQ(resultDeliveryModeFromWire(QString::fromLatin1(c.wire)), c.mode);
    }
    // Only the wire spelling is understood. The enumerator's own name counts as unknown and gives
    // the default.
    EXPECT_EQ(executionPolicyFromWire(u"observeOnly"_s), ScheduledTaskExecutionPolicy::autoRun);
    EXPECT_EQ(resultDeliveryModeFromWire(u"everyRun"_s), ScheduledTaskResultDeliveryMode::smart);
}

TEST(ScheduledTaskTest, WrongTypesGiveTheDefaults)
{
    const ScheduledTask t = ScheduledTask::fromJson(
        obj(R"({"version":1.5,"state":7,"executionPolicy":"fast","schedule":[1],"requiredServices":"a",
                "active":"true","resultDeliveryMode":3,"nextRunAt":"next week","successDefinition":"x"})"));
    EXPECT_EQ(t.id, QString());
    // 1.5 is not a whole number, so it gives the default 0 and is not cut down to 1.
    EXPECT_EQ(t.version, 0);
    EXPECT_EQ(t.state, ScheduledTaskState::active);
    EXPECT_EQ(t.executionPolicy, ScheduledTaskExecutionPolicy::autoRun);
    EXPECT_FALSE(t.schedule);
    EXPECT_TRUE(t.requiredServices.isEmpty());
    // Only a JSON boolean counts; the text "true" does not switch it on.
    EXPECT_FALSE(t.active);
    EXPECT_EQ(t.resultDeliveryMode, ScheduledTaskResultDeliveryMode::smart);
    // Unreadable text leaves the time unset, so no false moment can be shown.
    EXPECT_FALSE(t.nextRunAt);
    EXPECT_FALSE(t.successDefinition);
}

// One task in JSON and the state it must be read as. The JSON is also printed when the case fails.
struct StateCase {
    const char *json;
    ScheduledTaskState state;
};

class TaskState : public ::testing::TestWithParam<StateCase> {};

TEST_P(TaskState, FollowsStateThenEnabled)
{
    EXPECT_EQ(ScheduledTask::fromJson(obj(GetParam().json)).state, GetParam().state) << GetParam().json;
}

// A known "state" decides alone: paused with enabled false stays paused, and disabled with enabled
// true stays disabled. "enabled" counts only when the state is missing or unknown, as with
// "sleeping": false gives disabled, and true or no value gives active.
INSTANTIATE_TEST_SUITE_P(
    Table, TaskState,
    ::testing::Values(StateCase{R"({})", ScheduledTaskState::active},
                      StateCase{R"({"enabled":false})", ScheduledTaskState::disabled},
                      StateCase{R"({"state":"sleeping","enabled":true})", ScheduledTaskState::active},
                      StateCase{R"({"state":"sleeping","enabled":false})", ScheduledTaskState::disabled},
                      StateCase{R"({"state":"paused","enabled":false})", ScheduledTaskState::paused},
                      StateCase{R"({"state":"completed"})", ScheduledTaskState::completed},
                      StateCase{R"({"state":"needs_attention"})", ScheduledTaskState::needsAttention},
                      StateCase{R"({"state":"disabled","enabled":true})", ScheduledTaskState::disabled},
                      StateCase{R"({"state":"active","enabled":false})", ScheduledTaskState::active}));

TEST(ScheduledTaskTest, TimeFormsGiveTheSameMoment)
{
    const qint64 ms = 1767258000000; // 2026-01-01T09:00:00Z
    // A number, the same number as text, UTC text and text with an offset: 10:00 at +01:00 is
    // 09:00 UTC, so all four name one moment.
    for (const char *json :
         {R"({"nextRunAt":1767258000000})", R"({"nextRunAt":"1767258000000"})",
          R"({"nextRunAt":"2026-01-01T09:00:00Z"})", R"({"nextRunAt":"2026-01-01T10:00:00+01:00"})"}) {
        const auto t = ScheduledTask::fromJson(obj(json));
        ASSERT_TRUE(t.nextRunAt) << json;
        EXPECT_EQ(t.nextRunAt->millisecondsSinceEpoch(), ms) << json;
    }
    EXPECT_FALSE(ScheduledTask::fromJson(obj(R"({"nextRunAt":"tomorrow"})")).nextRunAt);
    // A boolean must not be turned into the number 1 and read as a moment just after the epoch.
    EXPECT_FALSE(ScheduledTask::fromJson(obj(R"({"nextRunAt":true})")).nextRunAt);
}

// A schedule with the two stored texts, followed by what each must read as on display.
struct CadenceCase {
    const char *schedule;
    const char *name;
    const char *instructions;
    const char *displayName;
    const char *displayInstructions;
};

class Cadence : public ::testing::TestWithParam<CadenceCase> {};

// The phrase goes from the end of the name and from the start of the instructions, together with
// the mark after it (colon, comma, semicolon or dash). What is left of the instructions then
// begins with a capital.
TEST_P(Cadence, StripsThePhraseOfTheSchedule)
{
    const CadenceCase &c = GetParam();
    ScheduledTask t;
    t.schedule = obj(c.schedule);
    t.name = QString::fromUtf8(c.name);
    t.instructions = QString::fromUtf8(c.instructions);
    EXPECT_EQ(t.displayName(), QString::fromUtf8(c.displayName)) << c.schedule;
    EXPECT_EQ(t.displayInstructions(), QString::fromUtf8(c.displayInstructions)) << c.schedule;
}

// The phrase uses the largest unit that divides the interval evenly: 7200000 ms is 2 hours,
// 5400000 ms is 90 minutes and 61000 ms is 61 seconds. Letter case and a missing plural "s" do not
// matter. A phrase that names another interval stays, so "every 1 hour" survives beside 90
// minutes. Intervals of 0 or 1500 ms have no phrase, and their texts are only trimmed. Kinds other
// than "every" are left alone, even when a cron schedule carries an everyMs.
INSTANTIATE_TEST_SUITE_P(
    Table, Cadence,
    ::testing::Values(CadenceCase{R"({"kind":"every","everyMs":7200000})", "Check prices every 2 hours",
                                  "Every 2 hours: compare prices", "Check prices", "Compare prices"},
                      CadenceCase{R"({"kind":"every","everyMs":"7200000"})", " Check prices EVERY 2 HOUR ",
                                  "  every 2 hours — compare prices", "Check prices", "Compare prices"},
                      // 61 seconds has no whole minute: the unit is the second.
                      CadenceCase{R"({"kind":"every","everyMs":61000})", "Ping every 61 seconds",
                                  "Every 61 seconds, ping", "Ping", "Ping"},
                      CadenceCase{R"({"kind":"every","everyMs":61000})", "Ping every 1 minute",
                                  "Every 1 minute ping", "Ping every 1 minute", "Every 1 minute ping"},
                      // 90 minutes is 90 of the minute, not an hour and a half.
                      CadenceCase{R"({"kind":"every","everyMs":5400000})", "Walk every 90 minutes",
                                  "every 90 minutes; walk", "Walk", "Walk"},
                      CadenceCase{R"({"kind":"every","everyMs":5400000})", "Walk every 1 hour",
                                  "Every 1 hour walk", "Walk every 1 hour", "Every 1 hour walk"},
                      // The phrase alone keeps its text.
                      CadenceCase{R"({"kind":"every","everyMs":86400000})", "every 1 day", "Every 1 day",
                                  "every 1 day", "Every 1 day"},
                      CadenceCase{R"({"kind":"every","everyMs":0})", " Check every 2 hours ",
                                  " Every 2 hours: x ", "Check every 2 hours", "Every 2 hours: x"},
                      CadenceCase{R"({"kind":"every","everyMs":1500})", "Tick every 1500 ms", "x",
                                  "Tick every 1500 ms", "x"},
                      CadenceCase{R"({"kind":"cron","expression":"0 */2 * * *","everyMs":7200000})",
                                  "Check prices every 2 hours", "Every 2 hours: compare",
                                  "Check prices every 2 hours", "Every 2 hours: compare"},
                      CadenceCase{R"({"kind":"at","at":1767258000000})", "Once every 2 hours",
                                  "Every 2 hours: x", "Once every 2 hours", "Every 2 hours: x"}));

TEST(ScheduledTaskRunTest, ReadsARunAndFallsBackAsTheReportDoes)
{
    // Passed in as the time of reading, so that the fallback for a missing "scheduledFor" can be
    // compared exactly.
    const ChatDateTime now{1'800'000'000'000'000, false};
    const ScheduledTaskRun run = ScheduledTaskRun::fromJson(
        obj(R"({"runId":"r1","state":"blocked","result":{"blockerKind":"  input_required ","resultKind":"ask",
                "question":" Which? ","nextAction":" Reply "},"checkpointContinuedAt":"2026-01-01T00:00:00Z",
                "taskId":"t1","taskName":"Digest","unread":true,"error":" boom "})"),
        now);
    EXPECT_EQ(run.scheduledFor, now); // read without one: scheduled when read
    // The record has a time for this, but the run keeps only whether there is one.
    EXPECT_TRUE(run.checkpointContinued);
    EXPECT_EQ(run.resultKind, u"ask"_s);
    // The blocker kind has spaces around it in the JSON, so it has to be trimmed before it is
    // compared.
    EXPECT_TRUE(run.needsConversationalInput());
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(run.question(), u"Which?"_s);
    EXPECT_EQ(run.nextAction(), u"Reply"_s);
    EXPECT_TRUE(run.unread);
    // No summary: the error is the summary and the report.
    EXPECT_EQ(run.summary(), u"boom"_s);
    EXPECT_EQ(run.reportMarkdown(), u"boom"_s);
}

TEST(ScheduledTaskRunTest, AnEmptySummaryBesideAnErrorStaysEmpty)
{
    const ScheduledTaskRun run = ScheduledTaskRun::fromJson(
        obj(R"({"state":"failed","result":{"summary":"  "},"error":"timed out"})"));
    // A blank summary still counts as given, so the error "timed out" does not take its place. In
    // the test above the key is missing altogether, and there the error does.
    EXPECT_EQ(run.summary(), QString());
    EXPECT_EQ(run.reportMarkdown(), QString());
    const ScheduledTaskRun withSummary = ScheduledTaskRun::fromJson(
        obj(R"({"state":"succeeded","result":{"summary":" Sent ","reportMarkdown":"  "}})"));
    EXPECT_EQ(withSummary.reportMarkdown(), u"Sent"_s); // the report falls back to the summary
    const ScheduledTaskRun withReport = ScheduledTaskRun::fromJson(
        obj(R"({"state":"succeeded","result":{"summary":"Sent","reportMarkdown":" # Done "}})"));
    // A report with text wins over the summary and is trimmed.
    EXPECT_EQ(withReport.reportMarkdown(), u"# Done"_s);
}

TEST(ScheduledTaskRunTest, WrongTypesAndStatesGiveDefaults)
{
    const ScheduledTaskRun run = ScheduledTaskRun::fromJson(
        obj(R"({"runId":9,"state":"exploded","result":"x","unread":"yes","checkpointContinuedAt":null,
                "scheduledFor":"1767258000000","finishedAt":"never"})"));
    EXPECT_EQ(run.runId, u"9"_s);
    // An unknown state is kept as its text, unlike a task's state, which falls back to an
    // enumerator.
    EXPECT_EQ(run.state, u"exploded"_s);
    // A result that is not an object reads as an empty one, so looking up its keys needs no check
    // beforehand.
    EXPECT_TRUE(run.result.isEmpty());
    EXPECT_FALSE(run.unread);
    // The key is there but null, and that does not count as continued.
    EXPECT_FALSE(run.checkpointContinued);
    // Milliseconds written as text are read here too, so the time-of-reading fallback is not used.
    EXPECT_EQ(run.scheduledFor.millisecondsSinceEpoch(), 1767258000000);
    EXPECT_FALSE(run.finishedAt);
    // These three states count as running: a run is under way from the queue on, not only once it
    // has started.
    for (const char *state : {"queued", "starting_runtime", "running"})
        EXPECT_TRUE(ScheduledTaskRun::fromJson(obj((std::string(R"({"state":")") + state + "\"}").c_str()))
                        .isRunning());
}

TEST(ScheduledTaskDraftTest, TheBodyKeepsItsKeysInOrder)
{
    ScheduledTaskDraft d;
    // Both texts hold the phrase for 7200000 ms, so this also shows that the body is sent with the
    // phrase taken out.
    d.name = u"Check prices every 2 hours"_s;
    d.instructions = u"Every 2 hours: compare prices"_s;
    d.schedule = obj(R"({"kind":"every","everyMs":7200000})");
    d.executionPolicy = ScheduledTaskExecutionPolicy::checkpoint;
    d.requiredServices = {u"shop"_s};
    // The spaces around the outcome are trimmed on writing; the expected body has "A table".
    d.expectedOutcome = u"  A table  "_s;
    d.version = 3;
    d.resultDeliveryMode = ScheduledTaskResultDeliveryMode::problemsOnly;
    // Comparing the serialized bytes fixes the order of the keys as well, which lookups by key
    // would not notice.
    EXPECT_EQ(core::JsonText::serialize(d.toJson()),
              QByteArray(R"({"name":"Check prices","instructions":"Compare prices",)"
                         R"("schedule":{"kind":"every","everyMs":7200000},"executionPolicy":"checkpoint",)"
                         R"("requiredServices":["shop"],"resultDeliveryMode":"problems_only",)"
                         R"("successDefinition":{"expectedOutcome":"A table"},"version":3})"));

    ScheduledTaskDraft fresh;
    // An outcome of nothing but spaces is the same as none: its whole "successDefinition" object
    // is left out.
    fresh.expectedOutcome = u"   "_s;
    const core::JsonObject body = fresh.toJson();
    EXPECT_FALSE(body.contains(u"successDefinition"_s));
    // An unset version is left out and not sent as null or 0, so a new task's body has no such
    // key.
    EXPECT_FALSE(body.contains(u"version"_s));
    // The policy and the delivery mode are written even when nobody chose them, with their default
    // values.
    EXPECT_EQ(body.value(u"executionPolicy"_s).toString(), u"auto"_s);
    EXPECT_EQ(body.value(u"resultDeliveryMode"_s).toString(), u"smart"_s);
}

TEST(ScheduledTaskDetailsRouteArgsTest, ReadsTheFourFormsAndRefusesTheRest)
{
    ScheduledTask task;
    task.id = u"t7"_s;
    const ScheduledTaskDetailsRouteArgs given{u"t1"_s, std::nullopt, u"r1"_s};
    // Arguments that already have the right type come back unchanged, with the run id kept.
    EXPECT_EQ(ScheduledTaskDetailsRouteArgs::fromObject(QVariant::fromValue(given)), given);
    // A whole task gives its id and is carried along in the arguments as well.
    EXPECT_EQ(ScheduledTaskDetailsRouteArgs::fromObject(QVariant::fromValue(task)),
              (ScheduledTaskDetailsRouteArgs{u"t7"_s, task, {}}));
    // A plain text is taken as the task id, after trimming.
    EXPECT_EQ(ScheduledTaskDetailsRouteArgs::fromObject(QVariant(u"  t2 "_s)),
              (ScheduledTaskDetailsRouteArgs{u"t2"_s, std::nullopt, {}}));
    // In a map both ids are trimmed. The run id may be missing, as in the next case, but the task
    // id may not.
    EXPECT_EQ(ScheduledTaskDetailsRouteArgs::fromObject(
                  QVariantMap{{u"taskId"_s, u" t3 "_s}, {u"runId"_s, u" r9 "_s}}),
              (ScheduledTaskDetailsRouteArgs{u"t3"_s, std::nullopt, u"r9"_s}));
    EXPECT_EQ(ScheduledTaskDetailsRouteArgs::fromObject(QVariantMap{{u"taskId"_s, u"t4"_s}}),
              (ScheduledTaskDetailsRouteArgs{u"t4"_s, std::nullopt, {}}));
    // A blank id is refused in a map as well as in plain text, so whoever gets arguments from
    // these forms has a task id that is not empty.
    EXPECT_FALSE(ScheduledTaskDetailsRouteArgs::fromObject(QVariantMap{{u"taskId"_s, u"  "_s}}));
    EXPECT_FALSE(ScheduledTaskDetailsRouteArgs::fromObject(QVariant(u"   "_s)));
    // A number is not turned into an id here, although a numeric "id" in a task's JSON is.
    EXPECT_FALSE(ScheduledTaskDetailsRouteArgs::fromObject(QVariant(42)));
    // A list is refused even when its single item would be a valid id by itself.
    EXPECT_FALSE(ScheduledTaskDetailsRouteArgs::fromObject(QVariant(QVariantList{u"t1"_s})));
    EXPECT_FALSE(ScheduledTaskDetailsRouteArgs::fromObject(QVariant()));
}

} // namespace
} // namespace osvara::scheduled
