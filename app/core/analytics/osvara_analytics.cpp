/*
 * Forwards static calls to one lazily created queue, so all callers share the same pending events,
 * flow id and timer. The application object becomes the queue's parent and therefore has to exist
 * before the first call.
 */
#include "core/analytics/osvara_analytics.h"

#include <QCoreApplication>

namespace osvara::core {

OsvaraAnalyticsQueue &OsvaraAnalytics::queue()
{
    // Owned by the application object, so its timer goes before the event loop does.
    static OsvaraAnalyticsQueue *instance = new OsvaraAnalyticsQueue({}, QCoreApplication::instance());
    return *instance;
}

Future<Done> OsvaraAnalytics::track(const QString &name, const QVariantMap &parameters, bool includeFlow)
{
    return queue().track(name, parameters, includeFlow);
}

Future<Done> OsvaraAnalytics::flush()
{
    return queue().flush();
}

Future<Done> OsvaraAnalytics::identify(const std::optional<QString> &userId)
{
    return queue().identify(userId);
}

Future<Done> OsvaraAnalytics::clearIdentity()
{
    return queue().clearIdentity();
}

Future<QString> OsvaraAnalytics::beginOnboardingFlow()
{
    return queue().beginOnboardingFlow();
}

Future<Done> OsvaraAnalytics::completeOnboardingFlow()
{
    return queue().completeOnboardingFlow();
}

void OsvaraAnalytics::dispose()
{
    // Only the timer stops; the queue stays usable, and a later track() starts the timer again.
    queue().dispose();
}

} // namespace osvara::core
