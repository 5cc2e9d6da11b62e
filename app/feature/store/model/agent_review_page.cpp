/*
 * Turns a reviews reply into a page value, and copies and compares such pages. Parsing starts from
 * a default page and overwrites what the reply supplies, so a malformed metrics, distribution or
 * current review leaves that default in place. Permissions come from the nested viewer object,
 * while the cursor and the write switch sit on the page itself.
 */
#include "feature/store/model/agent_review_page.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::store {

AgentReviewPage AgentReviewPage::fromPayload(const JsonObject &page)
{
    AgentReviewPage p;
    if (const JsonValue metrics = page.value(u"metrics"_s); metrics.isMap())
        p.metrics = AgentStoreMetrics::fromJson(metrics.toMap());
    if (const JsonValue distribution = page.value(u"distribution"_s); distribution.isMap()) {
        const JsonObject counts = distribution.toMap();
        for (int stars = 1; stars <= 5; ++stars) {
            const qint64 count = json::wholeNumberText(counts.value(QString::number(stars))).value_or(0);
            // A distribution object fills all five keys: with only "5": 12 given, star 5 maps to
            // 12 and stars 1 to 4 to 0. Negative or oversized counts also become 0.
            p.distribution.insert(stars,
                                  count < 0 || count > std::numeric_limits<int>::max() ? 0 : int(count));
        }
    }
    const JsonObject viewer = json::object(page.value(u"viewer"_s));
    p.canRate = viewer.value(u"canRate"_s).isTrue();
    p.eligibilityMessage = json::text(viewer.value(u"eligibilityMessage"_s));
    if (const JsonValue current = viewer.value(u"currentReview"_s); current.isMap())
        p.currentReview = AgentReview::fromJson(current.toMap());
    for (const JsonObject &review : json::objects(page.value(u"reviews"_s)))
        p.reviews.append(AgentReview::fromJson(review));
    if (const auto cursor = json::asText(page.value(u"nextCursor"_s)); cursor && !cursor->trimmed().isEmpty())
        p.nextCursor = *cursor;
    p.shouldPrompt = viewer.value(u"shouldPrompt"_s).isTrue();
    // An absent flag leaves writing enabled, whereas an absent canRate or shouldPrompt reads as
    // false.
    p.writesEnabled = !page.value(u"writesEnabled"_s).isFalse();
    return p;
}

AgentReviewPage AgentReviewPage::copyWith(QList<AgentReview> otherReviews) const
{
    AgentReviewPage copy = *this;
    // Only the list changes; the cursor, metrics and viewer flags still describe the page copied
    // from.
    copy.reviews = std::move(otherReviews);
    return copy;
}

bool AgentReviewPage::operator==(const AgentReviewPage &other) const
{
    // Metrics count as equal when these three getters agree. The comparison is written by hand, so
    // a new page field takes part only once added below.
    const auto sameMetrics = [](const AgentStoreMetrics &a, const AgentStoreMetrics &b) {
        return a.installCount() == b.installCount() && a.ratingAverage() == b.ratingAverage() &&
               a.ratingCount() == b.ratingCount();
    };
    return sameMetrics(metrics, other.metrics) && distribution == other.distribution &&
           canRate == other.canRate && eligibilityMessage == other.eligibilityMessage &&
           currentReview == other.currentReview && reviews == other.reviews &&
           nextCursor == other.nextCursor && shouldPrompt == other.shouldPrompt &&
           writesEnabled == other.writesEnabled;
}

} // namespace osvara::store
