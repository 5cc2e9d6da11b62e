#pragma once
// RatingsSectionValue: what the ratings section draws, decided from the ratings' state: whether it
// shows, its skeleton, the summary, the distribution rows (5 stars first), the reviews and what the
// viewer may do. Rows and reviews are lists of plain maps for the delegates.
#include "feature/store/controller/agent_review_controller.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

struct RatingsSectionValue {
    Q_GADGET
    QML_VALUE_TYPE(ratingsSectionValue)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool hasMore MEMBER hasMore)
    Q_PROPERTY(bool loadingMore MEMBER loadingMore)
    Q_PROPERTY(QString averageText MEMBER averageText)
    Q_PROPERTY(QString averageCaption MEMBER averageCaption)
    Q_PROPERTY(QVariantList rows MEMBER rows)
    Q_PROPERTY(QString countLine MEMBER countLine)
    Q_PROPERTY(bool canRate MEMBER canRate)
    Q_PROPERTY(QString rateLabel MEMBER rateLabel)
    Q_PROPERTY(bool hasOwnReview MEMBER hasOwnReview)
    Q_PROPERTY(bool submitting MEMBER submitting)
    Q_PROPERTY(QString eligibility MEMBER eligibility)
    Q_PROPERTY(QVariantList reviews MEMBER reviews)
public:
    bool visible = false;
    bool loading = false;
    bool hasMore = false;
    bool loadingMore = false;
    QString averageText;
    QString averageCaption;
    QVariantList rows; // {stars, starsText, count, fraction}
    QString countLine;
    bool canRate = false;
    QString rateLabel;
    bool hasOwnReview = false;
    bool submitting = false;
    QString eligibility;
    QVariantList reviews; // {id, name, initial, avatarUrl, starsLine, text, reportable}

    // reportable: a report handler is given (none on the skill page).
    static RatingsSectionValue of(const AgentReviewState &state, bool reportable);
    bool operator==(const RatingsSectionValue &) const = default;
};

} // namespace osvara::store
