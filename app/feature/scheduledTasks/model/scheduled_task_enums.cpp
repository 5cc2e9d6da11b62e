#include "feature/scheduledTasks/model/scheduled_task_enums.h"

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

QString wireValue(ScheduledTaskState state)
{
    switch (state) {
    case ScheduledTaskState::active:
        return u"active"_s;
    case ScheduledTaskState::paused:
        return u"paused"_s;
    case ScheduledTaskState::completed:
        return u"completed"_s;
    case ScheduledTaskState::needsAttention:
        return u"needs_attention"_s;
    case ScheduledTaskState::waitingForUser:
        return u"waiting_for_user"_s;
    case ScheduledTaskState::disabled:
        return u"disabled"_s;
    }
    return u"active"_s;
}

QString wireValue(ScheduledTaskExecutionPolicy policy)
{
    switch (policy) {
    case ScheduledTaskExecutionPolicy::autoRun:
        return u"auto"_s;
    case ScheduledTaskExecutionPolicy::checkpoint:
        return u"checkpoint"_s;
    case ScheduledTaskExecutionPolicy::observeOnly:
        return u"observe_only"_s;
    }
    return u"auto"_s;
}

QString wireValue(ScheduledTaskResultDeliveryMode mode)
{
    switch (mode) {
    case ScheduledTaskResultDeliveryMode::smart:
        return u"smart"_s;
    case ScheduledTaskResultDeliveryMode::everyRun:
        return u"every_run"_s;
    case ScheduledTaskResultDeliveryMode::problemsOnly:
        return u"problems_only"_s;
    }
    return u"smart"_s;
}

QString textForm(ScheduledTaskState state)
{
    static const char *names[] = {"active",         "paused",         "completed",
                                  "needsAttention", "waitingForUser", "disabled"};
    return u"ScheduledTaskState."_s + QString::fromLatin1(names[int(state)]);
}

QString textForm(ScheduledTaskExecutionPolicy policy)
{
    static const char *names[] = {"auto", "checkpoint", "observeOnly"};
    return u"ScheduledTaskExecutionPolicy."_s + QString::fromLatin1(names[int(policy)]);
}

QString textForm(ScheduledTaskResultDeliveryMode mode)
{
    static const char *names[] = {"smart", "everyRun", "problemsOnly"};
    return u"ScheduledTaskResultDeliveryMode."_s + QString::fromLatin1(names[int(mode)]);
}

ScheduledTaskExecutionPolicy executionPolicyFromWire(const QString &wire)
{
    if (wire == u"checkpoint"_s)
        return ScheduledTaskExecutionPolicy::checkpoint;
    if (wire == u"observe_only"_s)
        return ScheduledTaskExecutionPolicy::observeOnly;
    return ScheduledTaskExecutionPolicy::autoRun;
}

ScheduledTaskResultDeliveryMode resultDeliveryModeFromWire(const QString &wire)
{
    if (wire == u"every_run"_s)
        return ScheduledTaskResultDeliveryMode::everyRun;
    if (wire == u"problems_only"_s)
        return ScheduledTaskResultDeliveryMode::problemsOnly;
    return ScheduledTaskResultDeliveryMode::smart;
}

} // namespace osvara::scheduled
