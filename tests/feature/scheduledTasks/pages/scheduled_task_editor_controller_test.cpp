// The editor controller on a fake clock: the wheels' start, a confirmed time, a moment before now
// clamped to now, the error toast, and one answer only.
#include "core/json/json_text.h"
#include "core/platform/motion_policy.h"
#include "fake_scheduler.h"
#include "feature/scheduledTasks/view/scheduled_task_editor_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

// Noon UTC, so the clock tests below can be worked out by hand: the next full hour is 13:00 and 9
// AM today has already passed.
constexpr qint64 start = 1'767'268'800'000; // 2026-01-01T12:00:00Z

class ScheduledTaskEditorControllerTest : public ::testing::Test {
protected:
    test::FakeScheduler clock{start};
    QStringList errors;
    // One entry per answer from the editor: a draft for a save, nullopt for a cancel. The length
    // of the list is therefore the number of times it answered.
    QList<std::optional<ScheduledTaskDraft>> answers;

    // Builds an editor on the fake clock and in UTC, so expected times do not depend on the
    // machine running the test. Without a task it opens as a new one. The callbacks capture the
    // fixture, so the editor must not outlive it; the tests keep it in a local variable.
    std::unique_ptr<ScheduledTaskEditorController>
    make(const std::optional<ScheduledTask> &task = std::nullopt, const core::MotionPolicy *motion = nullptr)
    {
        ScheduledTaskEditorController::Services s;
        s.motion = motion;
        s.clock = &clock;
        s.zone = QTimeZone(QByteArrayLiteral("UTC"));
        s.showError = [this](const QString &m) { errors << m; };
        return std::make_unique<ScheduledTaskEditorController>(
            task, s, [this](const std::optional<ScheduledTaskDraft> &d) { answers << d; });
    }
};

TEST_F(ScheduledTaskEditorControllerTest, NewTaskRowsAndTimeWheels)
{
    auto editor = make();
    const auto &s = editor->state();
    EXPECT_EQ(s.title, u"New scheduled task"_s);
    EXPECT_EQ(s.saveLabel, u"Create task"_s);
    EXPECT_EQ(s.repeatLabel, u"Daily"_s);
    EXPECT_TRUE(s.showTime);
    EXPECT_EQ(s.timeText, u"8:00 AM"_s);
    EXPECT_FALSE(s.showDay);
    // The time wheel is a 12-hour one with a separate PM flag, so 12 with pm false is half past
    // midnight, not half past noon.
    editor->confirmTime(12, 30, false);
    EXPECT_EQ(editor->state().timeText, u"12:30 AM"_s);
    editor->confirmTime(7, 5, true);
    EXPECT_EQ(editor->state().timeText, u"7:05 PM"_s);
    // The wheel gets back the parts that were confirmed: 7:05 PM is hour 7 with pm true, not hour
    // 19.
    EXPECT_EQ(editor->timeWheel(), (QVariantMap{{u"hour"_s, 7}, {u"minute"_s, 5}, {u"pm"_s, true}}));
    editor->pickRepeat(int(RepeatChoice::weekly));
    EXPECT_TRUE(editor->state().showDay);
    // The day row starts on Monday although the clock stands on a Thursday, so it is not taken
    // from today.
    EXPECT_EQ(editor->state().dayText, u"Monday"_s);
}

TEST_F(ScheduledTaskEditorControllerTest, ItsMotionFollowsTheDesktopsSettingWhileOpen)
{
    EXPECT_FALSE(make()->reducedMotion());
    // Declared before the editor that holds a pointer to it, so it is destroyed after that editor.
    core::MotionPolicy motion;
    motion.setReducedMotion(true);
    auto editor = make(std::nullopt, &motion);
    EXPECT_TRUE(editor->reducedMotion());
    QSignalSpy changes(editor.get(), &ScheduledTaskEditorController::reducedMotionChanged);
    motion.setReducedMotion(false);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_FALSE(editor->reducedMotion());
}

TEST_F(ScheduledTaskEditorControllerTest, TheDateWheelsOfferNothingBeforeNow)
{
    auto editor = make();
    editor->pickRepeat(int(RepeatChoice::once));
    const QVariantMap wheel = editor->dateTimeWheel();
    // The day is an offset into the list of days, with 0 for today. The hour runs on a 24-hour
    // scale, and the wheel starts one hour after the clock: 12:00 gives 13.
    EXPECT_EQ(wheel.value(u"day"_s).toInt(), 0);
    EXPECT_EQ(wheel.value(u"hour"_s).toInt(), 13);
    EXPECT_EQ(wheel.value(u"days"_s).toStringList().first(), u"Today"_s);
    EXPECT_EQ(wheel.value(u"days"_s).toStringList().value(1), u"Fri Jan 2"_s);
    // This morning is already gone: it becomes now.
    editor->confirmDateTime(0, 9, 0);
    EXPECT_EQ(editor->state().dateTimeText, u"Jan 1, 2026 at 12:00 PM"_s);
    // With name and instructions filled in, the time is what still holds the save back; the later
    // save goes through after changing nothing else.
    editor->setName(u"Brief"_s);
    editor->setInstructions(u"Do it"_s);
    editor->save();
    // The clamped time equals the clock's now, which does not count as future, so the save shows
    // the toast and leaves the editor open.
    EXPECT_EQ(errors, QStringList{u"Choose a future time."_s});
    EXPECT_TRUE(answers.isEmpty());
    editor->confirmDateTime(1, 9, 15);
    editor->save();
    ASSERT_EQ(answers.size(), 1);
    ASSERT_TRUE(answers.front());
    // Noon to 9:00 the next day is 21 hours, plus 15 minutes: 76,500,000 ms after the start.
    EXPECT_EQ(answers.front()->schedule.value(u"at"_s).toInteger(), start + 21 * 3'600'000 + 15 * 60'000);
    // Once answered, nothing more is answered.
    editor->save();
    editor->cancel();
    EXPECT_EQ(answers.size(), 1);
}

TEST_F(ScheduledTaskEditorControllerTest, AKeptScheduleShowsItsSentenceAndNoTimeRow)
{
    ScheduledTask t;
    t.id = u"t"_s;
    t.name = u"Check"_s;
    t.instructions = u"Look"_s;
    // A cron schedule that matches none of the repeat presets, so the editor has to keep it as it
    // came and describe it in words.
    t.schedule =
        core::JsonText::parse(QByteArray(R"({"kind":"cron","expression":"*/15 * * * *"})")).value().toMap();
    auto editor = make(t);
    EXPECT_EQ(editor->state().title, u"Edit task"_s);
    EXPECT_EQ(editor->state().saveLabel, u"Save changes"_s);
    EXPECT_EQ(editor->state().repeatLabel, u"Every 15 minutes"_s);
    EXPECT_FALSE(editor->state().showTime);
    // Picking a preset replaces the kept schedule's sentence, and the time row comes back with it.
    editor->pickRepeat(int(RepeatChoice::daily));
    EXPECT_EQ(editor->state().repeatLabel, u"Daily"_s);
    EXPECT_TRUE(editor->state().showTime);
    editor->cancel();
    ASSERT_EQ(answers.size(), 1);
    // Cancelling answers with nullopt even though the repeat was changed, so the caller can tell
    // it from a save.
    EXPECT_FALSE(answers.front().has_value());
}

} // namespace
} // namespace osvara::scheduled
