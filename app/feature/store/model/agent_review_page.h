#pragma once
// AgentReviewPage: one page of an agent's reviews with its rating metrics, the distribution of
// stars and what the signed-in viewer may do.
#include "feature/store/model/agent_review.h"
#include "feature/store/model/agent_store_metrics.h"

#include <QList>
#include <QMap>

namespace osvara::store {

struct AgentReviewPage {
    AgentStoreMetrics metrics;
    // Stars 1 to 5 to their counts when the reply had a distribution object; else empty.
    QMap<int, int> distribution;
    bool canRate = false;       // viewer "canRate": only the boolean true
    QString eligibilityMessage; // viewer "eligibilityMessage", as text
    std::optional<AgentReview> currentReview;
    QList<AgentReview> reviews;
    std::optional<QString> nextCursor; // none when blank; otherwise untrimmed
    bool shouldPrompt = false;         // viewer "shouldPrompt": only the boolean true
    bool writesEnabled = true;         // false only for the boolean false

    static AgentReviewPage fromPayload(const JsonObject &page);
    // The same page showing other reviews.
    AgentReviewPage copyWith(QList<AgentReview> otherReviews) const;
    bool operator==(const AgentReviewPage &other) const;
};

} // namespace osvara::store
