/*
 * Forwards the chat's rating prompt to a pack's review controller, looked up in the registry anew
 * for each call. The shared pointer captured in each continuation keeps that controller alive
 * until its future completes.
 */
#include "app/store_agent_rating_prompt.h"

namespace osvara::app {

StoreAgentRatingPrompt::StoreAgentRatingPrompt(std::shared_ptr<store::AgentReviewRegistry> registry)
    : _registry(std::move(registry))
{}

std::shared_ptr<store::AgentReviewController> StoreAgentRatingPrompt::reviews(const QString &packId)
{
    return _registry->controller(packId);
}

core::Future<bool> StoreAgentRatingPrompt::load(const QString &packId)
{
    // The controller is held until its load ends, even when a logout empties the registry meanwhile.
    auto controller = reviews(packId);
    return controller->load().then(controller.get(), [controller](const core::Done &) {
        // The answer comes from the state the load left behind; no page there means no prompt.
        const auto &page = controller->state().page;
        return page && page->shouldPrompt;
    });
}

core::Future<core::Done> StoreAgentRatingPrompt::markPromptShown(const QString &packId)
{
    auto controller = reviews(packId);
    // The continuation is empty on purpose: it exists for its capture alone.
    return controller->markPromptShown().then(controller.get(), [controller](const core::Done &) {});
}

core::Future<bool> StoreAgentRatingPrompt::save(const QString &packId, int rating)
{
    auto controller = reviews(packId);
    return controller->save(rating).then(controller.get(), [controller](bool saved) { return saved; });
}

} // namespace osvara::app
