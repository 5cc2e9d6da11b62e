/*
 * Condenses a scheduled task into plain display values, so that a card needs no rules of its own.
 * from() first settles whether the task needs attention or is finished, then derives the remaining
 * fields, using runStatusLabel for finished tasks. The wording of schedule and status comes from
 * the formatters passed in.
 */
#include "feature/scheduledTasks/view/scheduled_task_card_data.h"

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

QString ScheduledTaskCardActions::textForm(Value value)
{
    using namespace ScheduledTaskCardActions;
    switch (value) {
    case run:
        return u"ScheduledTaskCardAction.run"_s;
    case pause:
        return u"ScheduledTaskCardAction.pause"_s;
    case resume:
        return u"ScheduledTaskCardAction.resume"_s;
    case edit:
        return u"ScheduledTaskCardAction.edit"_s;
    case remove:
        return u"ScheduledTaskCardAction.delete"_s;
    }
    // Reached only with a value outside the enum, which gives a null string.
    return {};
}

QString ScheduledTaskCardData::runStatusLabel(const std::optional<QString> &status)
{
    // A missing status becomes an empty string and so ends at "Finished". Lower-casing lets
    // "FAILED" match "failed".
    const QString s = status.value_or(QString()).toLower();
    if (s == u"succeeded"_s)
        return u"Completed"_s;
    if (s == u"blocked"_s)
        return u"Fix needed"_s;
    if (s == u"failed"_s)
        return u"Failed"_s;
    if (s == u"missed"_s)
        return u"Missed"_s;
    if (s == u"cancelled"_s)
        return u"Cancelled"_s;
    if (s == u"running"_s)
        return u"Running"_s;
    return u"Finished"_s;
}

QString ScheduledTaskCardData::unreadBadge(qint64 count)
{
    // Negative counts are treated like zero and show no badge.
    if (count <= 0)
        return {};
    return count >= 100 ? u"99+"_s : QString::number(count);
}

ScheduledTaskCardData ScheduledTaskCardData::from(const ScheduledTask &task,
                                                  const ScheduledTasksFormatters &f)
{
    ScheduledTaskCardData d;
    const bool attention = task.state == ScheduledTaskState::needsAttention;
    d.needsAttention = attention;
    // Attention is tested before active, so an active task that needs attention gets "error" and
    // not "primary". shortStatus below follows the same order.
    d.tone = attention ? u"error"_s : task.active ? u"primary"_s : u"muted"_s;
    d.title = task.displayName().isEmpty() ? u"Untitled task"_s : task.displayName();
    d.instructions = task.displayInstructions();
    d.scheduleText = f.describeSchedule(task);
    d.shortStatus = attention ? u"Fix needed"_s : task.active ? u"Running"_s : QString();
    const bool finished =
        task.state == ScheduledTaskState::completed || task.state == ScheduledTaskState::disabled;
    d.showSwitch = !finished;
    d.lastRunLabel = finished ? runStatusLabel(task.lastRunStatus) : QString();
    d.switchOn = task.isEnabled();
    d.switchLabel = d.switchOn ? u"Pause task"_s : u"Resume task"_s;
    // The switch asks for the opposite of its present position, in step with switchLabel above.
    d.switchAction = d.switchOn ? ScheduledTaskCardActions::pause : ScheduledTaskCardActions::resume;
    const QString autonomy =
        task.executionPolicy == ScheduledTaskExecutionPolicy::checkpoint    ? u"Stops at your checkpoint"_s
        : task.executionPolicy == ScheduledTaskExecutionPolicy::observeOnly ? u"Reports only"_s
                                                                            : u"Runs automatically"_s;
    d.accessibleLabel = task.displayName() + u". "_s + f.describeStatus(task) + u". "_s + autonomy;
    const auto add = [&d](const QString &label, ScheduledTaskCardActions::Value action) {
        // Both lists grow together, so the label at an index belongs to the action at the same
        // index. Adding to one alone would make menu entries trigger the wrong action.
        d.menuLabels.append(label);
        d.menuActions.append(action);
    };
    const bool paused = task.state == ScheduledTaskState::paused;
    // For example, a task in needsAttention with active false gets Run now, Pause, Edit and
    // Delete, while a disabled one gets only Edit and Delete.
    if (!task.active && task.state != ScheduledTaskState::disabled)
        add(u"Run now"_s, ScheduledTaskCardActions::run);
    if (paused)
        add(u"Resume"_s, ScheduledTaskCardActions::resume);
    if (!paused && (task.state == ScheduledTaskState::active || attention))
        add(u"Pause"_s, ScheduledTaskCardActions::pause);
    add(u"Edit"_s, ScheduledTaskCardActions::edit);
    add(u"Delete"_s, ScheduledTaskCardActions::remove);
    return d;
}

} // namespace osvara::scheduled
