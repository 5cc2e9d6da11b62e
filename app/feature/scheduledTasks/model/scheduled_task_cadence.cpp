/*
 * Finds the interval of an "every" schedule as a count and a unit, and cuts the matching phrase
 * from a task's texts. The two free functions are the way in: they ask of() for a cadence, then
 * strip the text with it, or only trim the text when there is none. The phrase must name the same
 * count and unit that of() chose, so the schedule decides what is removed.
 */
#include "feature/scheduledTasks/model/scheduled_task_cadence.h"

#include "core/json/json_read.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

std::optional<ScheduledTaskCadence> ScheduledTaskCadence::of(const core::JsonObject &schedule)
{
    if (core::json::textOrEmpty(schedule.value(u"kind"_s)) != u"every"_s)
        return std::nullopt;
    // Zero has to be refused here, because it divides by every unit and would come out as 0 days.
    const auto ms = core::json::optionalInteger(schedule.value(u"everyMs"_s));
    if (!ms || *ms <= 0)
        return std::nullopt;
    // The order matters, as the first unit that divides wins. 7'200'000 is no whole day but is 2
    // hours; 5'400'000 falls through to 90 minutes; 1'500 fits no unit and gives none.
    static const std::pair<qint64, const char *> units[] = {
        {86'400'000, "day"}, {3'600'000, "hour"}, {60'000, "minute"}, {1'000, "second"}};
    for (const auto &[size, name] : units)
        if (*ms % size == 0)
            return ScheduledTaskCadence{*ms / size, QString::fromLatin1(name)};
    return std::nullopt;
}

QString ScheduledTaskCadence::stripLeading(const QString &instructions) const
{
    // Count and unit go in unescaped, which holds while they are digits and a plain word from
    // of(). For 2 hours, "every 2 hours: check prices" becomes "Check prices", but "every 120
    // minutes" stays.
    const QRegularExpression leading(
        u"^\\s*every\\s+"_s + QString::number(count) + u"\\s+"_s + unit + u"s?\\s*[,;:\\-–—]?\\s*"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString rest = instructions;
    const auto match = leading.match(rest);
    if (match.hasMatch())
        rest.remove(match.capturedStart(), match.capturedLength());
    rest = rest.trimmed();
    // A text that is nothing but the phrase is kept, so the instructions do not end up empty.
    if (!match.hasMatch() || rest.isEmpty())
        return instructions.trimmed();
    return rest.left(1).toUpper() + rest.mid(1);
}

QString ScheduledTaskCadence::stripTrailing(const QString &name) const
{
    // The phrase needs white space before it and the end of the name after it, so "Every 2 hours
    // report" is left alone.
    const QRegularExpression trailing(
        u"\\s+every\\s+"_s + QString::number(count) + u"\\s+"_s + unit + u"s?\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString rest = name;
    const auto match = trailing.match(rest);
    if (match.hasMatch())
        rest.remove(match.capturedStart(), match.capturedLength());
    if (!match.hasMatch() || rest.trimmed().isEmpty())
        return name.trimmed();
    return rest.trimmed();
}

QString displayInstructionsFor(const QString &instructions, const core::JsonObject &schedule)
{
    const auto cadence = ScheduledTaskCadence::of(schedule);
    return cadence ? cadence->stripLeading(instructions) : instructions.trimmed();
}

QString displayNameFor(const QString &name, const core::JsonObject &schedule)
{
    const auto cadence = ScheduledTaskCadence::of(schedule);
    return cadence ? cadence->stripTrailing(name) : name.trimmed();
}

} // namespace osvara::scheduled
