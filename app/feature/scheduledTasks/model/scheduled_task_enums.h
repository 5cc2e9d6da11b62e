#pragma once
// The three enumerations of a scheduled task with their wire values and text forms
// ("ScheduledTaskState.needsAttention").
#include <QString>

namespace osvara::scheduled {

enum class ScheduledTaskState { active, paused, completed, needsAttention, waitingForUser, disabled };
enum class ScheduledTaskExecutionPolicy { autoRun, checkpoint, observeOnly };
enum class ScheduledTaskResultDeliveryMode { smart, everyRun, problemsOnly };

QString wireValue(ScheduledTaskState state);
QString wireValue(ScheduledTaskExecutionPolicy policy);
QString wireValue(ScheduledTaskResultDeliveryMode mode);

QString textForm(ScheduledTaskState state);
QString textForm(ScheduledTaskExecutionPolicy policy);
QString textForm(ScheduledTaskResultDeliveryMode mode);

// "checkpoint" and "observe_only"; anything else is auto.
ScheduledTaskExecutionPolicy executionPolicyFromWire(const QString &wire);
// "every_run" and "problems_only"; anything else is smart.
ScheduledTaskResultDeliveryMode resultDeliveryModeFromWire(const QString &wire);

} // namespace osvara::scheduled
