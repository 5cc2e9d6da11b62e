#pragma once
// ScheduledTaskCardData: everything a task card shows, decided from the task: its texts, its
// tone, the switch or the last-run label, and the action menu's entries. The card lays it out.
#include "feature/scheduledTasks/model/scheduled_task.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::scheduled {

// What a card's switch and menu ask for.
namespace ScheduledTaskCardActions {
Q_NAMESPACE
QML_NAMED_ELEMENT(ScheduledTaskCardAction)
enum Value { run, pause, resume, edit, remove };
Q_ENUM_NS(Value)
// "ScheduledTaskCardAction.run", ... ("ScheduledTaskCardAction.delete" for remove).
QString textForm(Value value);
} // namespace ScheduledTaskCardActions

struct ScheduledTaskCardData {
    Q_GADGET
    QML_VALUE_TYPE(scheduledTaskCardData)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString instructions MEMBER instructions)
    Q_PROPERTY(QString scheduleText MEMBER scheduleText)
    Q_PROPERTY(QString shortStatus MEMBER shortStatus)
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(bool needsAttention MEMBER needsAttention)
    Q_PROPERTY(bool showSwitch MEMBER showSwitch)
    Q_PROPERTY(bool switchOn MEMBER switchOn)
    Q_PROPERTY(QString switchLabel MEMBER switchLabel)
    Q_PROPERTY(int switchAction MEMBER switchAction)
    Q_PROPERTY(QString lastRunLabel MEMBER lastRunLabel)
    Q_PROPERTY(QString accessibleLabel MEMBER accessibleLabel)
    Q_PROPERTY(QStringList menuLabels MEMBER menuLabels)
    Q_PROPERTY(QList<int> menuActions MEMBER menuActions)
public:
    QString title;
    QString instructions;
    QString scheduleText;
    QString shortStatus; // "Fix needed", "Running" or empty
    QString tone;        // "error", "primary" or "muted"
    bool needsAttention = false;
    bool showSwitch = false; // otherwise the last-run label
    bool switchOn = false;
    QString switchLabel;
    int switchAction = ScheduledTaskCardActions::pause;
    QString lastRunLabel;
    QString accessibleLabel;
    QStringList menuLabels;
    QList<int> menuActions;

    static ScheduledTaskCardData from(const ScheduledTask &task, const ScheduledTasksFormatters &formatters);

    // A last-run status as a label: "Completed", "Fix needed", "Failed", ... else "Finished".
    static QString runStatusLabel(const std::optional<QString> &status);
    // The "Runs" tab's badge: empty at 0, the count up to 99, then "99+".
    static QString unreadBadge(qint64 count);

    bool operator==(const ScheduledTaskCardData &) const = default;
};

} // namespace osvara::scheduled
