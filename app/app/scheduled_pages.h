#pragma once
// The Scheduled destination's pages over the application: the tasks page of a signed-in shell and
// the controller of a task's details route, both over the chat's REST client, the run
// notifications and the toasts.
#include "app/app_builders.h"

#include <QObject>
#include <QVariantMap>

namespace osvara::app {

// The tasks page's controller, parented to the shell.
QObject *newScheduledTasksPage(const Areas &areas, QObject *parent);
// A details page's controller for its route's "taskId", "task" and "runId"; the page owns it.
QObject *newScheduledTaskDetails(const Areas &areas, const QVariantMap &details);

} // namespace osvara::app
