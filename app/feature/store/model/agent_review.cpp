/*
 * Builds a review from JSON field by field, falling back to a default for an unusable rating or
 * reviewer instead of rejecting the whole review.
 */
#include "feature/store/model/agent_review.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::store {

AgentReview AgentReview::fromJson(const JsonObject &json)
{
    AgentReview r;
    r.id = json::text(json.value(u"id"_s));
    const qint64 rating = json::wholeNumberText(json.value(u"rating"_s)).value_or(0);
    // Checked before narrowing: 3000000000 fits qint64 but not int, so it reads 0.
    r.rating = rating < std::numeric_limits<int>::min() || rating > std::numeric_limits<int>::max()
                   ? 0
                   : int(rating);
    r.text = json::text(json.value(u"text"_s));
    if (const JsonValue reviewer = json.value(u"reviewer"_s); reviewer.isMap())
        r.reviewer = AgentReviewer::fromJson(reviewer.toMap());
    r.isMine = json.value(u"isMine"_s).isTrue();
    return r;
}

} // namespace osvara::store
