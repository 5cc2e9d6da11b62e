#pragma once
// RatingsSummary: what the ratings section and the metrics row show for a page of ratings: the
// average and its caption, the five distribution rows (5 stars first), the count line and the
// written reviews as tiles. Ratings outside 0..5 and counts above the total are clamped, so that
// neither a star line nor a bar can overflow.
#include "feature/store/model/agent_review_page.h"

#include <QList>
#include <QString>

namespace osvara::store {

struct RatingDistributionRow {
    int stars = 0;
    QString starsText; // that many "★"
    qint64 count = 0;
    double fraction = 0; // 0..1 of the total; 0 when the total is 0
    bool operator==(const RatingDistributionRow &) const = default;
};

struct ReviewTileValue {
    QString id;
    QString name;
    QString initial; // the name's first character in upper case; empty without a name
    QString avatarUrl;
    QString starsLine; // filled then hollow stars, five in all
    QString text;      // empty when blank
    bool isMine = false;
    bool operator==(const ReviewTileValue &) const = default;
};

struct MetricsRowValue {
    QString ratingValue; // "4.5", or "—"
    QString ratingLabel; // "NO RATINGS", "1 RATING", "1.5K RATINGS"
    bool ratingStar = false;
    QString countValue; // the compact install or owner count
    bool operator==(const MetricsRowValue &) const = default;
};

struct RatingsSummary {
    QString averageText;    // one decimal, or "—"
    QString averageCaption; // "out of 5" or "Not rated yet"
    QList<RatingDistributionRow> rows;
    QString countLine; // "1 rating", "1500 ratings"
    QList<ReviewTileValue> reviews;

    static RatingsSummary of(const AgentReviewPage &page);
    static MetricsRowValue metricsOf(const AgentStoreMetrics &metrics);
    // rating times "★" then the rest of five as "☆", the rating clamped to 0..5.
    static QString starsLine(int rating);
    static ReviewTileValue tileOf(const AgentReview &review);
};

} // namespace osvara::store
