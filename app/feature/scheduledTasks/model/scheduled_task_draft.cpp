/*
 * Writes an editor draft as the JSON body for creating or updating a task. Name and instructions
 * pass through the cadence functions with the draft's own schedule, so they are sent trimmed and
 * without that schedule's phrase.
 */
#include "feature/scheduledTasks/model/scheduled_task_draft.h"

#include "feature/scheduledTasks/model/scheduled_task_cadence.h"

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

core::JsonObject ScheduledTaskDraft::toJson() const
{
    core::JsonObject body;
    body.insert(u"name"_s, displayNameFor(name, schedule));
    body.insert(u"instructions"_s, displayInstructionsFor(instructions, schedule));
    body.insert(u"schedule"_s, schedule);
    body.insert(u"executionPolicy"_s, wireValue(executionPolicy));
    core::JsonArray services;
    for (const QString &id : requiredServices)
        services.append(id);
    body.insert(u"requiredServices"_s, services);
    body.insert(u"resultDeliveryMode"_s, wireValue(resultDeliveryMode));
    // A missing and a blank outcome are treated alike: the key is left out.
    const QString outcome = expectedOutcome.value_or(QString()).trimmed();
    if (!outcome.isEmpty())
        body.insert(u"successDefinition"_s, core::JsonObject{{u"expectedOutcome"_s, outcome}});
    // Tests whether a version is set, not its value, so version 0 is sent.
    if (version)
        body.insert(u"version"_s, *version);
    return body;
}

} // namespace osvara::scheduled
