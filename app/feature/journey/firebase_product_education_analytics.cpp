#include "feature/journey/firebase_product_education_analytics.h"

#include "core/platform/firebase_analytics.h"

namespace osvara::journey {

void FirebaseProductEducationAnalytics::log(const QString &name, const QJsonObject &parameters) const
{
    // An event that does not reach the platform changes nothing for the user.
    (void)core::FirebaseAnalytics::logEvent(name, parameters);
}

} // namespace osvara::journey
