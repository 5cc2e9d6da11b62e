/*
 * Parses ISO 8601 style text into microseconds since the epoch plus a UTC flag, and formats such
 * values back. Parsing turns the date into a day count, adds the time of day, then either applies
 * the written zone or resolves the wall time in the system's zone. Formatting takes the reverse
 * path from instant to wall time to calendar fields. Both directions rely on floor division, so
 * that instants before 1970 split into a day and a non-negative time within it.
 */
#include "feature/chat/model/chat_date_time.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// C++ division truncates toward zero, so a quotient with a remainder and unlike signs is lowered
// by one: -1 ms is day -1 with 86399999 ms left, not day 0 with -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Groups 1 to 3 are the date, 4 to 7 the time and fraction, 8 the whole zone, 9 to 11 its sign,
// hours and minutes. The zone sits inside the optional time part, so a bare date has none and is
// read as local.
const QRegularExpression &isoPattern()
{
    static const QRegularExpression re(
        uR"(^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2}))"
        uR"((?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?)"
        uR"(( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$)"_s);
    return re;
}

// Days since 1970-01-01 of a proleptic Gregorian date (year 0 exists), after carrying an
// out-of-range month into the year.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y += floorDiv(m - 1, 12);
    // Brings the month into 1..12: month 13 becomes 1 of the next year, month 0 becomes 12 of the
    // year before.
    m = m - 1 - floorDiv(m - 1, 12) * 12 + 1;
    // Years are counted from March, which puts the leap day last and lets the day formula below do
    // without a leap-year case.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01. The
    // day enters only as an addend, so 32 January comes out as 1 February.
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month;
    int day;
};

Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365, so the last day of a leap
    // year does not spill into the next.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous March-based year, so they get one year
    // back.
    return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr qint64 msPerDay = 86'400'000;

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

std::optional<ChatDateTime> ChatDateTime::parse(QStringView text)
{
    const auto match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const int hour = match.capturedLength(4) ? match.captured(4).toInt() : 0;
    const int minute = match.capturedLength(5) ? match.captured(5).toInt() : 0;
    const int second = match.capturedLength(6) ? match.captured(6).toInt() : 0;
    qint64 micros = 0;
    const QString fraction = match.captured(7);
    // Reads exactly six digits: "5" becomes 500000, and digits after the sixth are cut off, not
    // rounded.
    for (int i = 0; i < 6; ++i)
        micros = micros * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
    const bool utc = match.capturedLength(8) > 0;
    // Out-of-range fields carry over into the next larger field (month 13 is January next year).
    const qint64 days = daysFromCivil(year, month, day);
    const qint64 wallMs = days * msPerDay + (qint64(hour) * 3600 + qint64(minute) * 60 + second) * 1000;
    // The extra day leaves room for a wall time just past the limit that its offset brings back in
    // range; the exact limit is checked on the final instant.
    if (wallMs > maxMillisecondsSinceEpoch + msPerDay || wallMs < -maxMillisecondsSinceEpoch - msPerDay)
        return std::nullopt;
    qint64 ms = wallMs;
    if (utc) {
        // A plain Z has no sign group, and its wall time is already UTC.
        if (match.capturedLength(9)) {
            const int sign = match.captured(9) == u"-"_s ? -1 : 1;
            const int offH = match.captured(10).toInt();
            const int offM = match.capturedLength(11) ? match.captured(11).toInt() : 0;
            // 12:00+02:00 becomes 10:00 UTC. The offset itself is not kept, only the UTC flag.
            ms -= sign * (qint64(offH) * 3600 + qint64(offM) * 60) * 1000;
        }
    } else {
        const qint64 wallDays = floorDiv(wallMs, msPerDay);
        const qint64 rest = wallMs - wallDays * msPerDay;
        // 2440588 is the Julian day of 1970-01-01, and the floored day keeps the rest within the
        // range QTime accepts.
        const QDateTime local(QDate::fromJulianDay(wallDays + 2440588),
                              QTime::fromMSecsSinceStartOfDay(int(rest)), Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        ms = local.toMSecsSinceEpoch();
    }
    if (ms > maxMillisecondsSinceEpoch || ms < -maxMillisecondsSinceEpoch)
        return std::nullopt;
    // The fraction is added forward even before 1970: 23:59:59.5 UTC on 31 December 1969 is
    // -1000000 + 500000 = -500000.
    return ChatDateTime{ms * 1000 + micros, utc};
}

std::optional<ChatDateTime> ChatDateTime::fromMillisecondsSinceEpoch(qint64 milliseconds, bool utc)
{
    if (milliseconds > maxMillisecondsSinceEpoch || milliseconds < -maxMillisecondsSinceEpoch)
        return std::nullopt;
    return ChatDateTime{milliseconds * 1000, utc};
}

ChatDateTime ChatDateTime::now()
{
    // The clock is read in milliseconds, so the microsecond part is 0 and the formatted text has
    // three fraction digits.
    return ChatDateTime{QDateTime::currentMSecsSinceEpoch() * 1000, false};
}

ChatDateTime ChatDateTime::nowUtc()
{
    return ChatDateTime{QDateTime::currentMSecsSinceEpoch() * 1000, true};
}

qint64 ChatDateTime::millisecondsSinceEpoch() const
{
    return floorDiv(microsecondsSinceEpoch, 1000);
}

QDateTime ChatDateTime::toQDateTime() const
{
    if (isUtc)
        return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::LocalTime);
}

QString ChatDateTime::toIso8601() const
{
    const qint64 ms = millisecondsSinceEpoch();
    // Flooring keeps this within 0..999: -500 microseconds is -1 ms plus 500.
    const int micros = int(microsecondsSinceEpoch - ms * 1000);
    // Shifting by the offset valid at that instant lets local time be split like UTC. The text
    // carries no offset, which makes parse read it as local again.
    const qint64 offsetMs = isUtc ? 0 : qint64(toQDateTime().offsetFromUtc()) * 1000;
    const qint64 wallMs = ms + offsetMs;
    const qint64 days = floorDiv(wallMs, msPerDay);
    const qint64 msOfDay = wallMs - days * msPerDay;
    const Civil d = civilFromDays(days);
    const qint64 year = d.year;
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(msOfDay));
    QString y;
    // Year -5 is written "-0005" and year 12345 "+012345"; the pattern in parse accepts both
    // forms.
    if (year >= -9999 && year <= 9999)
        y = (year < 0 ? u"-"_s : QString()) + QString::number(qAbs(year)).rightJustified(4, u'0');
    else
        y = (year < 0 ? u"-"_s : u"+"_s) + QString::number(qAbs(year)).rightJustified(6, u'0');
    QString out = y + u'-' + twoDigits(d.month) + u'-' + twoDigits(d.day) + u'T' + twoDigits(t.hour()) +
                  u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second()) + u'.' +
                  QString::number(t.msec()).rightJustified(3, u'0');
    if (micros != 0)
        out += QString::number(micros).rightJustified(3, u'0');
    if (isUtc)
        out += u'Z';
    return out;
}

} // namespace osvara::chat
