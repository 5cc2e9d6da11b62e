#pragma once
// ScheduledTask: work that the backend runs once, at an interval or by a cron rule. Read
// leniently from the task endpoints: a wrong-typed value gives its default.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_date_time.h"
#include "feature/scheduledTasks/model/scheduled_task_enums.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::scheduled {

struct ScheduledTask {
    QString id{};
    qint64 version = 0;
    QString name{};
    QString instructions{};
    ScheduledTaskState state = ScheduledTaskState::active;
    ScheduledTaskExecutionPolicy executionPolicy = ScheduledTaskExecutionPolicy::autoRun;
    std::optional<core::JsonObject> schedule{};
    std::optional<QString> scheduleDescription{};
    std::optional<QString> timezone{};
    std::optional<chat::ChatDateTime> nextRunAt{};
    std::optional<chat::ChatDateTime> lastRunAt{};
    std::optional<QString> lastRunStatus{};
    std::optional<QString> lastError{};
    QStringList requiredServices{};
    std::optional<core::JsonObject> successDefinition{};
    bool active = false; // a run is in progress now
    ScheduledTaskResultDeliveryMode resultDeliveryMode = ScheduledTaskResultDeliveryMode::smart;

    static ScheduledTask fromJson(const core::JsonObject &json);

    // Active, waiting for the user or needing attention.
    bool isEnabled() const;
    // The name without its trailing interval phrase; the instructions without their leading one.
    QString displayName() const;
    QString displayInstructions() const;

    bool operator==(const ScheduledTask &) const = default;
};

// The "state" wire value, else "enabled" false for disabled, else active.
ScheduledTaskState parseTaskState(const core::JsonValue &state, const core::JsonValue &enabled);

} // namespace osvara::scheduled

Q_DECLARE_METATYPE(osvara::scheduled::ScheduledTask)
