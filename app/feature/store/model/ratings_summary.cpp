/*
 * Turns ratings data into texts and numbers ready to draw. The section is built from a page, each
 * review passing through the tile builder and its star line; the metrics row is built separately
 * but formats its average the same way.
 */
#include "feature/store/model/ratings_summary.h"

#include "feature/store/model/store_format.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

QString averageOf(const std::optional<double> &average)
{
    if (!average)
        return u"—"_s;
    // Clamped before formatting: 5.3 shows "5.0" and -1 shows "0.0".
    return QString::number(std::clamp(*average, 0.0, 5.0), 'f', 1);
}

} // namespace

QString RatingsSummary::starsLine(int rating)
{
    // The clamp also keeps both repeat counts from going negative: 7 gives five filled stars, -2
    // five hollow ones.
    const int filled = std::clamp(rating, 0, 5);
    return QString(filled, QChar(0x2605)) + QString(5 - filled, QChar(0x2606));
}

ReviewTileValue RatingsSummary::tileOf(const AgentReview &review)
{
    ReviewTileValue t;
    t.id = review.id;
    t.name = review.reviewer.firstName;
    t.initial = t.name.isEmpty() ? QString() : t.name.left(1).toUpper();
    t.avatarUrl = review.reviewer.avatarUrl;
    t.starsLine = starsLine(review.rating);
    // Only the test trims; a text that is not blank keeps its outer spaces.
    t.text = review.text.trimmed().isEmpty() ? QString() : review.text;
    t.isMine = review.isMine;
    return t;
}

MetricsRowValue RatingsSummary::metricsOf(const AgentStoreMetrics &metrics)
{
    MetricsRowValue v;
    v.ratingValue = averageOf(metrics.ratingAverage());
    // The star and the label depend on the average being present, not on the count, so a count
    // without an average still reads "NO RATINGS".
    v.ratingStar = metrics.ratingAverage().has_value();
    if (!metrics.ratingAverage())
        v.ratingLabel = u"NO RATINGS"_s;
    else
        v.ratingLabel = formatCompactStoreCount(metrics.ratingCount()) + u' ' +
                        (metrics.ratingCount() == 1 ? u"RATING"_s : u"RATINGS"_s);
    v.countValue = formatCompactStoreCount(metrics.installCount());
    return v;
}

RatingsSummary RatingsSummary::of(const AgentReviewPage &page)
{
    RatingsSummary s;
    // A negative count becomes 0, which the caption, the bars and the count line then share.
    const qint64 total = std::max<qint64>(0, page.metrics.ratingCount());
    s.averageText = averageOf(page.metrics.ratingAverage());
    s.averageCaption = total != 0 ? u"out of 5"_s : u"Not rated yet"_s;
    for (int stars = 5; stars >= 1; --stars) {
        RatingDistributionRow row;
        row.stars = stars;
        row.starsText = QString(stars, QChar(0x2605));
        row.count = std::max<qint64>(0, page.distribution.value(stars, 0));
        // The test avoids dividing by zero. With a total of 4, a count of 3 gives 0.75, and a
        // count of 6 gives 1.0 while the row's count stays 6.
        row.fraction = total > 0 ? std::clamp(double(row.count) / double(total), 0.0, 1.0) : 0.0;
        s.rows.append(row);
    }
    s.countLine = QString::number(total) + (total == 1 ? u" rating"_s : u" ratings"_s);
    for (const AgentReview &review : page.reviews)
        s.reviews.append(tileOf(review));
    return s;
}

} // namespace osvara::store
