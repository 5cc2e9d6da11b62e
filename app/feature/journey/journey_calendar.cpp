/*
 * Turns journey data into ready-made display values: keys, labels, initials, shades and opacities.
 * Days are matched by their "yyyy-MM-dd" keys, which link the calendar cells to the snapshot's
 * active days and counts. The functions hold no state and take today or now as arguments, so equal
 * input gives equal output, apart from the local time zone used for work dates.
 */
#include "feature/journey/journey_calendar.h"

#include <QJsonArray>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::journey {

namespace {

const QStringList kInitials = {u"M"_s, u"T"_s, u"W"_s, u"T"_s, u"F"_s, u"S"_s, u"S"_s};

QString initialOf(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7, hence the shift by one: Wednesday is 3 and takes entry 2,
    // "W".
    return date.isValid() ? kInitials.value(date.dayOfWeek() - 1) : QString();
}

} // namespace

JourneyStrip JourneyStrip::of(const QDate &month, const QDate &today, const QString &trackingStartDay,
                              const QSet<QString> &activeDays, const QHash<QString, int> &counts)
{
    JourneyStrip strip;
    const QDate first(month.year(), month.month(), 1);
    const int n = first.daysInMonth();
    // Rounds up so that two rows hold the whole month: 31 days give 16 columns and 32 cells, the
    // last one empty, while 28 days give 14 columns and no empty cell.
    strip.columns = (n + 1) / 2;
    const QString todayKey = calendar::dayKey(today);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < strip.columns; ++column) {
            JourneyStripCell cell;
            cell.row = row;
            cell.column = column;
            // The second row continues where the first ends: with 16 columns, row 1 column 0 is
            // day 17.
            const int day = row * strip.columns + column + 1;
            if (day <= n) {
                cell.day = day;
                cell.key = calendar::dayKey(first.addDays(day - 1));
                cell.active = activeDays.contains(cell.key);
                // An active day without a recorded count is taken as one message.
                cell.count = counts.value(cell.key, cell.active ? 1 : 0);
                // Keys compare as text, which matches date order because year, month and day are
                // zero-padded and run from largest to smallest: "2026-03-09" sorts before
                // "2026-03-10". Today itself and the start day both count as tracked.
                cell.outsideTracking =
                    cell.key > todayKey || (!trackingStartDay.isEmpty() && cell.key < trackingStartDay);
                // Counts 0 and 1 give shade 1, 2 to 4 give shade 2, and 5 or more give shade 3. An
                // inactive day stays at 0 whatever its count.
                if (cell.active)
                    cell.shade = cell.count < 2 ? 1 : cell.count < 5 ? 2 : 3;
                cell.label = cell.key + u": "_s;
                if (cell.active)
                    cell.label += QString::number(cell.count) + u' ' +
                                  (cell.count == 1 ? u"message"_s : u"messages"_s) +
                                  u" sent in linked work"_s;
                else
                    cell.label += cell.outsideTracking ? u"not tracked"_s : u"no linked work"_s;
            }
            strip.cells << cell;
        }
    }
    return strip;
}

namespace calendar {

QString dayKey(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QString monthKey(const QDate &date)
{
    return date.toString(u"yyyy-MM"_s);
}

QString monthLabel(const QDate &month)
{
    return QLocale(QLocale::English).monthName(month.month()) + u' ' + QString::number(month.year());
}

QDate todayOf(const QString &key, const QDate &fallback)
{
    const QDate d = QDate::fromString(key, Qt::ISODate);
    return d.isValid() ? d : fallback;
}

QString messageCountLabel(int count)
{
    return QString::number(count) + u' ' + (count == 1 ? u"message"_s : u"messages"_s) + u" sent"_s;
}

QString workDateLabel(const QDateTime &date, const QDateTime &now)
{
    const QDateTime local = date.toLocalTime();
    // A date later than now gives a negative number and so reads "Now". Each unit is cut down, not
    // rounded: 5400 seconds give "1h". From exactly seven days on, the month and day are shown.
    const qint64 seconds = local.secsTo(now.toLocalTime());
    if (seconds < 60)
        return u"Now"_s;
    if (seconds < 3600)
        return QString::number(seconds / 60) + u'm';
    if (seconds < 86400)
        return QString::number(seconds / 3600) + u'h';
    if (seconds < 7 * 86400)
        return QString::number(seconds / 86400) + u'd';
    return QLocale(QLocale::English).monthName(local.date().month(), QLocale::ShortFormat) + u' ' +
           QString::number(local.date().day());
}

QList<JourneyWeekDay> week(const JourneySnapshot &snapshot, const QDate &fallbackToday)
{
    QList<JourneyWeekDay> out;
    const QJsonValue given = snapshot.streak.value(u"week"_s);
    // The summary's own week is used only with exactly seven entries; their dates and order are
    // taken as given and not checked.
    if (given.isArray() && given.toArray().size() == 7) {
        for (const QJsonValue v : given.toArray()) {
            const QJsonObject o = v.toObject();
            JourneyWeekDay d;
            const QJsonValue day = o.value(u"day"_s);
            d.day = day.isString() ? day.toString() : QString();
            d.date = QDate::fromString(d.day, Qt::ISODate);
            d.active = o.value(u"active"_s) == QJsonValue(true);
            const QJsonValue count = o.value(u"count"_s);
            // Fractions are cut off, so 2.9 becomes 2; a missing or non-numeric count falls back
            // to 1 for an active day and 0 otherwise.
            d.count = count.isDouble() ? static_cast<int>(std::trunc(count.toDouble())) : (d.active ? 1 : 0);
            out << d;
        }
    } else {
        const QDate today = todayOf(snapshot.today, fallbackToday);
        // Steps back to Monday: for a Wednesday, 1 - 3 moves two days back; for a Monday it moves
        // none.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        for (int i = 0; i < 7; ++i) {
            JourneyWeekDay d;
            d.date = monday.addDays(i);
            d.day = dayKey(d.date);
            d.active = snapshot.activityDays.contains(d.day);
            d.count = snapshot.activityCounts.value(d.day, 0);
            out << d;
        }
    }
    // Both sources leave the display fields unset, so they are filled here once by the same rules.
    // The opacity steps at 2 and 5, like the strip's shades: a count of 3 gives 0.75.
    for (JourneyWeekDay &d : out) {
        d.initial = initialOf(d.date);
        d.mark = d.date.isValid() ? QString::number(d.date.day()) : u"\u2013"_s;
        d.opacity = d.count < 2 ? 0.48 : d.count < 5 ? 0.75 : 1.0;
        d.label = d.day + u": "_s + (d.active ? messageCountLabel(d.count) : u"no activity"_s);
    }
    return out;
}

QString streakCardLabel(int streak, int activeDays)
{
    return QString::number(streak) + u"-day streak. "_s + QString::number(activeDays) + u" active "_s +
           (activeDays == 1 ? u"day"_s : u"days"_s) + u" this week."_s;
}

QList<MilestoneDay> milestoneDays(const QDate &earnedDay)
{
    QList<MilestoneDay> out;
    if (!earnedDay.isValid())
        return out;
    // In UTC every day has 86400 seconds, so stepping back by seconds cannot skip or repeat a date
    // at a clock change. For 1 March 2026 the first entry is 23 February and the last the earned
    // day.
    const QDateTime end(earnedDay, QTime(0, 0), Qt::UTC);
    for (int back = 6; back >= 0; --back) {
        const QDate d = end.addSecs(-qint64(back) * 86400).date();
        out << MilestoneDay{d, initialOf(d),
                            QString::number(d.day()) + u' ' + QString::number(d.month()) + u": worked"_s};
    }
    return out;
}

} // namespace calendar

} // namespace osvara::journey
