#pragma once
// AgentReviewController: one agent's ratings as the chat's rating prompt uses them: it loads the
// first page of the agent's reviews with the viewer's block, tells the store that the prompt was
// shown, and saves the viewer's rating and reloads. Every change replaces the state and emits
// changed once. UI thread only.
#include "feature/store/model/network/service_network_service.h"

#include <QObject>
#include <optional>

namespace osvara::store {

// The parts of a review page the rating prompt reads, each as the store's reader takes it.
struct AgentReviewPage {
    bool shouldPrompt = false;  // viewer "shouldPrompt": only the boolean true
    bool canRate = false;       // viewer "canRate": only the boolean true
    bool writesEnabled = true;  // page "writesEnabled": false only for the boolean false
    QString eligibilityMessage; // viewer "eligibilityMessage", as text
    int currentRating = 0;      // the viewer's own review's "rating" as a whole number; 0 without one
    int reviewCount = 0;        // the object elements of "reviews"

    static AgentReviewPage fromPayload(const JsonObject &page);
    bool operator==(const AgentReviewPage &) const = default;
};

struct AgentReviewState {
    std::optional<AgentReviewPage> page;
    bool isLoading = false; // the first page loads and nothing is shown yet
    bool isSubmitting = false;
    std::optional<QString> errorMessage;
    bool operator==(const AgentReviewState &) const = default;
};

class AgentReviewController : public QObject {
    Q_OBJECT
public:
    // The service outlives the controller.
    AgentReviewController(ServiceNetworkService &service, QString packId, QObject *parent = nullptr);

    const AgentReviewState &state() const { return _state; }
    const QString &packId() const { return _packId; }

    // Loads the first page; a failure keeps the page held before and says "Ratings could not be loaded.".
    core::Future<core::Done> load();
    // Completes when the store answered, whatever it said; the state does not change.
    core::Future<core::Done> markPromptShown();
    // Saves a rating of 1 to 5 and the optional text, then reloads; false (with the store's error,
    // or "Rating could not be saved." without a reply) when it was not saved.
    core::Future<bool> save(int rating, const std::optional<QString> &text = std::nullopt);

signals:
    void changed();

private:
    void setState(AgentReviewState next);

    ServiceNetworkService &_service;
    QString _packId;
    AgentReviewState _state;
};

} // namespace osvara::store
