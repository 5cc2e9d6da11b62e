/*
 * Formats sizes, counts and ratings as short texts. Sizes and counts pick their unit by the raw
 * value before rounding, so a value just under a step keeps the smaller unit: 1048575 bytes give
 * "1024.0 KB".
 */
#include "feature/store/model/store_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// Ten and above the nearest integer, below one decimal; a trailing ".0" dropped.
QString compactNumber(double value, const QString &suffix)
{
    // A count of 9960 arrives as 9.96 and gives "10.0", then "10K"; 12500 arrives as 12.5, which
    // rounds away from zero to "13K".
    QString text = value >= 10 ? QString::number(qint64(std::round(value))) : oneDecimal(value);
    if (text.endsWith(u".0"_s))
        text.chop(2);
    return text + suffix;
}

} // namespace

QString formatByteSize(qint64 bytes)
{
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    if (bytes >= gb)
        return oneDecimal(double(bytes) / double(gb)) + u" GB"_s;
    if (bytes >= mb)
        return oneDecimal(double(bytes) / double(mb)) + u" MB"_s;
    if (bytes < kb)
        return QString::number(bytes) + u" B"_s;
    return oneDecimal(double(bytes) / double(kb)) + u" KB"_s;
}

QString formatCompactStoreCount(qint64 count)
{
    const qint64 n = std::max<qint64>(count, 0);
    if (n < 1000)
        return QString::number(n);
    if (n < 1000000)
        return compactNumber(double(n) / 1000.0, u"K"_s);
    return compactNumber(double(n) / 1000000.0, u"M"_s);
}

QString formatAgentRatingSummary(const AgentStoreMetrics &metrics)
{
    // The average is tested first because it is dereferenced below; 4.6 with 1234 ratings gives
    // "4.6 ★ (1.2K)".
    if (!metrics.ratingAverage() || metrics.ratingCount() == 0)
        return {};
    return oneDecimal(*metrics.ratingAverage()) + u" ★ ("_s + formatCompactStoreCount(metrics.ratingCount()) +
           u")"_s;
}

} // namespace osvara::store
