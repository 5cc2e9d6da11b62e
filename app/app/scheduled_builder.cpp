/*
 * Registers the scheduled runs first, then fills two route hooks: one turns raw route arguments
 * into a map, or nothing when they do not parse, and the other builds the details controller from
 * such a map.
 */
#include "app/app_builders.h"
#include "app/scheduled_pages.h"
#include "app/scheduled_run_wiring.h"
#include "core/locator/service_locator.h"
#include "core/routes/route_generator.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"

namespace osvara::app {

using namespace osvara::core;

Scheduled buildScheduled(ServiceLocator &l, const Areas &areas, RouteHooks &routes)
{
    Scheduled built;
    built.runs = registerScheduledRuns(l, areas);
    routes.scheduledTaskDetails = [](const QVariant &arguments) -> std::optional<QVariantMap> {
        const auto args = scheduled::ScheduledTaskDetailsRouteArgs::fromObject(arguments);
        return args ? std::optional<QVariantMap>(args->toMap()) : std::nullopt;
    };
    // The areas are captured by value because the hook runs long after this function returns.
    routes.scheduledTaskDetailsController = [areas](const QVariantMap &details) {
        return newScheduledTaskDetails(areas, details);
    };
    return built;
}

} // namespace osvara::app
