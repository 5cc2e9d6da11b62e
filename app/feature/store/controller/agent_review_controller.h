#pragma once
// AgentReviewController: one agent's ratings: it loads the first page of the agent's reviews with
// the viewer's block, loads further pages, saves and deletes the viewer's review and reloads,
// reports another user's review, and tells the store that the rating prompt was shown. A failure the
// client raises (no JSON, a 500) ends an operation as a failed reply does. Every change replaces
// the state and emits changed once. UI thread only.
#include "feature/store/model/agent_review_page.h"
#include "feature/store/model/network/service_network_service.h"

#include <QObject>
#include <optional>

namespace osvara::store {

struct AgentReviewState {
    std::optional<AgentReviewPage> page;
    bool isLoading = false;     // the first page loads and nothing is shown yet
    bool isLoadingMore = false; // a further page loads
    bool isSubmitting = false;  // a save or a delete runs
    std::optional<QString> errorMessage;

    struct Changes {
        std::optional<std::optional<AgentReviewPage>> page = {};
        std::optional<bool> isLoading = {};
        std::optional<bool> isLoadingMore = {};
        std::optional<bool> isSubmitting = {};
        std::optional<QString> errorMessage = {};
        bool clearError = false;
    };
    // Each field given replaces its value; the error goes only with clearError.
    AgentReviewState copyWith(const Changes &changes) const;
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
    // Appends the next page's reviews; does nothing without a cursor or while a page loads.
    core::Future<core::Done> loadMore();
    // Completes when the store answered, whatever it said; the state does not change.
    core::Future<core::Done> markPromptShown();
    // Saves a rating of 1 to 5 and the optional text, then reloads; false (with the store's error,
    // or "Rating could not be saved." without a reply) when it was not saved.
    core::Future<bool> save(int rating, const std::optional<QString> &text = std::nullopt);
    // Deletes the viewer's review, then reloads; false with "Review could not be deleted.".
    core::Future<bool> deleteReview();
    // True only when the store accepted the report; the state does not change.
    core::Future<bool> report(const QString &reviewId, const QString &reason);

signals:
    void changed();

private:
    void setState(AgentReviewState next);

    ServiceNetworkService &_service;
    QString _packId;
    AgentReviewState _state;
};

} // namespace osvara::store
