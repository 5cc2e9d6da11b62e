#pragma once
// StoreAgentRatingPrompt: the rating prompt over the store's reviews, one AgentReviewController per
// pack id, kept for the life of the prompt so that a pack's ratings stay loaded.
#include "feature/chat/controller/page/agent_rating_prompt.h"
#include "feature/store/controller/agent_review_controller.h"

#include <QHash>
#include <memory>

namespace osvara::app {

class StoreAgentRatingPrompt final : public chat::AgentRatingPrompt {
public:
    // The service outlives the prompt.
    explicit StoreAgentRatingPrompt(store::ServiceNetworkService &service);

    core::Future<bool> load(const QString &packId) override;
    core::Future<core::Done> markPromptShown(const QString &packId) override;
    core::Future<bool> save(const QString &packId, int rating) override;

    // The pack's controller (the id trimmed), made at its first use.
    store::AgentReviewController &reviews(const QString &packId);

private:
    store::ServiceNetworkService &_service;
    QHash<QString, std::shared_ptr<store::AgentReviewController>> _reviews;
};

} // namespace osvara::app
