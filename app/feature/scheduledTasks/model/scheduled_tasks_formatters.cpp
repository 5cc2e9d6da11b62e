/*
 * Builds the sentences shown for a task's schedule and status. describeSchedule branches on the
 * stored schedule's "kind": cron expressions go through friendlyCron, intervals through
 * friendlyEvery and one-off moments through formatDateTime. Moments are converted to the
 * formatter's zone, but cron hours are written as they stand, with the schedule's own zone named
 * after them. Whatever friendlyCron cannot put into words comes back as nullopt and ends as
 * "Custom schedule".
 */
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"

#include "core/json/json_read.h"
#include "feature/chat/model/scheduled_task_run.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

namespace {

std::optional<int> plainNumber(const QString &field)
{
    if (field.isEmpty())
        return std::nullopt;
    for (QChar c : field)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const int n = field.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QString twoDigits(int n)
{
    return n < 10 ? u"0"_s + QString::number(n) : QString::number(n);
}

} // namespace

ScheduledTasksFormatters::ScheduledTasksFormatters(QTimeZone zone) : _zone(zone) {}

QString ScheduledTasksFormatters::formatClock(int hour, int minute)
{
    // Hours 0 and 12 both leave remainder 0 and are written as 12: 0:05 is "12:05 AM", 12:05 is
    // "12:05 PM" and 21:07 is "9:07 PM".
    const int h = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(h) + u':' + twoDigits(minute) + (hour < 12 ? u" AM"_s : u" PM"_s);
}

QString ScheduledTasksFormatters::formatDateTime(const chat::ChatDateTime &moment) const
{
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The date is taken after the zone conversion, since a moment near midnight UTC can fall on
    // another day there.
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(moment.millisecondsSinceEpoch(), Qt::UTC).toTimeZone(_zone);
    const QDate d = local.date();
    const QTime t = local.time();
    // page_rules::dayOf cuts this text at " at " to get the day, so the separator and the date
    // before it must change together with that function.
    return QString::fromLatin1(months[d.month() - 1]) + u' ' + QString::number(d.day()) + u", "_s +
           QString::number(d.year()) + u" at "_s + formatClock(t.hour(), t.minute());
}

// Keeps the last part of a zone id: "America/Argentina/Buenos_Aires" becomes "Buenos Aires". An id
// without a slash, such as "UTC", is returned unchanged.
QString ScheduledTasksFormatters::shortenTimezone(const QString &zone)
{
    const QStringList parts = zone.split(u'/');
    if (parts.size() > 1)
        return QString(parts.last()).replace(u'_', u' ');
    return zone;
}

// Takes one cron weekday, as a number or a three-letter name in either case; 0 and 7 both mean
// Sunday. Lists and ranges such as "MON,WED" or "1-5" give nullopt.
std::optional<QString> ScheduledTasksFormatters::dayName(const QString &token)
{
    const QString t = token.trimmed().toUpper();
    if (t == u"0"_s || t == u"7"_s || t == u"SUN"_s)
        return u"Sunday"_s;
    if (t == u"1"_s || t == u"MON"_s)
        return u"Monday"_s;
    if (t == u"2"_s || t == u"TUE"_s)
        return u"Tuesday"_s;
    if (t == u"3"_s || t == u"WED"_s)
        return u"Wednesday"_s;
    if (t == u"4"_s || t == u"THU"_s)
        return u"Thursday"_s;
    if (t == u"5"_s || t == u"FRI"_s)
        return u"Friday"_s;
    if (t == u"6"_s || t == u"SAT"_s)
        return u"Saturday"_s;
    return std::nullopt;
}

QString ScheduledTasksFormatters::friendlyEvery(qint64 ms)
{
    // Also the answer for an interval without a readable "everyMs", which describeSchedule passes
    // as 0.
    if (ms <= 0)
        return u"Recurring task"_s;
    // Each division drops the remainder and the largest unit that fits is named: 7200000 ms is
    // 7200 seconds, 120 minutes, then "Every 2 hours", and 90 minutes reads "Every hour".
    const qint64 seconds = ms / 1000;
    if (seconds < 60)
        return u"Every "_s + QString::number(seconds) + u" seconds"_s;
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return minutes == 1 ? u"Every minute"_s : u"Every "_s + QString::number(minutes) + u" minutes"_s;
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return hours == 1 ? u"Every hour"_s : u"Every "_s + QString::number(hours) + u" hours"_s;
    const qint64 days = hours / 24;
    return days == 1 ? u"Every day"_s : u"Every "_s + QString::number(days) + u" days"_s;
}

std::optional<QString> ScheduledTasksFormatters::friendlyCron(const QString &expression)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList f = expression.trimmed().split(blanks, Qt::SkipEmptyParts);
    // Exactly five fields are understood: minute, hour, day of month, month and weekday.
    if (f.size() != 5)
        return std::nullopt;
    const QString &minuteField = f[0];
    const QString &hourField = f[1];
    const auto minute = plainNumber(minuteField);
    const auto hour = plainNumber(hourField);
    // True when neither the day of month nor the month limits the schedule; no sentence below can
    // express such a limit.
    const bool star = f[2] == u"*"_s && f[3] == u"*"_s;
    if (star && f[4] == u"*"_s) {
        if (hourField == u"*"_s && minuteField.startsWith(u"*/"_s)) {
            const auto n = plainNumber(minuteField.mid(2));
            if (n && *n > 0)
                return *n == 1 ? u"Every minute"_s : u"Every "_s + QString::number(*n) + u" minutes"_s;
            return std::nullopt;
        }
        // "5 * * * *" reads "Every hour at :05"; with a plain hour too, "30 9 * * *" reads "Daily
        // at 9:30 AM".
        if (hourField == u"*"_s && minute)
            return u"Every hour at :"_s + twoDigits(*minute);
        if (hour && minute)
            return u"Daily at "_s + formatClock(*hour, *minute);
        return std::nullopt;
    }
    // One weekday at a fixed time: "0 21 * * FRI" reads "Every Friday at 9:00 PM".
    if (star && hour && minute && f[4] != u"*"_s) {
        if (const auto day = dayName(f[4]))
            return u"Every "_s + *day + u" at "_s + formatClock(*hour, *minute);
    }
    return std::nullopt;
}

QString ScheduledTasksFormatters::describeSchedule(const ScheduledTask &task) const
{
    using namespace core::json;
    const core::JsonObject schedule = task.schedule.value_or(core::JsonObject());
    const QString kind = textOrEmpty(schedule.value(u"kind"_s));
    if (kind == u"cron"_s) {
        const QString expression = textOrEmpty(schedule.value(u"expression"_s));
        const QString zone = textOrEmpty(schedule.value(u"timezone"_s));
        // No conversion takes place: "0 8 * * 1" in "Europe/Paris" reads "Every Monday at 8:00 AM
        // (Paris)", whatever zone the formatter uses.
        if (const auto sentence = friendlyCron(expression))
            return zone.isEmpty() ? *sentence : *sentence + u" ("_s + shortenTimezone(zone) + u')';
        return zone.isEmpty() ? u"Custom schedule"_s : u"Custom schedule ("_s + shortenTimezone(zone) + u')';
    }
    if (kind == u"every"_s)
        return friendlyEvery(optionalInteger(schedule.value(u"everyMs"_s)).value_or(0));
    if (kind == u"at"_s) {
        // The task's next run wins over the moment stored in the schedule, which is read only when
        // there is no next run.
        std::optional<chat::ChatDateTime> moment = task.nextRunAt;
        if (!moment)
            moment = chat::readScheduledTime(schedule.value(u"at"_s));
        return moment ? u"Once • "_s + formatDateTime(*moment) : u"Runs once"_s;
    }
    // For a missing schedule or another kind, the task's own description is used unless it is
    // blank.
    const QString description = task.scheduleDescription.value_or(QString()).trimmed();
    return description.isEmpty() ? u"Custom schedule"_s : description;
}

// The order of the checks is the priority: work in progress hides the state, and a problem or a
// pause hides the run times.
QString ScheduledTasksFormatters::describeStatus(const ScheduledTask &task) const
{
    if (task.active)
        return u"Working now"_s;
    if (task.state == ScheduledTaskState::needsAttention) {
        const QString error = task.lastError.value_or(QString()).trimmed();
        return error.isEmpty() ? u"Needs attention"_s : error;
    }
    if (task.state == ScheduledTaskState::paused)
        return u"Paused"_s;
    // A next run is shown just for these two states, so one left on a completed or disabled task
    // is ignored.
    const bool running =
        task.state == ScheduledTaskState::active || task.state == ScheduledTaskState::waitingForUser;
    if (task.nextRunAt && running)
        return u"Next run: "_s + formatDateTime(*task.nextRunAt);
    const QString status = task.lastRunStatus.value_or(QString());
    if (status.isEmpty())
        return running ? u"Waiting for next run"_s : u"Disabled"_s;
    QString text = u"Last run: "_s + status.toUpper();
    if (task.lastRunAt)
        text += u" • "_s + formatDateTime(*task.lastRunAt);
    return text;
}

} // namespace osvara::scheduled
