/*
 * Turns whatever a route was opened with into typed arguments for the details page, and back into
 * a map. fromObject tests the variant's type from the most specific form to the loosest and
 * returns at the first that fits. Text that is blank after trimming never becomes a task id on the
 * text and map paths.
 */
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"

#include "core/json/json_read.h"
#include "core/json/json_text.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

namespace {

QString trimmedTextOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return core::json::textOrEmpty(core::JsonText::fromQJsonValue(QJsonValue::fromVariant(value))).trimmed();
}

} // namespace

std::optional<ScheduledTaskDetailsRouteArgs> ScheduledTaskDetailsRouteArgs::fromObject(const QVariant &value)
{
    // canConvert is also true for types that merely have a conversion, so the exact type is
    // compared as well.
    if (value.canConvert<ScheduledTaskDetailsRouteArgs>() &&
        value.metaType() == QMetaType::fromType<ScheduledTaskDetailsRouteArgs>())
        return value.value<ScheduledTaskDetailsRouteArgs>();
    // The task travels along with its id, so the page has it without a load.
    if (value.metaType() == QMetaType::fromType<ScheduledTask>()) {
        const auto task = value.value<ScheduledTask>();
        return ScheduledTaskDetailsRouteArgs{task.id, task, {}};
    }
    if (value.typeId() == QMetaType::QString) {
        const QString id = value.toString().trimmed();
        if (id.isEmpty())
            return std::nullopt;
        return ScheduledTaskDetailsRouteArgs{id, std::nullopt, {}};
    }
    // A hash is accepted too, as toMap converts it. Only "taskId" and "runId" are read, so a map
    // from toMap comes back without its task.
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash) {
        const QVariantMap map = value.toMap();
        const QString id = trimmedTextOf(map.value(u"taskId"_s));
        if (id.isEmpty())
            return std::nullopt;
        return ScheduledTaskDetailsRouteArgs{id, std::nullopt, trimmedTextOf(map.value(u"runId"_s))};
    }
    return std::nullopt;
}

// All three keys are present in each map; without a task, "task" holds an invalid QVariant.
QVariantMap ScheduledTaskDetailsRouteArgs::toMap() const
{
    return {{u"taskId"_s, taskId},
            {u"task"_s, task ? QVariant::fromValue(*task) : QVariant()},
            {u"runId"_s, runId}};
}

} // namespace osvara::scheduled
