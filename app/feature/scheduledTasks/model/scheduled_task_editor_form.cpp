/*
 * Fills the task editor's rows from a stored task or from defaults, and turns the edited rows back
 * into a draft. initial() reads the schedule into the rows and, when the rows cannot express it,
 * also sets it aside in keptSchedule. Each picker that changes the schedule drops that copy, so
 * save() sends an untouched schedule as it was and builds a new one from the rows otherwise.
 * save() returns either a draft or the text of the first rule that failed. momentOf stands apart
 * and turns a picked date and time in a zone into milliseconds.
 */
#include "feature/scheduledTasks/model/scheduled_task_editor_form.h"

#include "core/json/json_read.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

constexpr qint64 minuteMs = 60'000;

std::optional<int> fieldNumber(const QString &field, int low, int high)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// The day of week of a cron field as 1 (Monday) … 7 (Sunday), read as the schedule's sentence
// reads it; a number the sentence does not know is clamped.
std::optional<int> weekdayOf(const QString &field)
{
    // The position in the list gives the number, so "Wednesday" at index 2 becomes 3; the order
    // must stay Monday first.
    static const QStringList days{u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                  u"Friday"_s, u"Saturday"_s, u"Sunday"_s};
    if (const auto name = ScheduledTasksFormatters::dayName(field))
        return int(days.indexOf(*name)) + 1;
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::clamp(value, 1, 7);
}

// Whether the rows can write the schedule again as it is.
bool expressible(const core::JsonObject &schedule)
{
    using namespace core::json;
    // No schedule means there is nothing to preserve, so the rows may write a fresh one.
    if (schedule.isEmpty())
        return true;
    const QString kind = textOrEmpty(schedule.value(u"kind"_s));
    if (kind == u"at"_s)
        return optionalInteger(schedule.value(u"at"_s)).has_value();
    if (kind == u"every"_s) {
        // The interval row holds whole minutes, so 90'000 ms cannot be written again, while
        // 120'000 can.
        const auto ms = optionalInteger(schedule.value(u"everyMs"_s));
        return ms && *ms >= minuteMs && *ms % minuteMs == 0;
    }
    if (kind != u"cron"_s)
        return false;
    // Splitting on single spaces keeps empty parts, so a doubled space gives more than five fields
    // and the expression is kept as it is. Day of month and month must both be "*", as no row can
    // show them.
    const QStringList f = textOrEmpty(schedule.value(u"expression"_s)).split(u' ');
    if (f.size() != 5 || f[2] != u"*"_s || f[3] != u"*"_s)
        return false;
    if (!fieldNumber(f[0], 0, 59) || !fieldNumber(f[1], 0, 23))
        return false;
    return f[4] == u"*"_s || f[4] == u"1-5"_s || ScheduledTasksFormatters::dayName(f[4]).has_value();
}

bool isIdCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.';
}

// Where "@" and the id first stand as a whole word, or -1.
qsizetype mentionAt(const QString &text, const QString &id)
{
    const QString needle = u'@' + id;
    // Goes on searching after a hit inside a longer id: for "mail", the text "@mailbox and @mail"
    // skips the first hit, because "b" follows it, and returns the second.
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        const qsizetype after = at + needle.size();
        if (after >= text.size() || !isIdCharacter(text[after]))
            return at;
    }
    return -1;
}

} // namespace

// The switch has no default, so a compiler can warn when a new choice lacks a label; the empty
// text is for a value outside the enum.
QString repeatLabel(RepeatChoice choice)
{
    switch (choice) {
    case RepeatChoice::once:
        return u"Once"_s;
    case RepeatChoice::daily:
        return u"Daily"_s;
    case RepeatChoice::weekdays:
        return u"Weekdays"_s;
    case RepeatChoice::weekly:
        return u"Weekly"_s;
    case RepeatChoice::interval:
        return u"Custom interval"_s;
    }
    return {};
}

QString weekdayLabel(int weekday)
{
    static const QStringList days{u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                  u"Friday"_s, u"Saturday"_s, u"Sunday"_s};
    // Numbers out of range move to the nearest day: 0 gives Monday and 9 gives Sunday.
    return days.value(std::clamp(weekday, 1, 7) - 1);
}

ScheduledTaskEditorForm ScheduledTaskEditorForm::initial(const std::optional<ScheduledTask> &task,
                                                         qint64 nowMs,
                                                         const std::optional<QString> &userTimezone)
{
    using namespace core::json;
    ScheduledTaskEditorForm form;
    // A new task and a task without a schedule both go on with an empty object, so the reads below
    // need no separate branch.
    const core::JsonObject schedule = task ? task->schedule.value_or(core::JsonObject()) : core::JsonObject();
    const QString expression = textOrEmpty(schedule.value(u"expression"_s));
    const QStringList f = expression.isEmpty() ? QStringList() : expression.split(u' ');
    const bool five = f.size() == 5;

    if (task) {
        form.editing = true;
        form.name = task->name;
        form.instructions = task->instructions;
        form.policy = task->executionPolicy;
        form.deliveryMode = task->resultDeliveryMode;
        form.storedServices = task->requiredServices;
        form.version = task->version;
        if (task->successDefinition) {
            const auto outcome = core::json::textForm(task->successDefinition->value(u"expectedOutcome"_s));
            if (outcome)
                form.expectedOutcome = *outcome;
        }
    }

    const QString kind = textOrEmpty(schedule.value(u"kind"_s));
    // The kind is looked at before the expression. When the last of five fields is "*", or nothing
    // matches, the form's own default choice stays.
    if (kind == u"at"_s)
        form.repeat = RepeatChoice::once;
    else if (kind == u"every"_s)
        form.repeat = RepeatChoice::interval;
    else if (five && f[4] == u"1-5"_s)
        form.repeat = RepeatChoice::weekdays;
    else if (five && f[4] != u"*"_s)
        form.repeat = RepeatChoice::weekly;

    if (schedule.contains(u"everyMs"_s)) {
        const qint64 ms = optionalInteger(schedule.value(u"everyMs"_s)).value_or(3'600'000);
        // The division drops a remainder, so 90'000 ms shows as "1"; such a schedule is also put
        // in keptSchedule below, so showing it does not change it.
        form.interval = QString::number(ms / minuteMs);
    }
    // A missing or unreadable moment starts one hour from now, which passes the future check in
    // save() if saved within the hour.
    if (!schedule.contains(u"at"_s))
        form.atMs = nowMs + 3'600'000;
    else
        form.atMs = optionalInteger(schedule.value(u"at"_s)).value_or(nowMs + 3'600'000);
    if (five) {
        form.hour = fieldNumber(f[1], 0, 23).value_or(8);
        form.minute = fieldNumber(f[0], 0, 59).value_or(0);
        form.weekday = weekdayOf(f[4]).value_or(1);
    }

    // The schedule's own zone comes first, then the task's, then the user's; if none is given, the
    // form's default stays.
    if (const auto zone = optionalText(schedule.value(u"timezone"_s)))
        form.timezone = *zone;
    else if (task && task->timezone && !task->timezone->trimmed().isEmpty())
        form.timezone = *task->timezone;
    else if (userTimezone && !userTimezone->trimmed().isEmpty())
        form.timezone = *userTimezone;

    // Must use the stored schedule and not the rows, which by now may hold rounded or default
    // values.
    if (task && !expressible(schedule))
        form.keptSchedule = schedule;
    return form;
}

// Even picking the choice already shown drops the kept schedule, so from then on the rows decide.
void ScheduledTaskEditorForm::pickRepeat(RepeatChoice choice)
{
    repeat = choice;
    keptSchedule.reset();
}

void ScheduledTaskEditorForm::pickTime(int h, int m)
{
    hour = std::clamp(h, 0, 23);
    minute = std::clamp(m, 0, 59);
    keptSchedule.reset();
}

void ScheduledTaskEditorForm::pickWeekday(int day)
{
    weekday = std::clamp(day, 1, 7);
    keptSchedule.reset();
}

void ScheduledTaskEditorForm::pickDateTime(qint64 ms)
{
    atMs = ms;
    keptSchedule.reset();
}

void ScheduledTaskEditorForm::setInterval(const QString &text)
{
    // Setting the text it already holds is no edit; without this return, a field echoing its value
    // would discard the kept schedule.
    if (text == interval)
        return;
    interval = text;
    keptSchedule.reset();
}

// Ids mentioned in the instructions come first, in the order of their mentions, then the prompt's
// agents that are not mentioned. A stored service no longer mentioned is dropped. With "Ask @b
// then @a", agents a and c and stored b and d, the result is b, a, c.
QStringList ScheduledTaskEditorForm::requiredServices(const QStringList &promptAgents) const
{
    QList<std::pair<qsizetype, QString>> found;
    QStringList seen;
    QStringList missingTokens;
    for (int list = 0; list < 2; ++list) {
        for (const QString &id : list == 0 ? promptAgents : storedServices) {
            // The prompt's agents are walked first, so an id in both lists counts as an agent and
            // is not dropped when its mention is missing.
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen << id;
            const qsizetype at = mentionAt(instructions, id);
            if (at >= 0)
                found.append({at, id});
            else if (list == 0)
                missingTokens << id;
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &[at, id] : found)
        out << id;
    return out + missingTokens;
}

core::Expected<ScheduledTaskDraft, QString>
ScheduledTaskEditorForm::save(qint64 nowMs, const QStringList &promptAgents) const
{
    if (name.trimmed().isEmpty() || instructions.trimmed().isEmpty())
        return core::unexpected(u"Add a task name and describe the result you want."_s);
    core::JsonObject schedule;
    // The kept schedule goes first and skips the checks below, which apply to the rows only.
    if (keptSchedule) {
        schedule = *keptSchedule;
    } else if (repeat == RepeatChoice::once) {
        if (atMs <= nowMs)
            return core::unexpected(u"Choose a future time."_s);
        schedule = core::JsonObject{{u"kind"_s, u"at"_s}, {u"at"_s, atMs}};
    } else if (repeat == RepeatChoice::interval) {
        const QString text = interval.trimmed();
        // Only the digits 0 to 9 pass, since toLongLong alone would also accept a sign.
        bool digits = !text.isEmpty();
        for (QChar c : text)
            digits = digits && c >= u'0' && c <= u'9';
        bool ok = false;
        const qint64 minutes = digits ? text.toLongLong(&ok) : 0;
        // The upper bound keeps the multiplication below from overflowing, and ok is false for a
        // number too long for qint64. "90" passes and becomes 5'400'000 ms.
        if (!ok || minutes < 1 || minutes > std::numeric_limits<qint64>::max() / minuteMs)
            return core::unexpected(u"The repeat interval must be at least one minute."_s);
        schedule = core::JsonObject{{u"kind"_s, u"every"_s}, {u"everyMs"_s, minutes * minuteMs}};
    } else {
        // Weekly on day 3 at 8:30 gives "30 8 * * 3"; daily at the same time gives "30 8 * * *".
        const QString day = repeat == RepeatChoice::daily      ? u"*"_s
                            : repeat == RepeatChoice::weekdays ? u"1-5"_s
                                                               : QString::number(weekday);
        const QString expression = QString::number(minute) + u' ' + QString::number(hour) + u" * * "_s + day;
        schedule = core::JsonObject{
            {u"kind"_s, u"cron"_s}, {u"expression"_s, expression}, {u"timezone"_s, timezone}};
    }
    ScheduledTaskDraft draft;
    // Texts go in untrimmed; ScheduledTaskDraft::toJson trims them and removes the interval
    // phrase.
    draft.name = name;
    draft.instructions = instructions;
    draft.schedule = schedule;
    draft.executionPolicy = policy;
    draft.requiredServices = requiredServices(promptAgents);
    draft.expectedOutcome = expectedOutcome;
    draft.version = version;
    draft.resultDeliveryMode = deliveryMode;
    return draft;
}

qint64 momentOf(QDate date, int hour, int minute, const QTimeZone &zone, qint64 earliestMs)
{
    // UTC serves as a plain wall clock here: it has no skipped hours, so adding minutes moves
    // evenly and rolls over midnight.
    const QDateTime wanted(date, QTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59)), Qt::UTC);
    // Walk minute by minute past a skipped stretch (at most a few hours) to the first real one.
    for (int step = 0; step <= 24 * 60; ++step) {
        const QDateTime naive = wanted.addSecs(qint64(step) * 60);
        const QDateTime real(naive.date(), naive.time(), zone);
        // Qt may move a time inside a skipped stretch to another one, so validity alone is not
        // enough and date and time are compared too. If 2:00 to 3:00 is skipped, 2:30 is passed
        // over until 3:00 matches at step 30. A result before earliestMs is raised to it.
        if (real.isValid() && real.date() == naive.date() && real.time() == naive.time())
            return std::max(real.toMSecsSinceEpoch(), earliestMs);
    }
    // Reached when no minute of the following day matched; Qt's own reading of the time is used,
    // with the same lower bound.
    return std::max(QDateTime(date, wanted.time(), zone).toMSecsSinceEpoch(), earliestMs);
}

} // namespace osvara::scheduled
