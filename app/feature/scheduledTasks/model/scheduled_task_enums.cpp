/*
 * Converts the scheduled task enumerations to their wire values and text forms, and reads the
 * policy and the delivery mode back from the wire. One constant table per enumeration holds both
 * spellings, so writing and reading use the same rows and cannot drift apart. The public functions
 * pick a table and leave the scan to the two templates.
 */
#include "feature/scheduledTasks/model/scheduled_task_enums.h"

#include <array>
#include <string_view>

namespace osvara::scheduled {
namespace {

// One enumerator: its value, its wire value and its name in the text form.
template <typename Enum> struct Spelling {
    Enum value;
    std::string_view wire;
    std::string_view name;
};

// Each table lists its enumerators in declaration order; the first row is the fallback.
constexpr std::array<Spelling<ScheduledTaskState>, 6> states{{
    {ScheduledTaskState::active, "active", "active"},
    {ScheduledTaskState::paused, "paused", "paused"},
    {ScheduledTaskState::completed, "completed", "completed"},
    {ScheduledTaskState::needsAttention, "needs_attention", "needsAttention"},
    {ScheduledTaskState::waitingForUser, "waiting_for_user", "waitingForUser"},
    {ScheduledTaskState::disabled, "disabled", "disabled"},
}};
// The wire and text spelling of autoRun is "auto", a C++ keyword that cannot name an enumerator,
// so its text form ends in ".auto" and not ".autoRun".
constexpr std::array<Spelling<ScheduledTaskExecutionPolicy>, 3> policies{{
    {ScheduledTaskExecutionPolicy::autoRun, "auto", "auto"},
    {ScheduledTaskExecutionPolicy::checkpoint, "checkpoint", "checkpoint"},
    {ScheduledTaskExecutionPolicy::observeOnly, "observe_only", "observeOnly"},
}};
constexpr std::array<Spelling<ScheduledTaskResultDeliveryMode>, 3> deliveryModes{{
    {ScheduledTaskResultDeliveryMode::smart, "smart", "smart"},
    {ScheduledTaskResultDeliveryMode::everyRun, "every_run", "everyRun"},
    {ScheduledTaskResultDeliveryMode::problemsOnly, "problems_only", "problemsOnly"},
}};

// The result refers into the table, so the table has to outlive it; the constant tables above do.
template <typename Enum, std::size_t N>
const Spelling<Enum> &spellingOf(const std::array<Spelling<Enum>, N> &table, Enum value)
{
    for (const Spelling<Enum> &row : table)
        if (row.value == value)
            return row;
    // Reached for a value without a row, such as an enumerator added to the header but not to its
    // table.
    return table.front();
}

// The match is exact and case-sensitive: "observe_only" gives observeOnly, while "Observe_Only"
// matches no row and gives the first one, autoRun. Putting another row first would change what
// unknown text means.
template <typename Enum, std::size_t N>
Enum fromWire(const std::array<Spelling<Enum>, N> &table, const QString &wire)
{
    for (const Spelling<Enum> &row : table)
        if (wire == QLatin1StringView(row.wire.data(), qsizetype(row.wire.size())))
            return row.value;
    return table.front().value;
}

// The length is passed along because a string_view need not end in a null character.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

QString wireValue(ScheduledTaskState state)
{
    return latin1(spellingOf(states, state).wire);
}

QString wireValue(ScheduledTaskExecutionPolicy policy)
{
    return latin1(spellingOf(policies, policy).wire);
}

QString wireValue(ScheduledTaskResultDeliveryMode mode)
{
    return latin1(spellingOf(deliveryModes, mode).wire);
}

QString textForm(ScheduledTaskState state)
{
    return QStringLiteral("ScheduledTaskState.") + latin1(spellingOf(states, state).name);
}

QString textForm(ScheduledTaskExecutionPolicy policy)
{
    return QStringLiteral("ScheduledTaskExecutionPolicy.") + latin1(spellingOf(policies, policy).name);
}

QString textForm(ScheduledTaskResultDeliveryMode mode)
{
    return QStringLiteral("ScheduledTaskResultDeliveryMode.") + latin1(spellingOf(deliveryModes, mode).name);
}

ScheduledTaskExecutionPolicy executionPolicyFromWire(const QString &wire)
{
    return fromWire(policies, wire);
}

ScheduledTaskResultDeliveryMode resultDeliveryModeFromWire(const QString &wire)
{
    return fromWire(deliveryModes, wire);
}

} // namespace osvara::scheduled
