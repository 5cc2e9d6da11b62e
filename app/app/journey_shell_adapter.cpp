/*
 * Forwards the shell's journey calls to the scope's controller, which is asked for anew in each
 * call and never kept, so that after a change of user the next call reaches whichever controller
 * the scope gives then.
 */
#include "app/journey_shell_adapter.h"

#include "feature/journey/journey_scope.h"

namespace osvara {

JourneyShellAdapter::JourneyShellAdapter(journey::JourneyScope &scope) : _scope(scope) {}

core::Future<core::Done> JourneyShellAdapter::load()
{
    return _scope.controller()->load();
}

core::Future<std::optional<journey::JourneyMilestone>> JourneyShellAdapter::claimMilestone()
{
    return _scope.controller()->claimMilestone();
}

core::Future<core::Done> JourneyShellAdapter::acknowledgeMilestone(const journey::JourneyMilestone &milestone)
{
    return _scope.controller()->acknowledgeMilestone(milestone);
}

void JourneyShellAdapter::event(const QString &name, const std::optional<QString> &conversationId)
{
    _scope.controller()->event(name, conversationId);
}

} // namespace osvara
