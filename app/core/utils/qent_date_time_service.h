#pragma once
// Short relative labels for a moment: its time of day for today, "yesterday", the weekday within the
// last week, the date beyond that. Formats are explicit: the locale's short time, its short date with
// the full year, and the full weekday name.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace osvara::core {

class QentDateTimeService {
public:
    // What the labels are measured against; defaults are the system clock, zone and locale.
    struct Context {
        std::function<QDateTime()> now;
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale;
    };

    // The label; "" for no moment or an invalid one. Never fails.
    static QString dateTimeFromNow(const std::optional<QDateTime> &moment);
    static QString dateTimeFromNow(const std::optional<QDateTime> &moment, const Context &context);

    // The formats used for a locale (time of day, date with a four-digit year, weekday).
    static QString timeFormat(const QLocale &locale);
    static QString dateFormat(const QLocale &locale);
    static QString weekdayFormat();

    // Replaces the clock of the one-argument form (tests); an empty function restores the system clock.
    static void setClock(std::function<QDateTime()> clock);
};

} // namespace osvara::core
