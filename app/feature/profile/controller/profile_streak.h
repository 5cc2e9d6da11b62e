#pragma once
// ProfileStreak: what the profile sheet reads of the journey summary: whether journeys are on and
// the current streak. The root adapts the signed-in user's journey to it.
#include <QString>
#include <optional>

namespace osvara::profile {

struct ProfileStreak {
    bool enabled = true;
    int current = 0;

    // The streak link's label; none when the link is hidden (journeys off). No summary yet reads
    // "Your journey".
    static std::optional<QString> labelOf(const std::optional<ProfileStreak> &streak);
};

} // namespace osvara::profile
