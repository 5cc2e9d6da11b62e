#pragma once
// A point in time with microsecond precision that remembers whether it was given as UTC or as
// local time (QDateTime stops at milliseconds).
#include "core/async/scheduler.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace osvara::chat {

struct ChatDateTime {
    qint64 microsecondsSinceEpoch = 0;
    bool isUtc = false;

    // Largest distance from 1970-01-01 in milliseconds that a date-time may have.
    static constexpr qint64 maxMillisecondsSinceEpoch = 8'640'000'000'000'000;

    // An ISO 8601 date, or date and time ("T" or a space between) with an optional fraction of a
    // second (extra digits past microseconds are dropped) and an optional "Z" or numeric offset.
    // With "Z" or an offset the result is UTC, otherwise local. Nothing when unreadable.
    static std::optional<ChatDateTime> parse(QStringView text);

    // Milliseconds since 1970-01-01 UTC; nothing beyond the range.
    static std::optional<ChatDateTime> fromMillisecondsSinceEpoch(qint64 milliseconds, bool utc);

    static ChatDateTime now();
    // The scheduler's time, as a local date-time.
    static ChatDateTime fromClock(const core::Scheduler &clock)
    {
        return ChatDateTime{clock.nowMicroseconds(), false};
    }
    static ChatDateTime nowUtc();

    // "yyyy-MM-ddTHH:mm:ss.mmm", then "uuu" when the microseconds are not zero, then "Z" for UTC.
    // A local time carries no offset.
    QString toIso8601() const;

    qint64 millisecondsSinceEpoch() const;
    // Milliseconds precision, in the same time spec.
    QDateTime toQDateTime() const;

    bool operator==(const ChatDateTime &) const = default;
};

} // namespace osvara::chat
