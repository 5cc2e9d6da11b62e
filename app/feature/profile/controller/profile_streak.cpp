/*
 * Picks the streak link's label by the first test that matches. The missing summary must be tested
 * first, since the later tests read through the optional.
 */
#include "feature/profile/controller/profile_streak.h"

namespace osvara::profile {

std::optional<QString> ProfileStreak::labelOf(const std::optional<ProfileStreak> &streak)
{
    if (!streak)
        return QStringLiteral("Your journey");
    if (!streak->enabled)
        return std::nullopt;
    if (streak->current == 0)
        return QStringLiteral("Start your streak");
    return QString::number(streak->current) + QStringLiteral("-day streak");
}

} // namespace osvara::profile
