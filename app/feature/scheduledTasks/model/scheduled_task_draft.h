#pragma once
// ScheduledTaskDraft: what the task editor gives back, and the body of create and update with
// its keys in a fixed order.
#include "core/json/json_value.h"
#include "feature/scheduledTasks/model/scheduled_task_enums.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::scheduled {

struct ScheduledTaskDraft {
    QString name{};
    QString instructions{};
    core::JsonObject schedule{};
    ScheduledTaskExecutionPolicy executionPolicy = ScheduledTaskExecutionPolicy::autoRun;
    QStringList requiredServices{};
    std::optional<QString> expectedOutcome{};
    std::optional<qint64> version{}; // the edited task's; none for a new task
    ScheduledTaskResultDeliveryMode resultDeliveryMode = ScheduledTaskResultDeliveryMode::smart;

    // "name", "instructions" (their interval phrases removed), "schedule", "executionPolicy",
    // "requiredServices", "resultDeliveryMode", then "successDefinition" when an outcome is given
    // and "version" when one is set.
    core::JsonObject toJson() const;

    bool operator==(const ScheduledTaskDraft &) const = default;
};

} // namespace osvara::scheduled
