// The task editor's form: what it opens on for a stored task, what it keeps that its rows cannot
// say, which agents a prompt names, what it refuses and the schedule it writes.
#include "core/json/json_text.h"
#include "feature/scheduledTasks/model/scheduled_task_editor_form.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

// Drives the task editor's form with no interface and no server. initial() turns a stored task, or
// none, together with the current time and the user's zone into row values; the pick and set calls
// change them, and save() gives either a draft or the message to show. Schedules are written as
// JSON text and parsed before comparing, so whole objects are checked. This fixed moment stands in
// for the clock throughout, which makes the default date and the "future time" check repeatable.
constexpr qint64 formNow = 1'767'225'600'000; // 2026-01-01T00:00:00Z

// Text that does not parse is reported with its content and gives an empty object, so the test
// carries on without reading a missing value.
core::JsonObject editorObj(const char *json)
{
    const auto parsed = core::JsonText::parse(QByteArray(json));
    EXPECT_TRUE(parsed.hasValue()) << json;
    return parsed.hasValue() ? parsed.value().toMap() : core::JsonObject();
}

// A stored task with valid texts, so that save() succeeds unless a test changes them. The version
// is not 0, so a draft that lost it would show.
ScheduledTask taskWith(const char *schedule)
{
    ScheduledTask t;
    t.id = u"t1"_s;
    t.name = u"Daily brief"_s;
    t.instructions = u"Sum up the news"_s;
    t.version = 4;
    t.schedule = editorObj(schedule);
    return t;
}

// A stored schedule and the rows it must open on. `kept` is true where the rows cannot say the
// schedule and the form has to hold on to the original.
struct Opening {
    const char *schedule;
    RepeatChoice repeat;
    int hour;
    int minute;
    int weekday;
    bool kept;
};

TEST(ScheduledTaskEditorFormTest, OpensOnWhatTheStoredScheduleSays)
{
    // Each part falls back on its own: "75 9" keeps hour 9 and only the minute becomes 0, while "0
    // 25" goes to hour 8. Weekday 9 opens on 7 but is kept as stored. An interval of 1800000 ms is
    // 30 whole minutes and fits its row; 90000 ms is a minute and a half and does not.
    const Opening cases[] = {
        {R"({"kind":"cron","expression":"30 7 * * 1-5","timezone":"Europe/Berlin"})", RepeatChoice::weekdays,
         7, 30, 1, false},
        {R"({"kind":"cron","expression":"0 18 * * 6"})", RepeatChoice::weekly, 18, 0, 6, false},
        {R"({"kind":"cron","expression":"0 18 * * 9"})", RepeatChoice::weekly, 18, 0, 7, true},
        // Sunday written as 0 and Friday by name open on those days, as their sentence reads.
        {R"({"kind":"cron","expression":"0 18 * * 0"})", RepeatChoice::weekly, 18, 0, 7, false},
        {R"({"kind":"cron","expression":"0 18 * * fri"})", RepeatChoice::weekly, 18, 0, 5, false},
        {R"({"kind":"cron","expression":"*/15 * * * *"})", RepeatChoice::daily, 8, 0, 1, true},
        {R"({"kind":"cron","expression":"0 9 1 * *"})", RepeatChoice::daily, 9, 0, 1, true},
        {R"({"kind":"cron","expression":"0 25 * * *"})", RepeatChoice::daily, 8, 0, 1, true},
        {R"({"kind":"cron","expression":"75 9 * * *"})", RepeatChoice::daily, 9, 0, 1, true},
        {R"({"kind":"every","everyMs":90000})", RepeatChoice::interval, 8, 0, 1, true},
        {R"({"kind":"every","everyMs":1800000})", RepeatChoice::interval, 8, 0, 1, false},
        {R"({"kind":"at","at":1767232800000})", RepeatChoice::once, 8, 0, 1, false},
    };
    for (const Opening &c : cases) {
        const auto form = ScheduledTaskEditorForm::initial(taskWith(c.schedule), formNow, std::nullopt);
        EXPECT_EQ(form.repeat, c.repeat) << c.schedule;
        EXPECT_EQ(form.hour, c.hour) << c.schedule;
        EXPECT_EQ(form.minute, c.minute) << c.schedule;
        EXPECT_EQ(form.weekday, c.weekday) << c.schedule;
        EXPECT_EQ(form.keptSchedule.has_value(), c.kept) << c.schedule;
    }
}

TEST(ScheduledTaskEditorFormTest, ANewTaskStartsOnTheDefaults)
{
    const auto form = ScheduledTaskEditorForm::initial(std::nullopt, formNow, std::nullopt);
    EXPECT_FALSE(form.editing);
    EXPECT_EQ(form.repeat, RepeatChoice::daily);
    EXPECT_EQ(form.hour, 8);
    EXPECT_EQ(form.minute, 0);
    EXPECT_EQ(form.weekday, 1);
    EXPECT_EQ(form.interval, u"60"_s);
    // The default date is one hour ahead, so choosing Once on a new form does not start on a time
    // that save() refuses.
    EXPECT_EQ(form.atMs, formNow + 3'600'000);
    // With neither a stored zone nor a user's zone the form falls back to UTC.
    EXPECT_EQ(form.timezone, u"Etc/UTC"_s);
    EXPECT_EQ(form.policy, ScheduledTaskExecutionPolicy::autoRun);
    EXPECT_EQ(form.deliveryMode, ScheduledTaskResultDeliveryMode::smart);
    EXPECT_EQ(ScheduledTaskEditorForm::initial(std::nullopt, formNow, u"Asia/Tokyo"_s).timezone,
              u"Asia/Tokyo"_s);

    ScheduledTask zoned = taskWith(R"({"kind":"cron","expression":"0 9 * * *"})");
    zoned.timezone = u"America/Denver"_s;
    // The task's own zone wins over the user's, so editing a task from another zone does not shift
    // its clock time.
    EXPECT_EQ(ScheduledTaskEditorForm::initial(zoned, formNow, u"Asia/Tokyo"_s).timezone,
              u"America/Denver"_s);
}

TEST(ScheduledTaskEditorFormTest, KeepsAScheduleItsRowsCannotSayUntilARowChanges)
{
    for (const char *schedule :
         {R"({"kind":"cron","expression":"*/15 * * * *","timezone":"Etc/UTC"})",
          R"({"kind":"every","everyMs":90000})", R"({"kind":"cron","expression":"0 9 1 * *"})"}) {
        const auto form = ScheduledTaskEditorForm::initial(taskWith(schedule), formNow, std::nullopt);
        const auto draft = form.save(formNow);
        ASSERT_TRUE(draft.hasValue()) << schedule;
        // The whole object has to match: the last two schedules have no timezone, and saving must
        // not add one.
        EXPECT_EQ(draft.value().schedule, editorObj(schedule)) << schedule;
    }
    // Choosing Daily writes the row's schedule.
    auto form = ScheduledTaskEditorForm::initial(
        taskWith(R"({"kind":"cron","expression":"*/15 * * * *","timezone":"Etc/UTC"})"), formNow,
        std::nullopt);
    form.pickRepeat(RepeatChoice::daily);
    EXPECT_EQ(form.save(formNow).value().schedule,
              editorObj(R"({"kind":"cron","expression":"0 8 * * *","timezone":"Etc/UTC"})"));
    // An edited interval is written as minutes.
    auto every = ScheduledTaskEditorForm::initial(taskWith(R"({"kind":"every","everyMs":90000})"), formNow,
                                                  std::nullopt);
    // Two minutes are 2 * 60000 = 120000 ms, in place of the kept 90000.
    every.setInterval(u"2"_s);
    EXPECT_EQ(every.save(formNow).value().schedule, editorObj(R"({"kind":"every","everyMs":120000})"));
}

TEST(ScheduledTaskEditorFormTest, AStoredAgentStaysWhileItsMentionDoes)
{
    ScheduledTask t = taskWith(R"({"kind":"cron","expression":"0 9 * * *"})");
    t.instructions = u"Ask @pack-a for the numbers"_s;
    t.requiredServices = {u"pack-a"_s};
    auto form = ScheduledTaskEditorForm::initial(t, formNow, std::nullopt);
    EXPECT_EQ(form.save(formNow).value().requiredServices, QStringList{u"pack-a"_s});

    // A token added before it comes first; a repeated one once.
    form.instructions = u"Use @pack-b then ask @pack-a and @pack-b again"_s;
    // The second argument lists the agents added during this edit. pack-b is mentioned twice and
    // listed once, ahead of the stored pack-a.
    EXPECT_EQ(form.save(formNow, {u"pack-b"_s}).value().requiredServices,
              (QStringList{u"pack-b"_s, u"pack-a"_s}));

    // The mention deleted (or left as part of a longer id), the agent goes.
    form.instructions = u"Ask for the numbers"_s;
    EXPECT_TRUE(form.save(formNow).value().requiredServices.isEmpty());
    form.instructions = u"Ask @pack-abc"_s;
    // "@pack-a" is only the beginning of "@pack-abc", so the whole token has to be compared and
    // not its prefix.
    EXPECT_TRUE(form.save(formNow).value().requiredServices.isEmpty());
}

// The input for a form that must be refused, and the message it must give. An `atMs` of 0 means
// that no date is picked and the default stays.
struct Refusal {
    const char *name;
    const char *prompt;
    RepeatChoice repeat;
    const char *interval;
    qint64 atMs;
    const char *message;
};

TEST(ScheduledTaskEditorFormTest, RefusesWhatCannotBeSaved)
{
    // Texts of nothing but spaces or line breaks count as blank. For Once the present moment is
    // already too late, not only the one before it. The long run of nines does not fit 64 bits and
    // gets the same message as a zero, negative or non-numeric interval.
    const Refusal cases[] = {
        {"   ", "Do it", RepeatChoice::daily, "60", 0, "Add a task name and describe the result you want."},
        {"Brief", " \n ", RepeatChoice::daily, "60", 0, "Add a task name and describe the result you want."},
        // The blank title is found before the schedule is looked at.
        {"", "Do it", RepeatChoice::interval, "0", 0, "Add a task name and describe the result you want."},
        {"Brief", "Do it", RepeatChoice::once, "60", formNow, "Choose a future time."},
        {"Brief", "Do it", RepeatChoice::once, "60", formNow - 1, "Choose a future time."},
        {"Brief", "Do it", RepeatChoice::interval, "0", 0,
         "The repeat interval must be at least one minute."},
        {"Brief", "Do it", RepeatChoice::interval, "  ", 0,
         "The repeat interval must be at least one minute."},
        {"Brief", "Do it", RepeatChoice::interval, "ten", 0,
         "The repeat interval must be at least one minute."},
        {"Brief", "Do it", RepeatChoice::interval, "-5", 0,
         "The repeat interval must be at least one minute."},
        {"Brief", "Do it", RepeatChoice::interval, "99999999999999999999", 0,
         "The repeat interval must be at least one minute."},
    };
    for (const Refusal &c : cases) {
        // A new form for each case, so no value carries over from the one before.
        ScheduledTaskEditorForm form = ScheduledTaskEditorForm::initial(std::nullopt, formNow, std::nullopt);
        form.name = QString::fromUtf8(c.name);
        form.instructions = QString::fromUtf8(c.prompt);
        form.pickRepeat(c.repeat);
        form.setInterval(QString::fromUtf8(c.interval));
        if (c.atMs)
            form.pickDateTime(c.atMs);
        const auto draft = form.save(formNow);
        // Fatal, because error() may be read only when there is no value.
        ASSERT_FALSE(draft.hasValue()) << c.name << "/" << c.interval;
        EXPECT_EQ(draft.error(), QString::fromUtf8(c.message)) << c.name << "/" << c.interval;
    }
}

TEST(ScheduledTaskEditorFormTest, WritesTheChosenSchedule)
{
    ScheduledTask t = taskWith(R"({"kind":"cron","expression":"0 9 * * *","timezone":"Europe/Paris"})");
    t.successDefinition = editorObj(R"({"expectedOutcome":"A short mail"})");
    t.executionPolicy = ScheduledTaskExecutionPolicy::checkpoint;
    auto form = ScheduledTaskEditorForm::initial(t, formNow, std::nullopt);

    form.pickRepeat(RepeatChoice::weekly);
    form.pickWeekday(5);
    // 8:05 on weekday 5 becomes "5 8 * * 5": minute first and no leading zeros.
    form.pickTime(8, 5);
    auto draft = form.save(formNow).value();
    EXPECT_EQ(draft.schedule,
              editorObj(R"({"kind":"cron","expression":"5 8 * * 5","timezone":"Europe/Paris"})"));
    // No row was touched for the outcome, version, policy or name, so these have to pass from the
    // stored task into the draft.
    EXPECT_EQ(draft.expectedOutcome, u"A short mail"_s);
    EXPECT_EQ(draft.version, 4);
    EXPECT_EQ(draft.executionPolicy, ScheduledTaskExecutionPolicy::checkpoint);
    EXPECT_EQ(draft.name, u"Daily brief"_s);

    form.pickRepeat(RepeatChoice::weekdays);
    EXPECT_EQ(form.save(formNow).value().schedule.value(u"expression"_s).toString(), u"5 8 * * 1-5"_s);
    // Weekly to Daily and back keeps the day; Once keeps the time of day.
    form.pickRepeat(RepeatChoice::daily);
    form.pickRepeat(RepeatChoice::once);
    // The chosen day 5 and the time 8:05 must survive three changes of repeat, so a pick may not
    // reset the values of rows it hides.
    form.pickRepeat(RepeatChoice::weekly);
    EXPECT_EQ(form.save(formNow).value().schedule.value(u"expression"_s).toString(), u"5 8 * * 5"_s);

    form.pickRepeat(RepeatChoice::interval);
    // The spaces are trimmed. 1440 minutes * 60000 = 86400000 ms, which is one day.
    form.setInterval(u" 1440 "_s);
    EXPECT_EQ(form.save(formNow).value().schedule, editorObj(R"({"kind":"every","everyMs":86400000})"));
    form.setInterval(u"40000000"_s);
    // 40000000 minutes * 60000 is 2.4 million million, far beyond 32 bits, so the multiplication
    // has to be done in 64.
    EXPECT_EQ(form.save(formNow).value().schedule.value(u"everyMs"_s).toInteger(), 2'400'000'000'000);

    form.pickRepeat(RepeatChoice::once);
    form.pickDateTime(formNow + 60'000);
    // One minute after formNow. A single moment is absolute, so its schedule is written without a
    // timezone.
    EXPECT_EQ(form.save(formNow).value().schedule, editorObj(R"({"kind":"at","at":1767225660000})"));

    // A new task carries no version and no outcome.
    auto fresh = ScheduledTaskEditorForm::initial(std::nullopt, formNow, std::nullopt);
    fresh.name = u"Brief"_s;
    fresh.instructions = u"Do it"_s;
    const auto created = fresh.save(formNow).value();
    EXPECT_FALSE(created.version.has_value());
    EXPECT_FALSE(created.expectedOutcome.has_value());
    EXPECT_EQ(created.schedule,
              editorObj(R"({"kind":"cron","expression":"0 8 * * *","timezone":"Etc/UTC"})"));
}

TEST(ScheduledTaskEditorFormTest, AClockTimeTheZoneSkipsMovesToTheNextRealMinute)
{
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    ASSERT_TRUE(berlin.isValid());
    // 29 March 2026: Berlin's clocks go from 02:00 to 03:00.
    const QDate spring(2026, 3, 29);
    // The first real minute after the jump; the other expectations are counted from it.
    const qint64 threeOClock = QDateTime(spring, QTime(3, 0), berlin).toMSecsSinceEpoch();
    // 2:30 does not exist on this day. It moves to 3:00 and not to 3:30: the skipped half hour is
    // not added on.
    EXPECT_EQ(momentOf(spring, 2, 30, berlin, 0), threeOClock);
    EXPECT_EQ(momentOf(spring, 2, 0, berlin, 0), threeOClock);
    // Past the gap the clock time is taken as it is.
    EXPECT_EQ(momentOf(spring, 3, 15, berlin, 0), threeOClock + 15 * 60'000);
    // 01:59 is still real: a minute before the jump.
    EXPECT_EQ(momentOf(spring, 1, 59, berlin, 0), threeOClock - 60'000);
    // Never before the earliest moment.
    EXPECT_EQ(momentOf(spring, 1, 0, berlin, threeOClock), threeOClock);
}

} // namespace
} // namespace osvara::scheduled
