#include "feature/scheduledTasks/view/scheduled_task_editor_controller.h"

#include "core/async/scheduler.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

QString policyLabelOf(ScheduledTaskExecutionPolicy policy)
{
    switch (policy) {
    case ScheduledTaskExecutionPolicy::checkpoint:
        return u"Stop at my checkpoint"_s;
    case ScheduledTaskExecutionPolicy::observeOnly:
        return u"Report only"_s;
    case ScheduledTaskExecutionPolicy::autoRun:
        break;
    }
    return u"Run automatically"_s;
}

QString deliveryLabelOf(ScheduledTaskResultDeliveryMode mode)
{
    switch (mode) {
    case ScheduledTaskResultDeliveryMode::everyRun:
        return u"Every run"_s;
    case ScheduledTaskResultDeliveryMode::problemsOnly:
        return u"Problems only"_s;
    case ScheduledTaskResultDeliveryMode::smart:
        break;
    }
    return u"Smart"_s;
}

} // namespace

ScheduledTaskEditorController::ScheduledTaskEditorController(const std::optional<ScheduledTask> &task,
                                                             Services services, Finished finished,
                                                             QObject *parent)
    : QObject(parent), _services(std::move(services)), _finished(std::move(finished)), _task(task)
{
    _form = ScheduledTaskEditorForm::initial(task, now(), _services.userTimezone);
    rebuild();
}

qint64 ScheduledTaskEditorController::now() const
{
    return _services.clock ? _services.clock->nowMilliseconds() : QDateTime::currentMSecsSinceEpoch();
}

void ScheduledTaskEditorController::rebuild()
{
    ScheduledTaskEditorState s;
    s.title = _form.editing ? u"Edit task"_s : u"New scheduled task"_s;
    s.saveLabel = _form.editing ? u"Save changes"_s : u"Create task"_s;
    s.name = _form.name;
    s.repeat = int(_form.repeat);
    const bool kept = _form.keptSchedule.has_value();
    if (kept && _task)
        s.repeatLabel = ScheduledTasksFormatters(_services.zone).describeSchedule(*_task);
    else
        s.repeatLabel = repeatLabel(_form.repeat);
    s.showDateTime = !kept && _form.repeat == RepeatChoice::once;
    s.dateTimeText = ScheduledTasksFormatters(_services.zone)
                         .formatDateTime(chat::ChatDateTime::fromMillisecondsSinceEpoch(_form.atMs, true)
                                             .value_or(chat::ChatDateTime{}));
    s.showInterval = !kept && _form.repeat == RepeatChoice::interval;
    s.interval = _form.interval;
    s.showDay = !kept && _form.repeat == RepeatChoice::weekly;
    s.weekday = _form.weekday;
    s.dayText = weekdayLabel(_form.weekday);
    s.showTime = !kept && (_form.repeat == RepeatChoice::daily || _form.repeat == RepeatChoice::weekdays ||
                           _form.repeat == RepeatChoice::weekly);
    s.timeText = ScheduledTasksFormatters::formatClock(_form.hour, _form.minute);
    s.policy = int(_form.policy);
    s.policyLabel = policyLabelOf(_form.policy);
    s.deliveryMode = int(_form.deliveryMode);
    s.deliveryLabel = deliveryLabelOf(_form.deliveryMode);
    s.closed = _closed;
    if (s == _state)
        return;
    _state = s;
    emit stateChanged();
}

void ScheduledTaskEditorController::setName(const QString &name)
{
    _form.name = name;
    rebuild();
}

void ScheduledTaskEditorController::setInstructions(const QString &text)
{
    if (text == _form.instructions)
        return;
    _form.instructions = text;
    emit instructionsChanged();
}

void ScheduledTaskEditorController::setInterval(const QString &text)
{
    _form.setInterval(text);
    rebuild();
}

void ScheduledTaskEditorController::pickRepeat(int choice)
{
    if (_closed || choice < 0 || choice > int(RepeatChoice::interval))
        return;
    _form.pickRepeat(RepeatChoice(choice));
    rebuild();
}

void ScheduledTaskEditorController::pickWeekday(int weekday)
{
    if (_closed || weekday < 1 || weekday > 7)
        return;
    _form.pickWeekday(weekday);
    rebuild();
}

void ScheduledTaskEditorController::setPolicy(int policy)
{
    if (policy < 0 || policy > int(ScheduledTaskExecutionPolicy::observeOnly))
        return;
    _form.policy = ScheduledTaskExecutionPolicy(policy);
    rebuild();
}

void ScheduledTaskEditorController::setDeliveryMode(int mode)
{
    if (mode < 0 || mode > int(ScheduledTaskResultDeliveryMode::problemsOnly))
        return;
    _form.deliveryMode = ScheduledTaskResultDeliveryMode(mode);
    rebuild();
}

QVariantMap ScheduledTaskEditorController::timeWheel() const
{
    const int h12 = _form.hour % 12 == 0 ? 12 : _form.hour % 12;
    return {{u"hour"_s, h12}, {u"minute"_s, _form.minute}, {u"pm"_s, _form.hour >= 12}};
}

void ScheduledTaskEditorController::confirmTime(int hour12, int minute, bool pm)
{
    if (_closed)
        return;
    const int h = std::clamp(hour12, 1, 12) % 12 + (pm ? 12 : 0);
    _form.pickTime(h, minute);
    rebuild();
}

QVariantMap ScheduledTaskEditorController::dateTimeWheel() const
{
    const qint64 nowMs = now();
    const QDateTime today = QDateTime::fromMSecsSinceEpoch(nowMs, _services.zone);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(std::max(_form.atMs, nowMs), _services.zone);
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList days;
    for (int i = 0; i < wheelDays; ++i) {
        const QDate d = today.date().addDays(i);
        days << (i == 0 ? u"Today"_s
                        : QString::fromLatin1(weekdays[d.dayOfWeek() - 1]) + u' ' +
                              QString::fromLatin1(months[d.month() - 1]) + u' ' + QString::number(d.day()));
    }
    const int day = int(std::clamp<qint64>(today.date().daysTo(start.date()), 0, wheelDays - 1));
    return {{u"days"_s, days},
            {u"day"_s, day},
            {u"hour"_s, start.time().hour()},
            {u"minute"_s, start.time().minute()}};
}

void ScheduledTaskEditorController::confirmDateTime(int day, int hour, int minute)
{
    if (_closed)
        return;
    const qint64 nowMs = now();
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, _services.zone).date();
    const QDate date = today.addDays(std::clamp(day, 0, wheelDays - 1));
    _form.pickDateTime(momentOf(date, hour, minute, _services.zone, nowMs));
    rebuild();
}

void ScheduledTaskEditorController::save()
{
    if (_closed)
        return;
    const auto draft = _form.save(now(), _promptAgents);
    if (!draft.hasValue()) {
        if (_services.showError)
            _services.showError(draft.error());
        return;
    }
    finish(draft.value());
}

void ScheduledTaskEditorController::cancel()
{
    if (!_closed)
        finish(std::nullopt);
}

void ScheduledTaskEditorController::finish(const std::optional<ScheduledTaskDraft> &draft)
{
    _closed = true;
    rebuild();
    if (Finished done = std::move(_finished))
        done(draft);
}

} // namespace osvara::scheduled
