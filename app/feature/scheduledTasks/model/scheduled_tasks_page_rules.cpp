/*
 * Decides what the scheduled pages list, label and offer, as free functions that keep no state and
 * work on the values passed in. Searches trim and lower-case the query once, then keep matching
 * entries in their given order. The day headers rest on the text that ScheduledTasksFormatters
 * writes, so days follow the formatter's zone.
 */
#include "feature/scheduledTasks/model/scheduled_tasks_page_rules.h"

using namespace Qt::StringLiterals;

namespace osvara::scheduled::page_rules {

QList<ScheduledTask> visibleTasks(const QList<ScheduledTask> &tasks, const QString &query)
{
    const QString q = query.trimmed().toLower();
    QList<ScheduledTask> out;
    for (const ScheduledTask &task : tasks) {
        // Checked before the query, so a search cannot bring up a completed or disabled task.
        if (task.state == ScheduledTaskState::completed || task.state == ScheduledTaskState::disabled)
            continue;
        if (q.isEmpty() || task.displayName().toLower().contains(q) ||
            task.displayInstructions().toLower().contains(q))
            out << task;
    }
    return out;
}

QList<chat::ScheduledTaskRun> matchingRuns(const QList<chat::ScheduledTaskRun> &runs, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return runs;
    QList<chat::ScheduledTaskRun> out;
    for (const chat::ScheduledTaskRun &run : runs)
        if (run.taskName.toLower().contains(q) || run.summary().toLower().contains(q))
            out << run;
    return out;
}

QString dayOf(const chat::ScheduledTaskRun &run, const ScheduledTasksFormatters &formatters)
{
    // Going through the formatter keeps the day in step with the date and time shown for the run,
    // in the same zone.
    const QString text = formatters.formatDateTime(run.finishedAt.value_or(run.scheduledFor));
    const qsizetype at = text.indexOf(u" at "_s);
    return at < 0 ? text : text.left(at);
}

// The result has one entry per run, so both lists share an index. Each day is compared with the
// one just before it: days A, A, B give "A", "", "B", but A, B, A would show A twice, so runs of
// one day must stand together.
QStringList dayHeaders(const QList<chat::ScheduledTaskRun> &runs, const ScheduledTasksFormatters &formatters)
{
    QStringList out;
    QString last;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QString day = dayOf(runs[i], formatters);
        out << (i == 0 || day != last ? day : QString());
        last = day;
    }
    return out;
}

QString stateLabel(ScheduledTaskState state)
{
    // There is no default case, so compilers that check switches can warn when an enumerator is
    // added. The active state leaves the switch for the shared return below.
    switch (state) {
    case ScheduledTaskState::waitingForUser:
        return u"Waiting for you"_s;
    case ScheduledTaskState::needsAttention:
        return u"Needs attention"_s;
    case ScheduledTaskState::paused:
        return u"Paused"_s;
    case ScheduledTaskState::completed:
        return u"Completed"_s;
    case ScheduledTaskState::disabled:
        return u"Disabled"_s;
    case ScheduledTaskState::active:
        break;
    }
    return u"Active"_s;
}

QString autonomyLabel(ScheduledTaskExecutionPolicy policy)
{
    switch (policy) {
    case ScheduledTaskExecutionPolicy::checkpoint:
        return u"Stops at your checkpoint"_s;
    case ScheduledTaskExecutionPolicy::observeOnly:
        return u"Reports only"_s;
    case ScheduledTaskExecutionPolicy::autoRun:
        break;
    }
    return u"Runs automatically"_s;
}

// A paused task that is not working gets run, resume, edit and remove; an active one at work gets
// pause, edit and remove. The order of the appends is the order of the menu.
QList<DetailsAction> detailsMenu(const ScheduledTask &task)
{
    QList<DetailsAction> out;
    if (!task.active && task.state != ScheduledTaskState::disabled)
        out << DetailsAction::run;
    if (task.state == ScheduledTaskState::paused)
        out << DetailsAction::resume;
    // A waiting or completed task gets neither pause nor resume.
    if (task.state == ScheduledTaskState::active || task.state == ScheduledTaskState::needsAttention)
        out << DetailsAction::pause;
    out << DetailsAction::edit << DetailsAction::remove;
    return out;
}

QString detailsActionLabel(DetailsAction action)
{
    switch (action) {
    case DetailsAction::run:
        return u"Run now"_s;
    case DetailsAction::pause:
        return u"Pause"_s;
    case DetailsAction::resume:
        return u"Resume"_s;
    case DetailsAction::edit:
        return u"Edit"_s;
    case DetailsAction::remove:
        break;
    }
    return u"Delete"_s;
}

// The policy is read from the task as passed in, not from the run, so a blocked run cannot be
// approved once its task has left the checkpoint policy.
bool canApprove(const ScheduledTask &task, const chat::ScheduledTaskRun &run)
{
    return task.executionPolicy == ScheduledTaskExecutionPolicy::checkpoint && run.state == u"blocked"_s &&
           !run.checkpointContinued;
}

} // namespace osvara::scheduled::page_rules
