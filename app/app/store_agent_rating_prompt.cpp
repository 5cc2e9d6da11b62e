#include "app/store_agent_rating_prompt.h"

namespace osvara::app {

StoreAgentRatingPrompt::StoreAgentRatingPrompt(store::ServiceNetworkService &service) : _service(service) {}

store::AgentReviewController &StoreAgentRatingPrompt::reviews(const QString &packId)
{
    const QString id = packId.trimmed();
    auto &slot = _reviews[id];
    if (!slot)
        slot = std::make_shared<store::AgentReviewController>(_service, id);
    return *slot;
}

core::Future<bool> StoreAgentRatingPrompt::load(const QString &packId)
{
    store::AgentReviewController &controller = reviews(packId);
    return controller.load().then(&controller, [&controller](const core::Done &) {
        const auto &page = controller.state().page;
        return page && page->shouldPrompt;
    });
}

core::Future<core::Done> StoreAgentRatingPrompt::markPromptShown(const QString &packId)
{
    return reviews(packId).markPromptShown();
}

core::Future<bool> StoreAgentRatingPrompt::save(const QString &packId, int rating)
{
    return reviews(packId).save(rating);
}

} // namespace osvara::app
