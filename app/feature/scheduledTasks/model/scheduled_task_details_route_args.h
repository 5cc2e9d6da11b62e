#pragma once
// ScheduledTaskDetailsRouteArgs: what opens a task's details page, optionally on one run.
#include "feature/scheduledTasks/model/scheduled_task.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace osvara::scheduled {

struct ScheduledTaskDetailsRouteArgs {
    QString taskId{};
    std::optional<ScheduledTask> task{};
    QString runId{}; // empty: no run to open

    // Arguments are themselves; a task gives its id and itself; a non-blank text is the trimmed
    // task id; a map its trimmed "taskId" (blank gives none) and "runId"; anything else none.
    static std::optional<ScheduledTaskDetailsRouteArgs> fromObject(const QVariant &value);

    // {"taskId", "task" (the task, or invalid), "runId"}: the route table's form.
    QVariantMap toMap() const;

    bool operator==(const ScheduledTaskDetailsRouteArgs &) const = default;
};

} // namespace osvara::scheduled

Q_DECLARE_METATYPE(osvara::scheduled::ScheduledTaskDetailsRouteArgs)
