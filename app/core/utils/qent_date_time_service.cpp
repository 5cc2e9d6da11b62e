/*
 * Turns a moment into a short label by its distance from today's midnight in the chosen zone, not
 * from the current time. The one-argument form fills a default context with the replaceable clock
 * and passes it on; the other form does the work.
 */
#include "core/utils/qent_date_time_service.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

// Holds the replacement clock; while it is empty, the system clock is used.
std::function<QDateTime()> &clockSlot()
{
    static std::function<QDateTime()> clock;
    return clock;
}

constexpr qint64 dayMs = 86'400'000;

} // namespace

QString QentDateTimeService::timeFormat(const QLocale &locale)
{
    return locale.timeFormat(QLocale::ShortFormat);
}

QString QentDateTimeService::dateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Short formats of several locales carry a two-digit year; the label shows the full year.
    static const QRegularExpression twoDigitYear(u"(?<!y)yy(?!y)"_s);
    // The lookarounds match only a lone pair: "dd.MM.yy" becomes "dd.MM.yyyy", while an existing
    // "yyyy" is left as it is.
    format.replace(twoDigitYear, u"yyyy"_s);
    return format;
}

QString QentDateTimeService::weekdayFormat()
{
    return u"dddd"_s;
}

void QentDateTimeService::setClock(std::function<QDateTime()> clock)
{
    clockSlot() = std::move(clock);
}

QString QentDateTimeService::dateTimeFromNow(const std::optional<QDateTime> &moment)
{
    Context context;
    context.now = clockSlot();
    return dateTimeFromNow(moment, context);
}

QString QentDateTimeService::dateTimeFromNow(const std::optional<QDateTime> &moment, const Context &context)
{
    if (!moment || !moment->isValid())
        return {};
    const QTimeZone zone = context.zone.isValid() ? context.zone : QTimeZone::systemTimeZone();
    const QDateTime now = context.now ? context.now() : QDateTime::currentDateTime();
    if (!now.isValid())
        return {};
    const QDateTime local = moment->toTimeZone(zone);
    const QDateTime todayStart(now.toTimeZone(zone).date(), QTime(0, 0), zone);
    if (!todayStart.isValid())
        return {};
    const qint64 momentMs = local.toMSecsSinceEpoch();
    const qint64 todayMs = todayStart.toMSecsSinceEpoch();
    // There is no upper bound, so a moment after today also gets its time of day.
    if (momentMs >= todayMs)
        return context.locale.toString(local, timeFormat(context.locale));
    // Yesterday starts 24 hours before today's midnight, whatever the length of the day was.
    if (momentMs >= todayMs - dayMs)
        return u"yesterday"_s;
    // Yesterday is already handled, so days is at least 1. On a Wednesday, Monday 18:00 lies 30
    // hours before midnight, giving 1 and the label "Monday". Exactly 168 hours gives 7 and the
    // date, so today's weekday name appears only for moments less than a week before midnight.
    const qint64 days = (todayMs - momentMs) / dayMs;
    if (days >= 7)
        return context.locale.toString(local, dateFormat(context.locale));
    return context.locale.toString(local, weekdayFormat());
}

} // namespace osvara::core
