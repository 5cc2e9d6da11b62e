#pragma once
// The journey's dates as its views show them: the month strip's cells, this week's days, the
// seven days up to a milestone, and the labels of a work item's date and of a message count.
#include "feature/journey/journey_snapshot.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace osvara::journey {

// One cell of a month strip; a cell past the month's last day is empty (day 0).
struct JourneyStripCell {
    int row = 0;
    int column = 0;
    int day = 0;
    QString key;
    bool active = false;
    int count = 0;
    bool outsideTracking = false;
    // 0: the empty-day grey; 1 and 2: the two activity shades; 3: the brightest gradient.
    int shade = 0;
    QString label;
    bool operator==(const JourneyStripCell &) const = default;
};

struct JourneyStrip {
    int columns = 0;
    QList<JourneyStripCell> cells; // row by row, 2 × columns
    bool operator==(const JourneyStrip &) const = default;

    // The strip of the month that holds `month`; `today` bounds tracking from above, a non-empty
    // tracking start day from below.
    static JourneyStrip of(const QDate &month, const QDate &today, const QString &trackingStartDay,
                           const QSet<QString> &activeDays, const QHash<QString, int> &counts);
};

// One day of the streak card's week.
struct JourneyWeekDay {
    QString day; // as given; may be no date
    QDate date;  // invalid when `day` is no date
    bool active = false;
    int count = 0;
    QString initial;    // "M".."S", empty for no date
    QString mark;       // the day of the month, or "–" for no date
    double opacity = 0; // the flame's, for an active day
    QString label;
    bool operator==(const JourneyWeekDay &) const = default;
};

namespace calendar {

QString dayKey(const QDate &date);
QString monthKey(const QDate &date);
// "March 2026"
QString monthLabel(const QDate &month);
// The summary's day as a date, or the fallback's date when it does not read.
QDate todayOf(const QString &dayKey, const QDate &fallback);

// "1 message sent", "3 messages sent".
QString messageCountLabel(int count);
// "Now", "5m", "3h", "2d" or "Mar 7", by the time from `date` to `now` (both taken to local time).
QString workDateLabel(const QDateTime &date, const QDateTime &now);

// The summary's 7-entry week when it has one, else Monday to Sunday of `today`.
QList<JourneyWeekDay> week(const JourneySnapshot &snapshot, const QDate &fallbackToday);
// "3-day streak. 2 active days this week."
QString streakCardLabel(int streak, int activeDays);

struct MilestoneDay {
    QDate date;
    QString initial;
    QString label; // "23 2: worked"
};
// The seven days that end on the earned day, oldest first; none when it is no date.
QList<MilestoneDay> milestoneDays(const QDate &earnedDay);

} // namespace calendar

} // namespace osvara::journey
