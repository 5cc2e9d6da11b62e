#pragma once
// ScheduledTaskDetailsController: one task's details page. It shows the task handed over (or
// loads it), its runs page by page, and runs the menu's, the switch's and the runs' actions; the
// busy flag guards the actions, saves and the conversation lookup. A load that fails, by reply or
// by a thrown error, shows its error text. UI thread only.
#include "core/async/future.h"
#include "feature/scheduledTasks/controller/scheduled_tasks_controller.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"
#include "feature/scheduledTasks/view/scheduled_task_details_state.h"
#include "feature/scheduledTasks/view/scheduled_task_editor_controller.h"
#include "shared/named_rows_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::scheduled {

class ScheduledTaskDetailsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for the details route")
    Q_PROPERTY(osvara::scheduled::ScheduledTaskDetailsState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::shared::NamedRowsModel *runs READ runs CONSTANT FINAL)
public:
    struct Services {
        std::shared_ptr<ScheduledTasksController> tasks;
        std::function<void(const QString &message)> showSuccess;
        std::function<void(const QString &message)> showError;
        // Pushes a named route ("/ChatPage", "/service-detail") where the shell shows it.
        std::function<void(const QString &route, const QVariant &argument)> navigate;
        std::function<core::Future<core::Done>(QQuickItem *context, const chat::ScheduledTaskRun &run)>
            openRun;
        ScheduledTaskEditorController::Services editor;
        ScheduledTasksFormatters formatters;
    };

    ScheduledTaskDetailsController(ScheduledTaskDetailsRouteArgs args, Services services,
                                   QObject *parent = nullptr);
    ~ScheduledTaskDetailsController() override;

    const ScheduledTaskDetailsState &state() const { return _view; }
    shared::NamedRowsModel *runs() { return &_runRows; }
    const std::optional<ScheduledTask> &task() const { return _task; }
    const std::optional<ScheduledTaskRunsResult> &runsResult() const { return _runs; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void dispose();
    // ScheduledTaskCardAction values: run, pause, resume, edit, remove (asks first).
    Q_INVOKABLE void action(int action);
    Q_INVOKABLE void toggleActive();
    Q_INVOKABLE void confirmDelete(bool remove);
    Q_INVOKABLE void discuss();
    Q_INVOKABLE void fixSetup();
    Q_INVOKABLE void approve(const QString &runId);
    Q_INVOKABLE void cancelActive();
    Q_INVOKABLE void loadMoreRuns();
    Q_INVOKABLE void openRun(QQuickItem *context, const QString &runId);

signals:
    void stateChanged();
    void deleteConfirmRequested(const QString &text);
    void editorRequested(osvara::scheduled::ScheduledTaskEditorController *editor);
    // The page leaves its stack (after a delete).
    void closeRequested();
    // A page to push on the page's own stack (an agent's "/service-detail").
    void pushRequested(const QString &route, const QVariantMap &argument);

private:
    void loadTask();
    void setTask(const ScheduledTask &task);
    void reloadRuns();
    void send(int action);
    void editorFinished(const std::optional<ScheduledTaskDraft> &draft);
    void rebuild();

    ScheduledTaskDetailsRouteArgs _args;
    Services _services;
    bool _started = false;
    bool _disposed = false;
    std::optional<ScheduledTask> _task;
    // None while the runs load.
    std::optional<ScheduledTaskRunsResult> _runs;
    int _runsLoad = 0;
    bool _busy = false;
    bool _loading = false;
    std::optional<QString> _error;
    QPointer<ScheduledTaskEditorController> _editor;
    ScheduledTaskDetailsState _view;
    shared::NamedRowsModel _runRows;
};

} // namespace osvara::scheduled
