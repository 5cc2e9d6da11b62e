#pragma once
// ScheduledTasksFormatters: a task's schedule and state as short English sentences, and moments
// on a 12-hour clock ("Mar 5, 2026 at 9:07 PM") in the given time zone. Fixed English, whatever
// the system's locale.
#include "feature/chat/model/chat_date_time.h"
#include "feature/scheduledTasks/model/scheduled_task.h"

#include <QString>
#include <QTimeZone>
#include <optional>

namespace osvara::scheduled {

class ScheduledTasksFormatters {
public:
    // Moments are written in `zone`; the system's zone unless told otherwise.
    explicit ScheduledTasksFormatters(QTimeZone zone = QTimeZone::systemTimeZone());

    QString describeSchedule(const ScheduledTask &task) const;
    QString describeStatus(const ScheduledTask &task) const;
    QString formatDateTime(const chat::ChatDateTime &moment) const;

    static QString friendlyEvery(qint64 ms);
    static std::optional<QString> friendlyCron(const QString &expression);
    static QString shortenTimezone(const QString &zone);
    static std::optional<QString> dayName(const QString &token);
    static QString formatClock(int hour, int minute);

private:
    QTimeZone _zone;
};

} // namespace osvara::scheduled
