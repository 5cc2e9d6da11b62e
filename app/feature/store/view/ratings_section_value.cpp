/*
 * Flattens the review state and its computed summary into one value for the ratings section. The
 * load and submit flags are set first; the rest is filled from the page when there is one. Rows
 * and reviews become maps whose keys are the names the delegates read.
 */
#include "feature/store/view/ratings_section_value.h"

#include "feature/store/model/ratings_summary.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

RatingsSectionValue RatingsSectionValue::of(const AgentReviewState &state, bool reportable)
{
    RatingsSectionValue v;
    // A reload with a page already present does not count as loading, so the reviews stay on show.
    v.loading = state.isLoading && !state.page;
    v.visible = state.page.has_value();
    v.loadingMore = state.isLoadingMore;
    v.submitting = state.isSubmitting;
    // Without a page the remaining fields keep their defaults: empty lists and texts, and no right
    // to rate.
    if (!state.page)
        return v;
    const AgentReviewPage &page = *state.page;
    const RatingsSummary summary = RatingsSummary::of(page);
    v.hasMore = page.nextCursor.has_value();
    v.averageText = summary.averageText;
    v.averageCaption = summary.averageCaption;
    for (const RatingDistributionRow &row : summary.rows)
        v.rows.append(QVariantMap{{u"stars"_s, row.stars},
                                  {u"starsText"_s, row.starsText},
                                  {u"count"_s, row.count},
                                  {u"fraction"_s, row.fraction}});
    v.countLine = summary.countLine;
    v.canRate = page.canRate;
    v.hasOwnReview = page.currentReview.has_value();
    v.rateLabel = v.hasOwnReview ? u"Edit review"_s : u"Add rating"_s;
    v.eligibility =
        page.eligibilityMessage.isEmpty() ? u"Install this agent to rate it."_s : page.eligibilityMessage;
    // The viewer's own review is not reportable, even when the page accepts reports.
    for (const ReviewTileValue &tile : summary.reviews)
        v.reviews.append(QVariantMap{{u"id"_s, tile.id},
                                     {u"name"_s, tile.name},
                                     {u"initial"_s, tile.initial},
                                     {u"avatarUrl"_s, tile.avatarUrl},
                                     {u"starsLine"_s, tile.starsLine},
                                     {u"text"_s, tile.text},
                                     {u"reportable"_s, reportable && !tile.isMine}});
    return v;
}

} // namespace osvara::store
