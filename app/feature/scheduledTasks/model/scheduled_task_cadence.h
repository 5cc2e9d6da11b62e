#pragma once
// The interval phrase that tasks made elsewhere carry in their texts ("Check prices every 2
// hours"): found from an "every" schedule's milliseconds and stripped for display and for the
// request body.
#include "core/json/json_value.h"

#include <QString>
#include <optional>

namespace osvara::scheduled {

struct ScheduledTaskCadence {
    qint64 count = 0;
    QString unit; // "day", "hour", "minute" or "second"

    // The largest of day, hour, minute and second that divides a kind "every" schedule's
    // positive "everyMs"; none for any other schedule.
    static std::optional<ScheduledTaskCadence> of(const core::JsonObject &schedule);

    // The instructions without a leading "every <count> <unit>s" phrase, capitalised; unchanged
    // (trimmed) when nothing would remain.
    QString stripLeading(const QString &instructions) const;
    // The name without a trailing phrase; unchanged (trimmed) when nothing would remain.
    QString stripTrailing(const QString &name) const;
};

QString displayInstructionsFor(const QString &instructions, const core::JsonObject &schedule);
QString displayNameFor(const QString &name, const core::JsonObject &schedule);

} // namespace osvara::scheduled
