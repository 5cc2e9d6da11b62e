/*
 * Builds a ScheduledTask from one backend JSON object and answers the simple questions asked of it
 * afterwards. Reading goes key by key through the JSON helpers, and parseTaskState settles the
 * state from two keys together. The display methods pass the stored text and schedule to the
 * cadence functions, so the name and instructions themselves stay as they were received.
 */
#include "feature/scheduledTasks/model/scheduled_task.h"

#include "core/json/json_read.h"
#include "feature/chat/model/scheduled_task_run.h"
#include "feature/scheduledTasks/model/scheduled_task_cadence.h"

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

namespace {

// Keeps "no object" apart from an empty object: a missing or wrong-typed value gives nullopt,
// while {} gives an empty JsonObject.
std::optional<core::JsonObject> objectCopy(const core::JsonValue &value)
{
    return value.isMap() ? std::optional<core::JsonObject>(value.toMap()) : std::nullopt;
}

} // namespace

// Compares the text with wireValue of each state, so the spellings are not repeated here. A known
// state wins over "enabled": "paused" wire text with enabled false is still paused. With an
// unknown or missing state, only a real false disables the task; a missing "enabled" leaves it
// active.
ScheduledTaskState parseTaskState(const core::JsonValue &state, const core::JsonValue &enabled)
{
    const QString wire = core::json::textOrEmpty(state);
    for (ScheduledTaskState s :
         {ScheduledTaskState::paused, ScheduledTaskState::completed, ScheduledTaskState::needsAttention,
          ScheduledTaskState::waitingForUser, ScheduledTaskState::disabled, ScheduledTaskState::active})
        if (wire == wireValue(s))
            return s;
    return enabled.isFalse() ? ScheduledTaskState::disabled : ScheduledTaskState::active;
}

ScheduledTask ScheduledTask::fromJson(const core::JsonObject &json)
{
    using namespace core::json;
    ScheduledTask t;
    t.id = textOrEmpty(json.value(u"id"_s));
    t.version = optionalInteger(json.value(u"version"_s)).value_or(0);
    t.name = textOrEmpty(json.value(u"name"_s));
    // "text" is the fallback key, read only when "instructions" counts as absent.
    const core::JsonValue instructions = json.value(u"instructions"_s);
    t.instructions = textOrEmpty(isAbsent(instructions) ? json.value(u"text"_s) : instructions);
    t.state = parseTaskState(json.value(u"state"_s), json.value(u"enabled"_s));
    t.executionPolicy = executionPolicyFromWire(textOrEmpty(json.value(u"executionPolicy"_s)));
    t.schedule = objectCopy(json.value(u"schedule"_s));
    t.scheduleDescription = core::json::textForm(json.value(u"scheduleDescription"_s));
    t.timezone = core::json::textForm(json.value(u"timezone"_s));
    t.nextRunAt = chat::readScheduledTime(json.value(u"nextRunAt"_s));
    t.lastRunAt = chat::readScheduledTime(json.value(u"lastRunAt"_s));
    t.lastRunStatus = core::json::textForm(json.value(u"lastRunStatus"_s));
    t.lastError = core::json::textForm(json.value(u"lastError"_s));
    const core::JsonValue services = json.value(u"requiredServices"_s);
    // Anything but an array leaves the list empty, and items that read as empty text are skipped,
    // so the list holds no empty ids.
    if (services.isArray())
        for (const core::JsonValue item : services.toArray()) {
            const QString text = textOrEmpty(item);
            if (!text.isEmpty())
                t.requiredServices.append(text);
        }
    t.successDefinition = objectCopy(json.value(u"successDefinition"_s));
    // This flag is separate from ScheduledTaskState::active: it needs a real true, and a missing
    // key means no run is in progress.
    t.active = json.value(u"active"_s).isTrue();
    t.resultDeliveryMode = resultDeliveryModeFromWire(textOrEmpty(json.value(u"resultDeliveryMode"_s)));
    return t;
}

// Paused, completed and disabled tasks give false.
bool ScheduledTask::isEnabled() const
{
    return state == ScheduledTaskState::active || state == ScheduledTaskState::waitingForUser ||
           state == ScheduledTaskState::needsAttention;
}

// A task without a schedule passes an empty object, which has no cadence, so its name is only
// trimmed.
QString ScheduledTask::displayName() const
{
    return displayNameFor(name, schedule.value_or(core::JsonObject()));
}

QString ScheduledTask::displayInstructions() const
{
    return displayInstructionsFor(instructions, schedule.value_or(core::JsonObject()));
}

} // namespace osvara::scheduled
