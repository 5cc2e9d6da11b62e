#pragma once
// ScheduledTaskEditorController: the task editor's form for one task or a new one. It keeps the
// form, answers the pickers (times clamped, nothing before now), validates on save and hands the
// draft, or nothing on cancel, to whoever opened it, once. It calls no backend. UI thread only.
#include "feature/scheduledTasks/model/scheduled_task_editor_form.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"
#include "feature/scheduledTasks/view/scheduled_task_editor_state.h"

#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::core {
class Scheduler;
}

namespace osvara::scheduled {

class ScheduledTaskEditorController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that opens the editor")
    Q_PROPERTY(osvara::scheduled::ScheduledTaskEditorState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString instructions READ instructions NOTIFY instructionsChanged FINAL)
public:
    using Finished = std::function<void(const std::optional<ScheduledTaskDraft> &)>;
    struct Services {
        core::Scheduler *clock = nullptr;
        QTimeZone zone = QTimeZone::systemTimeZone(); // where moments are read and shown
        std::optional<QString> userTimezone{};
        std::function<void(const QString &message)> showError;
    };

    ScheduledTaskEditorController(const std::optional<ScheduledTask> &task, Services services,
                                  Finished finished, QObject *parent = nullptr);

    const ScheduledTaskEditorState &state() const { return _state; }
    const ScheduledTaskEditorForm &form() const { return _form; }
    QString instructions() const { return _form.instructions; }
    // The ids of the agents added as tokens, first appearance first; the prompt field sets them.
    void setPromptAgents(const QStringList &ids) { _promptAgents = ids; }

    Q_INVOKABLE void setName(const QString &name);
    Q_INVOKABLE void setInstructions(const QString &text);
    Q_INVOKABLE void setInterval(const QString &text);
    Q_INVOKABLE void pickRepeat(int choice);
    Q_INVOKABLE void pickWeekday(int weekday);
    Q_INVOKABLE void setPolicy(int policy);
    Q_INVOKABLE void setDeliveryMode(int mode);

    // The time wheels' start: {"hour" 1-12, "minute", "pm"}.
    Q_INVOKABLE QVariantMap timeWheel() const;
    Q_INVOKABLE void confirmTime(int hour12, int minute, bool pm);
    // The date wheels' start: {"days" (labels from today), "day", "hour" 0-23, "minute"}.
    Q_INVOKABLE QVariantMap dateTimeWheel() const;
    // A day index of the wheel and a clock time; a moment before now becomes now.
    Q_INVOKABLE void confirmDateTime(int day, int hour, int minute);

    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

    static constexpr int wheelDays = 366;

signals:
    void stateChanged();
    void instructionsChanged();

private:
    qint64 now() const;
    void rebuild();
    void finish(const std::optional<ScheduledTaskDraft> &draft);

    Services _services;
    Finished _finished;
    ScheduledTaskEditorForm _form;
    QStringList _promptAgents;
    ScheduledTaskEditorState _state;
    std::optional<ScheduledTask> _task;
    bool _closed = false;
};

} // namespace osvara::scheduled
