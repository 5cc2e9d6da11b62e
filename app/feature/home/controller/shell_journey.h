#pragma once
// What the shell uses of the journey: its refresh, claiming a streak milestone, acknowledging it
// and posting journey events. The root adapts the signed-in user's journey to it.
#include "core/async/future.h"
#include "feature/journey/journey_milestone.h"

#include <QString>
#include <optional>

namespace osvara::home {

class ShellJourney {
public:
    virtual ~ShellJourney() = default;
    // Refreshes the journey summary; later calls while one runs share it.
    virtual core::Future<core::Done> load() = 0;
    // The next streak milestone, or none (also on failure).
    virtual core::Future<std::optional<journey::JourneyMilestone>> claimMilestone() = 0;
    // Failures are swallowed.
    virtual core::Future<core::Done> acknowledgeMilestone(const journey::JourneyMilestone &milestone) = 0;
    virtual void event(const QString &name, const std::optional<QString> &conversationId) = 0;
};

} // namespace osvara::home
