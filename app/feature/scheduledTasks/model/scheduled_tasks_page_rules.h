#pragma once
// The scheduled pages' pure rules: which tasks and runs a search lists, where the run feed's day
// headers fall, a task's state and autonomy labels, its details menu and which runs can be
// approved.
#include "feature/chat/model/scheduled_task_run.h"
#include "feature/scheduledTasks/model/scheduled_task.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace osvara::scheduled::page_rules {

// Neither completed nor disabled, and (for a non-blank query) the display name or instructions
// holding it, case-insensitively.
QList<ScheduledTask> visibleTasks(const QList<ScheduledTask> &tasks, const QString &query);
// All runs for a blank query, else those whose task name or summary hold it.
QList<chat::ScheduledTaskRun> matchingRuns(const QList<chat::ScheduledTaskRun> &runs, const QString &query);
// The day text ("Mar 5, 2026") of a run: its finish, else its scheduled time.
QString dayOf(const chat::ScheduledTaskRun &run, const ScheduledTasksFormatters &formatters);
// Per run, the header shown before it (empty: none): each run whose day differs from the last.
QStringList dayHeaders(const QList<chat::ScheduledTaskRun> &runs, const ScheduledTasksFormatters &formatters);

QString stateLabel(ScheduledTaskState state);
QString autonomyLabel(ScheduledTaskExecutionPolicy policy);

// The details page's menu, in order.
enum class DetailsAction { run, pause, resume, edit, remove };
QList<DetailsAction> detailsMenu(const ScheduledTask &task);
QString detailsActionLabel(DetailsAction action);

// A checkpoint task's blocked run that was not continued yet.
bool canApprove(const ScheduledTask &task, const chat::ScheduledTaskRun &run);

} // namespace osvara::scheduled::page_rules
