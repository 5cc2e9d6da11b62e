#pragma once
// AgentReviewRegistry: the signed-in user's AgentReviewController per pack id, shared by the chat's
// rating prompt and the agent page. Emptied at logout, so that the next user never sees the
// previous one's review; a controller still held elsewhere lives on, detached from the registry.
#include "feature/store/controller/agent_review_controller.h"

#include <QHash>
#include <memory>

namespace osvara::store {

class AgentReviewRegistry {
public:
    // The service outlives the registry.
    explicit AgentReviewRegistry(ServiceNetworkService &service) : _service(service) {}

    // The pack's controller (the id trimmed), made at its first use.
    std::shared_ptr<AgentReviewController> controller(const QString &packId);
    // Forgets every controller.
    void clear() { _controllers.clear(); }
    qsizetype size() const { return _controllers.size(); }

private:
    ServiceNetworkService &_service;
    QHash<QString, std::shared_ptr<AgentReviewController>> _controllers;
};

} // namespace osvara::store
