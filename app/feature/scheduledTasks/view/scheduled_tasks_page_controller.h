#pragma once
// ScheduledTasksPageController: the Scheduled destination. It loads the tasks and the run feed,
// filters both by the search, runs the cards' actions, opens the editor and sends what it gives
// back, shows the created task's banner and offers notifications once, and reloads the feed when
// a run ends. Follow-ups after an await drop out once the page is closed, the user started
// something else (the action generation moved) or its route is no longer the current one. UI
// thread only.
#include "core/async/future.h"
#include "feature/notifications/view/notification_access_controller.h"
#include "feature/scheduledTasks/controller/scheduled_tasks_controller.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"
#include "feature/scheduledTasks/view/scheduled_task_editor_controller.h"
#include "feature/scheduledTasks/view/scheduled_tasks_page_state.h"
#include "shared/named_rows_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::scheduled {

class ScheduledTasksPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell")
    Q_PROPERTY(osvara::scheduled::ScheduledTasksPageState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::shared::NamedRowsModel *tasks READ tasks CONSTANT FINAL)
    Q_PROPERTY(osvara::shared::NamedRowsModel *runs READ runs CONSTANT FINAL)
    Q_PROPERTY(osvara::notifications::NotificationAccessController *notificationAccess READ notificationAccess
                   CONSTANT FINAL)
public:
    static constexpr int wideWidth = 850;

    struct Services {
        std::shared_ptr<ScheduledTasksController> tasks;
        // Registers a listener of ended runs; gives its remover.
        std::function<std::function<void()>(std::function<void()>)> addTerminalListener;
        std::function<void(const QString &message)> showSuccess;
        std::function<void(const QString &message)> showError;
        // The notification offer after a create; true when it was shown.
        std::function<core::Future<bool>(std::function<bool()> canShow)> offerPermission;
        // The access state and flows of the banner's enable action; null: the banner has none.
        notifications::NotificationAccessController *notificationAccess = nullptr;
        // The handle the page shows the offer on (null: the page's went).
        std::function<void(QObject *view)> notificationView;
        // True while no lesson and no tip of the product education shows.
        std::function<bool()> educationQuiet;
        // Shows a run's report over the item; completes when it closes.
        std::function<core::Future<core::Done>(QQuickItem *context, const chat::ScheduledTaskRun &run)>
            openRun;
        ScheduledTaskEditorController::Services editor;
        ScheduledTasksFormatters formatters;
    };

    explicit ScheduledTasksPageController(Services services, QObject *parent = nullptr);
    ~ScheduledTasksPageController() override;

    const ScheduledTasksPageState &state() const { return _view; }
    shared::NamedRowsModel *tasks() { return &_taskRows; }
    shared::NamedRowsModel *runs() { return &_runRows; }
    notifications::NotificationAccessController *notificationAccess() const
    {
        return _services.notificationAccess;
    }
    const QList<ScheduledTask> &loadedTasks() const { return _tasks; }
    int generation() const { return _generation; }
    bool isMounted() const { return !_disposed; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void dispose();
    Q_INVOKABLE void setQuery(const QString &query);
    Q_INVOKABLE void setTab(int tab);
    Q_INVOKABLE void setWidth(qreal width);
    // Whether the page is the top of its destination's stack; coming back from a task's details
    // reloads everything.
    Q_INVOKABLE void setRouteCurrent(bool current);
    Q_INVOKABLE void reloadTasks();
    Q_INVOKABLE void loadMoreTasks();
    Q_INVOKABLE void reloadRuns();
    Q_INVOKABLE void loadMoreRuns();
    Q_INVOKABLE void dismissConfirmation();
    // A card's switch or menu (ScheduledTaskCardAction values).
    Q_INVOKABLE void taskAction(const QString &taskId, int action);
    Q_INVOKABLE void confirmDelete(const QString &taskId, bool remove);
    // Narrow: the details; wide: the selection.
    Q_INVOKABLE void tapTask(const QString &taskId);
    Q_INVOKABLE void openDetails(const QString &taskId);
    // An empty id creates a task.
    Q_INVOKABLE void openEditor(const QString &taskId);
    Q_INVOKABLE void openRun(QQuickItem *context, const QString &runId);
    // The page's handle for the notification offer after a create; null when it goes.
    Q_INVOKABLE void setNotificationView(QObject *view);

    core::Future<core::Done> loadAll();

signals:
    void stateChanged();
    void deleteConfirmRequested(const QString &taskId, const QString &text);
    // The editor to show in a dialog; it is parented here and closes itself.
    void editorRequested(osvara::scheduled::ScheduledTaskEditorController *editor);
    // The details route's argument (ScheduledTaskDetailsRouteArgs as a map).
    void detailsRequested(const QVariant &argument);

private:
    core::Future<core::Done> loadTasks(bool append);
    core::Future<core::Done> loadRunFeed(bool append);
    void runAction(const ScheduledTask &task, int action);
    void editorFinished(const std::optional<ScheduledTask> &task, int generation,
                        const std::optional<ScheduledTaskDraft> &draft);
    void offerNotifications(const ScheduledTask &created, int generation);
    bool followUpValid(int generation) const;
    std::optional<ScheduledTask> taskById(const QString &id) const;
    void clearConfirmation();
    void rebuild();

    Services _services;
    std::function<void()> _removeTerminalListener;
    bool _started = false;
    bool _disposed = false;
    bool _loading = true;
    bool _loadingMore = false;
    std::optional<ScheduledTask> _confirmation;
    int _generation = 0;
    std::optional<QString> _tasksError;
    std::optional<QString> _busyTaskId;
    std::optional<QString> _selectedTaskId;
    QString _query;
    std::optional<QString> _tasksCursor;
    QList<ScheduledTask> _tasks;
    QList<chat::ScheduledTaskRun> _runs;
    std::optional<QString> _runsError;
    std::optional<QString> _runsCursor;
    qint64 _unread = 0;
    int _tab = 0;
    qreal _width = 0;
    bool _routeCurrent = true;
    bool _detailsOpen = false;
    QPointer<ScheduledTaskEditorController> _editor;
    ScheduledTasksPageState _view;
    shared::NamedRowsModel _taskRows;
    shared::NamedRowsModel _runRows;
};

} // namespace osvara::scheduled
