/*
 * Hands out one shared controller for each trimmed pack id.
 */
#include "feature/store/controller/agent_review_registry.h"

namespace osvara::store {

std::shared_ptr<AgentReviewController> AgentReviewRegistry::controller(const QString &packId)
{
    const QString id = packId.trimmed();
    // An unknown id inserts an empty pointer, filled below.
    auto &slot = _controllers[id];
    if (!slot)
        slot = std::make_shared<AgentReviewController>(_service, id);
    return slot;
}

} // namespace osvara::store
