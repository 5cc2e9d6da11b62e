#pragma once
// ScheduledRunReport: what the run report sheet shows of one run and where its buttons lead:
// "Continue in chat" for a run that waits for the user's answer, "Fix setup" for one that needs
// setup, "Task details" whenever the task is known. Leaving closes the sheet first and navigates
// in a later turn of the event loop. UI thread only.
#include "feature/chat/model/scheduled_task_run.h"
#include "feature/scheduledTasks/controller/scheduled_tasks_controller.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::scheduled {

class ScheduledRunReport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ScheduledRunReportSheet")
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString statusText READ statusText CONSTANT FINAL)
    Q_PROPERTY(bool statusIsError READ statusIsError CONSTANT FINAL)
    Q_PROPERTY(QString body READ body CONSTANT FINAL)
    Q_PROPERTY(QString nextAction READ nextAction CONSTANT FINAL)
    Q_PROPERTY(bool showContinueInChat READ showContinueInChat CONSTANT FINAL)
    Q_PROPERTY(bool showFixSetup READ showFixSetup CONSTANT FINAL)
    Q_PROPERTY(bool showTaskDetails READ showTaskDetails CONSTANT FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
public:
    struct Services {
        std::shared_ptr<ScheduledTasksController> controller; // for the task's conversation
        // Pushes a named route on the root navigator.
        std::function<void(const QString &route, const QVariant &argument)> navigate;
        // The snack bar; absent: nothing is shown.
        std::function<void(const QString &text)> showSnackBar;
        ScheduledTasksFormatters formatters;
    };

    ScheduledRunReport(chat::ScheduledTaskRun run, Services services, QObject *parent = nullptr);

    const chat::ScheduledTaskRun &run() const { return _run; }
    QString title() const;
    // The state's label, " • " and the finishing (else scheduled) time.
    QString statusText() const;
    bool statusIsError() const;
    // The report, else the summary, else a sentence for the state.
    QString body() const;
    QString nextAction() const { return _run.nextAction(); }
    bool showContinueInChat() const;
    bool showFixSetup() const;
    bool showTaskDetails() const;
    bool busy() const { return _busy; }

    // "Succeeded" is "Completed", "blocked" "Needs attention", "failed" "Failed"; any other state
    // with its underscores as blanks.
    static QString stateLabel(const QString &state);

    Q_INVOKABLE void openTask();
    Q_INVOKABLE void continueInChat();

signals:
    void closeRequested();
    void busyChanged();

private:
    void leave(const QString &route, const QVariant &argument);

    chat::ScheduledTaskRun _run;
    Services _services;
    bool _busy = false;
};

} // namespace osvara::scheduled
