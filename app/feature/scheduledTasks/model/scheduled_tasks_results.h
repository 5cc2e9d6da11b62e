#pragma once
// What the scheduled tasks controller answers: a page of tasks, a page of runs, an action's result.
#include "core/json/json_value.h"
#include "feature/chat/model/scheduled_task_run.h"
#include "feature/scheduledTasks/model/scheduled_task.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::scheduled {

struct ScheduledTasksLoadResult {
    QList<ScheduledTask> tasks{};
    std::optional<QString> error{};
    std::optional<QString> nextCursor{};
    bool operator==(const ScheduledTasksLoadResult &) const = default;
};

struct ScheduledTaskRunsResult {
    QList<chat::ScheduledTaskRun> runs{};
    std::optional<QString> error{};
    std::optional<QString> nextCursor{};
    qint64 unreadCount = 0;
    bool operator==(const ScheduledTaskRunsResult &) const = default;
};

struct ScheduledTasksActionResult {
    bool ok = false;
    std::optional<QString> error{};
    std::optional<ScheduledTask> task{};
    std::optional<core::JsonObject> data{}; // the reply's data object
    bool operator==(const ScheduledTasksActionResult &) const = default;
};

} // namespace osvara::scheduled
