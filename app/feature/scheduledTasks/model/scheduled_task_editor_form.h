#pragma once
// ScheduledTaskEditorForm: the task editor's values, read from the edited task (or the defaults of
// a new one), changed row by row, and turned into a draft on save. A stored schedule that the
// form's rows cannot say again exactly is kept whole until the user changes a schedule row.
#include "core/async/expected.h"
#include "feature/scheduledTasks/model/scheduled_task.h"
#include "feature/scheduledTasks/model/scheduled_task_draft.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

namespace osvara::scheduled {

enum class RepeatChoice { once, daily, weekdays, weekly, interval };

// "Once", "Daily", "Weekdays", "Weekly", "Custom interval".
QString repeatLabel(RepeatChoice choice);
// "Monday" … "Sunday" for 1 … 7.
QString weekdayLabel(int weekday);

struct ScheduledTaskEditorForm {
    QString name{};
    QString instructions{}; // plain text: agents as "@" and their id
    RepeatChoice repeat = RepeatChoice::daily;
    QString interval = QStringLiteral("60");
    qint64 atMs = 0; // the one-off moment
    int hour = 8;
    int minute = 0;
    int weekday = 1; // 1 = Monday … 7 = Sunday
    QString timezone = QStringLiteral("Etc/UTC");
    ScheduledTaskExecutionPolicy policy = ScheduledTaskExecutionPolicy::autoRun;
    ScheduledTaskResultDeliveryMode deliveryMode = ScheduledTaskResultDeliveryMode::smart;
    // The stored schedule while no schedule row changed and the rows cannot say it again.
    std::optional<core::JsonObject> keptSchedule{};
    // The agents the stored task needed; each stays while "@" and its id stand in the prompt.
    QStringList storedServices{};
    std::optional<QString> expectedOutcome{};
    std::optional<qint64> version{};
    bool editing = false;

    static ScheduledTaskEditorForm initial(const std::optional<ScheduledTask> &task, qint64 nowMs,
                                           const std::optional<QString> &userTimezone);

    // Schedule rows: each forgets a kept schedule.
    void pickRepeat(RepeatChoice choice);
    void pickTime(int hour, int minute);
    void pickWeekday(int weekday);
    void pickDateTime(qint64 ms);
    void setInterval(const QString &text);

    // The error toast's text, or the draft. `promptAgents` are the ids of the agents added as
    // tokens, in order of first appearance in the prompt.
    core::Expected<ScheduledTaskDraft, QString> save(qint64 nowMs,
                                                     const QStringList &promptAgents = {}) const;

    // The agents a prompt names: stored ones still written as "@" and their id, and the token ones,
    // in order of first appearance, once each.
    QStringList requiredServices(const QStringList &promptAgents) const;

    bool operator==(const ScheduledTaskEditorForm &) const = default;
};

// A day and a clock time in the zone as a moment: a time that the zone skips (a spring-forward
// hour) moves to the first real minute after it; never before `earliestMs`.
qint64 momentOf(QDate date, int hour, int minute, const QTimeZone &zone, qint64 earliestMs);

} // namespace osvara::scheduled
