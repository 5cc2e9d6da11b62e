#pragma once
// CreatorSkillRecord: a creator's skill as the store describes it (the public details, or the
// record an owned row carries), read leniently: absent or mistyped keys give their defaults,
// numbers are truncated to integers, examples that are not texts or are blank are skipped, and
// only valid showcase items are kept (at most 3). The ratings feed the ratings section.
#include "feature/store/model/agent_review_page.h"
#include "feature/store/model/service_showcase_item.h"

#include <QStringList>

namespace osvara::store {

struct CreatorSkillRecord {
    QString title;
    QString summary;
    QString details; // Markdown
    QString category = QStringLiteral("Productivity");
    QString creatorName = QStringLiteral("Creator");
    qint64 version = 1;
    qint64 priceCents = 0;
    qint64 priceCredits = 0;
    QString logoUrl; // "logoUrl", else "coverUrl"
    QStringList examples;
    QList<ServiceShowcaseItem> showcase;
    qint64 ownerCount = 0;
    bool hasReview = false; // the record carries a "review" object
    std::optional<double> ratingAverage;
    qint64 ratingCount = 0;
    QList<qint64> distribution; // 1 to 5 stars, five counts
    QList<AgentReview> reviews;

    static CreatorSkillRecord fromJson(const JsonObject &json);
    // The description as one line of plain text; the summary when nothing is left.
    QString plainDetails() const;
    static QString plainDetails(const QString &markdown, const QString &summary);
    // The ratings as a review page: owner count as installs, no viewer, no further pages.
    AgentReviewPage reviewPage(bool canRate, const std::optional<AgentReview> &mine) const;
};

} // namespace osvara::store
