/*
 * Works out where an entry animation should start when part of its time has already passed.
 */
#include "auth/auth_page_entry.h"

#include "core/logging/startup_marks.h"

#include <algorithm>
#include <cmath>

namespace osvara::auth {

AuthEntryStart AuthEntryStart::after(qint64 headStartMs, int durationMs)
{
    if (durationMs <= 0)
        return {1.0, 0.0, 0};
    const qint64 done = std::clamp<qint64>(headStartMs, 0, durationMs);
    const double progress = static_cast<double>(done) / durationMs;
    // With 150 ms gone of 600, progress is 0.25, the second value 0.75 cubed, about 0.42, and 450
    // ms remain.
    return {progress, std::pow(1.0 - progress, 3.0), static_cast<int>(durationMs - done)};
}

AuthEntryStart AuthPageEntry::begin(int durationMs) const
{
    return AuthEntryStart::after(core::StartupMarks::takeFirstPageHeadStartMs(), durationMs);
}

} // namespace osvara::auth
