#pragma once
// The shell's journey: whatever the journey scope holds for the user signed in now.
#include "feature/home/controller/shell_journey.h"

namespace osvara::journey {
class JourneyScope;
}

namespace osvara {

class JourneyShellAdapter final : public home::ShellJourney {
public:
    // The scope outlives the adapter.
    explicit JourneyShellAdapter(journey::JourneyScope &scope);

    core::Future<core::Done> load() override;
    core::Future<std::optional<journey::JourneyMilestone>> claimMilestone() override;
    core::Future<core::Done> acknowledgeMilestone(const journey::JourneyMilestone &milestone) override;
    void event(const QString &name, const std::optional<QString> &conversationId) override;

private:
    journey::JourneyScope &_scope;
};

} // namespace osvara
