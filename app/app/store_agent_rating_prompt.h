#pragma once
// StoreAgentRatingPrompt: the rating prompt over the store's reviews, through the signed-in user's
// one registry of AgentReviewController, so that the prompt and the agent page share a pack's ratings.
#include "feature/chat/controller/page/agent_rating_prompt.h"
#include "feature/store/controller/agent_review_registry.h"

#include <memory>

namespace osvara::app {

class StoreAgentRatingPrompt final : public chat::AgentRatingPrompt {
public:
    explicit StoreAgentRatingPrompt(std::shared_ptr<store::AgentReviewRegistry> registry);

    core::Future<bool> load(const QString &packId) override;
    core::Future<core::Done> markPromptShown(const QString &packId) override;
    core::Future<bool> save(const QString &packId, int rating) override;

    // The pack's controller from the registry (the id trimmed).
    std::shared_ptr<store::AgentReviewController> reviews(const QString &packId);

private:
    std::shared_ptr<store::AgentReviewRegistry> _registry;
};

} // namespace osvara::app
