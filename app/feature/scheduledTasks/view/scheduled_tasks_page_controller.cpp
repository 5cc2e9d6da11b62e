/*
 * Keeps the loaded tasks and run feed with the page's query, tab, width and selection, and rebuild
 * turns them into one view state and two row models. start loads both lists and listens for
 * finished runs; dispose stops the listening, and replies that arrive later are ignored. Task
 * actions go to the task service and then reload the list, so what is shown comes from the service
 * and not from a local edit. Opening the editor or details, acting on a task or leaving the tasks
 * tab raises _generation, which makes follow-ups of an earlier editor save give up.
 */
#include "feature/scheduledTasks/view/scheduled_tasks_page_controller.h"

#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"
#include "feature/scheduledTasks/model/scheduled_tasks_page_rules.h"
#include "feature/scheduledTasks/view/scheduled_task_card_data.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

const QString tasksFailed = u"Tasks could not be loaded. Check your connection and try again."_s;
const QString runsFailed = u"Results could not be loaded."_s;

QString runTone(const QString &state)
{
    if (state == u"succeeded"_s)
        return u"muted"_s;
    if (state == u"blocked"_s || state == u"failed"_s || state == u"missed"_s)
        return u"error"_s;
    // Any state not named above, an unknown one included, gets the "primary" tone.
    return u"primary"_s;
}

QString runStateLabel(const QString &state)
{
    // The copy is needed because replace works in place. A state such as "in_progress" reads "in
    // progress".
    return state == u"succeeded"_s ? u"Completed"_s : QString(state).replace(u'_', u' ');
}

} // namespace

// The names given to the two row models are the ones rebuild fills in for each row, so a name
// added or changed here has to change there as well.
ScheduledTasksPageController::ScheduledTasksPageController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _taskRows({u"info"_s, u"busy"_s}),
      _runRows({u"runId"_s, u"header"_s, u"title"_s, u"stateLabel"_s, u"summary"_s, u"faint"_s, u"time"_s,
                u"unread"_s, u"tone"_s, u"accessible"_s})
{
    rebuild();
}

ScheduledTasksPageController::~ScheduledTasksPageController()
{
    // Makes sure the terminal listener is removed even when the owner never called dispose; a
    // second call returns at once.
    dispose();
}

void ScheduledTasksPageController::start()
{
    // Starting twice would register a second listener and lose the function that removes the
    // first.
    if (_started || _disposed)
        return;
    _started = true;
    if (_services.addTerminalListener) {
        // The service holds the callback, so it carries a guarded pointer and not a bare this.
        QPointer<ScheduledTasksPageController> self(this);
        _removeTerminalListener = _services.addTerminalListener([self] {
            if (self && !self->_disposed)
                (void)self->loadRunFeed(false);
        });
    }
    (void)loadAll();
}

void ScheduledTasksPageController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    // Moved out before the call, so the remover runs once. It is empty when start never registered
    // a listener.
    if (auto remove = std::move(_removeTerminalListener))
        remove();
}

core::Future<core::Done> ScheduledTasksPageController::loadAll()
{
    // Both requests start at once and the future completes when both have ended. The last step
    // touches no member, so it needs no context object.
    std::vector<core::Future<core::Done>> both{loadTasks(false), loadRunFeed(false)};
    return core::whenAll(std::move(both)).then(nullptr, [](const auto &) {});
}

core::Future<core::Done> ScheduledTasksPageController::loadTasks(bool append)
{
    if (_disposed || !_services.tasks)
        return core::Future<core::Done>::ready(core::Done{});
    if (append) {
        // Refuses a second page request while one is running, which would add the same page twice,
        // and one with no cursor to continue from.
        if (_loadingMore || !_tasksCursor)
            return core::Future<core::Done>::ready(core::Done{});
        _loadingMore = true;
    } else {
        _loading = true;
        _tasksError.reset();
    }
    // Shows the loading state before the request goes out.
    rebuild();
    return _services.tasks->loadTasks(append ? _tasksCursor : std::nullopt)
        .then(this, [this, append](const Loaded<ScheduledTasksLoadResult> &loaded) {
            if (_disposed)
                return;
            // A thrown failure shows as a failed reply does.
            const ScheduledTasksLoadResult result =
                loaded.hasValue() ? loaded.value() : ScheduledTasksLoadResult{{}, tasksFailed, std::nullopt};
            // A thrown failure brings an empty list: after an append the tasks already shown stay,
            // while after a fresh load the list is emptied. The cursor is cleared in both cases.
            _tasks = append ? _tasks + result.tasks : result.tasks;
            const bool selectionKept =
                _selectedTaskId && std::any_of(_tasks.begin(), _tasks.end(), [this](const ScheduledTask &t) {
                    return t.id == *_selectedTaskId;
                });
            // A selection survives a reload while its task is still listed. Otherwise the first
            // task that is neither completed nor disabled is chosen, and if there is none, nothing
            // is selected.
            if (!selectionKept) {
                _selectedTaskId.reset();
                for (const ScheduledTask &t : _tasks)
                    if (t.state != ScheduledTaskState::completed && t.state != ScheduledTaskState::disabled) {
                        _selectedTaskId = t.id;
                        break;
                    }
            }
            _tasksCursor = result.nextCursor;
            _tasksError = result.error;
            // Both flags are cleared whichever kind of load has ended.
            _loading = false;
            _loadingMore = false;
            rebuild();
        });
}

core::Future<core::Done> ScheduledTasksPageController::loadRunFeed(bool append)
{
    if (_disposed || !_services.tasks)
        return core::Future<core::Done>::ready(core::Done{});
    // Unlike loadTasks, this sets no loading flag of its own, so the rows on screen stay until the
    // reply replaces them.
    return _services.tasks->loadRunFeed(append ? _runsCursor : std::nullopt)
        .then(this, [this, append](const Loaded<ScheduledTaskRunsResult> &loaded) {
            if (_disposed)
                return;
            const ScheduledTaskRunsResult result =
                loaded.hasValue() ? loaded.value() : ScheduledTaskRunsResult{{}, runsFailed, std::nullopt, 0};
            _runs = append ? _runs + result.runs : result.runs;
            _runsCursor = result.nextCursor;
            _runsError = result.error;
            // The count comes with each reply and replaces the old one, also on an append; a
            // thrown failure sets it to 0.
            _unread = result.unreadCount;
            rebuild();
        });
}

void ScheduledTasksPageController::setQuery(const QString &query)
{
    // Filters only what is already loaded; no request is made.
    _query = query;
    rebuild();
}

void ScheduledTasksPageController::setTab(int tab)
{
    if (tab == _tab || tab < 0 || tab > 1)
        return;
    _tab = tab;
    if (_tab != 0 && _confirmation && !_disposed) {
        // The confirmation belongs to the tasks tab. Raising the generation also makes
        // offerNotifications' canShow answer false for it.
        ++_generation;
        _confirmation.reset();
    }
    rebuild();
}

void ScheduledTasksPageController::setWidth(qreal width)
{
    _width = width;
    rebuild();
}

void ScheduledTasksPageController::setRouteCurrent(bool current)
{
    _routeCurrent = current;
    // Only a return from the details page reloads, since the task may have changed there.
    // _routeCurrent itself is read by followUpValid.
    if (current && _detailsOpen) {
        _detailsOpen = false;
        (void)loadAll();
    }
}

void ScheduledTasksPageController::reloadTasks()
{
    (void)loadTasks(false);
}

void ScheduledTasksPageController::loadMoreTasks()
{
    (void)loadTasks(true);
}

void ScheduledTasksPageController::reloadRuns()
{
    (void)loadRunFeed(false);
}

void ScheduledTasksPageController::loadMoreRuns()
{
    // Without this check loadRunFeed(true) would ask for the first page, as the cursor is empty,
    // and append it to the runs already there.
    if (_runsCursor)
        (void)loadRunFeed(true);
}

void ScheduledTasksPageController::dismissConfirmation()
{
    _confirmation.reset();
    rebuild();
}

void ScheduledTasksPageController::clearConfirmation()
{
    _confirmation.reset();
    rebuild();
}

// Returns a copy, so the caller's task stays valid when a reload replaces _tasks.
std::optional<ScheduledTask> ScheduledTasksPageController::taskById(const QString &id) const
{
    for (const ScheduledTask &t : _tasks)
        if (t.id == id)
            return t;
    return std::nullopt;
}

void ScheduledTasksPageController::taskAction(const QString &taskId, int action)
{
    const auto task = taskById(taskId);
    if (!task || _disposed)
        return;
    clearConfirmation();
    // Any action on a task ends the follow-ups of an earlier editor save, along with its banner.
    ++_generation;
    if (action == ScheduledTaskCardActions::edit) {
        openEditor(taskId);
        return;
    }
    // Removal only asks here; the deletion runs when confirmDelete is called with remove set.
    if (action == ScheduledTaskCardActions::remove) {
        emit deleteConfirmRequested(task->id, u"“"_s + task->name +
                                                  u"” will stop running. Its completed run history stays "
                                                  u"available for audit."_s);
        return;
    }
    runAction(*task, action);
}

void ScheduledTasksPageController::confirmDelete(const QString &taskId, bool remove)
{
    // Looked up again, because a reload may have dropped the task while the question was open.
    const auto task = taskById(taskId);
    if (remove && task && !_disposed)
        runAction(*task, ScheduledTaskCardActions::remove);
}

void ScheduledTasksPageController::runAction(const ScheduledTask &task, int action)
{
    if (!_services.tasks)
        return;
    // Marks the row busy before the call; the callback, or the default case below, has to clear
    // it.
    _busyTaskId = task.id;
    rebuild();
    core::Future<ScheduledTasksActionResult> call;
    switch (action) {
    case ScheduledTaskCardActions::run:
        call = _services.tasks->runTask(task.id);
        break;
    case ScheduledTaskCardActions::pause:
        call = _services.tasks->pauseTask(task.id);
        break;
    case ScheduledTaskCardActions::resume:
        call = _services.tasks->resumeTask(task.id);
        break;
    case ScheduledTaskCardActions::remove:
        call = _services.tasks->deleteTask(task.id);
        break;
    // An unknown action makes no call, so no callback would come to clear the busy mark.
    default:
        _busyTaskId.reset();
        rebuild();
        return;
    }
    call.onFinished(this, [this, action](const ScheduledTasksActionResult &result) {
        if (_disposed)
            return;
        _busyTaskId.reset();
        rebuild();
        if (!result.ok) {
            if (_services.showError)
                _services.showError(result.error.value_or(u"The task could not be updated."_s));
            return;
        }
        // The message waits until the reload has ended, so it does not appear over the old list.
        loadTasks(false).onFinished(this, [this, action](const core::Done &) {
            if (_disposed || !_services.showSuccess)
                return;
            _services.showSuccess(action == ScheduledTaskCardActions::run      ? u"Task started."_s
                                  : action == ScheduledTaskCardActions::remove ? u"Task deleted."_s
                                                                               : u"Task updated."_s);
        });
    });
}

void ScheduledTasksPageController::tapTask(const QString &taskId)
{
    // A wide page selects the task in place, while a narrower one opens the details page.
    if (_width >= wideWidth) {
        _selectedTaskId = taskId;
        rebuild();
        return;
    }
    openDetails(taskId);
}

void ScheduledTasksPageController::openDetails(const QString &taskId)
{
    const auto task = taskById(taskId);
    if (!task || _disposed)
        return;
    clearConfirmation();
    ++_generation;
    // Remembered so that setRouteCurrent reloads when this page is on top again.
    _detailsOpen = true;
    ScheduledTaskDetailsRouteArgs args{task->id, task, {}};
    emit detailsRequested(args.toMap());
}

// Opens the editor for a new task when the id is empty. An id that is not in the list opens
// nothing.
void ScheduledTasksPageController::openEditor(const QString &taskId)
{
    if (_disposed)
        return;
    std::optional<ScheduledTask> task;
    if (!taskId.isEmpty()) {
        task = taskById(taskId);
        if (!task)
            return;
    }
    // The editor's callback carries this number. If any later step raises _generation, the result
    // of this editor no longer counts.
    const int generation = ++_generation;
    clearConfirmation();
    // deleteLater keeps the earlier editor alive until control returns to the event loop, so a
    // call still running inside it can finish.
    if (_editor)
        _editor->deleteLater();
    QPointer<ScheduledTasksPageController> self(this);
    // This page is the parent, so the editor cannot outlive it.
    _editor = new ScheduledTaskEditorController(
        task, _services.editor,
        [self, task, generation](const std::optional<ScheduledTaskDraft> &draft) {
            if (self)
                self->editorFinished(task, generation, draft);
        },
        this);
    emit editorRequested(_editor);
}

// Tells whether a step of an editor save may still act: the page is alive, nothing newer has begun
// and the page is the current route. It is asked again after each wait, because any of these can
// change in between.
bool ScheduledTasksPageController::followUpValid(int generation) const
{
    return !_disposed && generation == _generation && _routeCurrent;
}

void ScheduledTasksPageController::editorFinished(const std::optional<ScheduledTask> &task, int generation,
                                                  const std::optional<ScheduledTaskDraft> &draft)
{
    // A cancelled editor hands over no draft, so nothing is sent.
    if (!draft || !followUpValid(generation) || !_services.tasks)
        return;
    const auto call =
        task ? _services.tasks->updateTask(task->id, *draft) : _services.tasks->createTask(*draft);
    const bool creating = !task;
    call.onFinished(this, [this, generation, creating](const ScheduledTasksActionResult &result) {
        if (!followUpValid(generation))
            return;
        if (!result.ok) {
            if (_services.showError)
                _services.showError(result.error.value_or(u"The task could not be saved."_s));
            return;
        }
        loadTasks(false).onFinished(this, [this, generation, creating, result](const core::Done &) {
            if (!followUpValid(generation))
                return;
            // A new task that the service returned gets the banner and the notification offer. An
            // update, or a creation that returned no task, gets the success message below.
            if (creating && result.task) {
                _confirmation = result.task;
                rebuild();
                offerNotifications(*result.task, generation);
                return;
            }
            if (_services.showSuccess)
                _services.showSuccess(creating ? u"Task created. Osvara will run it automatically."_s
                                               : u"Task updated."_s);
        });
    });
}

void ScheduledTasksPageController::offerNotifications(const ScheduledTask &created, int generation)
{
    if (!_services.offerPermission)
        return;
    QPointer<ScheduledTasksPageController> self(this);
    // Copied because created is a reference that need not last until the callbacks run.
    const QString id = created.id;
    // Evaluated at the moment it is called, not now: the same task's confirmation must still
    // stand, on the tasks tab and in the same generation. A missing educationQuiet counts as
    // quiet.
    auto canShow = [self, id, generation] {
        return self && !self->_disposed && self->_confirmation && self->_confirmation->id == id &&
               self->_generation == generation && self->_tab == 0 &&
               (!self->_services.educationQuiet || self->_services.educationQuiet());
    };
    _services.offerPermission(canShow).onFinished(this, [this, id](bool shown) {
        // Once the offer has been shown, the banner is taken down, but only if it still belongs to
        // this task and not to one created since.
        if (shown && !_disposed && _confirmation && _confirmation->id == id)
            clearConfirmation();
    });
}

void ScheduledTasksPageController::setNotificationView(QObject *view)
{
    if (_services.notificationView)
        _services.notificationView(view);
}

void ScheduledTasksPageController::openRun(QQuickItem *context, const QString &runId)
{
    if (_disposed || !_services.openRun)
        return;
    for (const chat::ScheduledTaskRun &run : _runs) {
        if (run.runId != runId)
            continue;
        // The feed is read again after the run's view has ended, which refreshes the rows and the
        // unread count. An id that is not in the feed opens nothing.
        _services.openRun(context, run).onFinished(this, [this](const core::Done &) {
            if (!_disposed)
                (void)loadRunFeed(false);
        });
        return;
    }
}

void ScheduledTasksPageController::rebuild()
{
    ScheduledTasksPageState s;
    const QList<ScheduledTask> visible = page_rules::visibleTasks(_tasks, _query);
    // The order decides: loading hides an older error, and an error wins over tasks that are still
    // held. "empty" also covers a query that matches nothing.
    if (_loading)
        s.tasksBody = u"loading"_s;
    else if (_tasksError)
        s.tasksBody = u"error"_s;
    else if (visible.isEmpty())
        s.tasksBody = u"empty"_s;
    else
        s.tasksBody = u"list"_s;
    s.tasksError = _tasksError.value_or(QString());
    s.hasTasksCursor = _tasksCursor.has_value();
    s.loadingMore = _loadingMore;
    const QList<chat::ScheduledTaskRun> runs = page_rules::matchingRuns(_runs, _query);
    // Here the error comes first, and "loading" shows only while no run is held. _loading is the
    // task list's flag, which loadAll sets just before it asks for the feed.
    if (_runsError)
        s.runsBody = u"error"_s;
    else if (_loading && _runs.isEmpty())
        s.runsBody = u"loading"_s;
    else if (runs.isEmpty())
        s.runsBody = u"empty"_s;
    else
        s.runsBody = u"list"_s;
    s.runsError = _runsError.value_or(QString());
    s.hasRunsCursor = _runsCursor.has_value();
    // An error shows no unread count. The limit also keeps the cast to int in range: 2,500,000
    // becomes 1,000,000.
    s.unreadCount = int(std::clamp<qint64>(_runsError ? 0 : _unread, 0, 1'000'000));
    s.badgeText = ScheduledTaskCardData::unreadBadge(s.unreadCount);
    s.tab = _tab;
    s.query = _query;
    s.wide = _width >= wideWidth;
    if (_confirmation) {
        s.confirmationTaskId = _confirmation->id;
        s.bannerKey = u"created-task-"_s + _confirmation->id;
        s.bannerText = u"“"_s + _confirmation->name + u"” created. Osvara will run it automatically."_s;
        // On a wide page the confirmation is still reported through its id and text, only not as a
        // banner.
        s.showBanner = !s.wide;
    }
    s.busyTaskId = _busyTaskId.value_or(QString());
    if (_selectedTaskId) {
        // Searches all loaded tasks and not just the visible ones, so a query that hides the
        // selected task does not clear the selection. An id that is not found leaves the fields at
        // their defaults.
        if (const auto task = taskById(*_selectedTaskId)) {
            s.selectedTaskId = task->id;
            s.hasSelection = true;
            s.selectedTitle = task->displayName();
            s.selectedSchedule = task->scheduleDescription.value_or(u"Schedule not set"_s);
            s.selectedActive = task->isEnabled();
            s.selectedInstructions = task->displayInstructions();
            s.selectedError = task->lastError.value_or(QString());
        }
    }

    QList<shared::NamedRow> taskRows;
    for (const ScheduledTask &task : visible) {
        taskRows.append(
            {task.id,
             {{u"info"_s, QVariant::fromValue(ScheduledTaskCardData::from(task, _services.formatters))},
              {u"busy"_s, _busyTaskId && *_busyTaskId == task.id}}});
    }
    // The rows are not part of the compared state, so the models are updated even when no
    // stateChanged follows.
    _taskRows.setRows(taskRows);
    const QStringList headers = page_rules::dayHeaders(runs, _services.formatters);
    QList<shared::NamedRow> runRows;
    QSet<QString> runKeys;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const chat::ScheduledTaskRun &run = runs[i];
        // Rows are matched by id; a run without one (or a repeated one) gets its place's.
        QString key = run.runId;
        // Ids "a", "" and "a" give the keys "a", "#1" and "#2". Such a key depends on position, so
        // it changes when rows are added before it.
        if (key.isEmpty() || runKeys.contains(key))
            key = u"#"_s + QString::number(i);
        runKeys.insert(key);
        const QString title = run.taskName.trimmed().isEmpty() ? u"Scheduled task"_s : run.taskName;
        // The header is read by position with value(i), which gives an empty string if the list is
        // shorter. The time is when the run finished or, without that, when it was scheduled.
        runRows.append(
            {key,
             {{u"runId"_s, run.runId},
              {u"header"_s, headers.value(i)},
              {u"title"_s, title},
              {u"stateLabel"_s, runStateLabel(run.state)},
              {u"summary"_s, run.summary()},
              {u"faint"_s, run.resultKind.value_or(QString()) == u"no_change"_s},
              {u"time"_s, _services.formatters.formatDateTime(run.finishedAt.value_or(run.scheduledFor))},
              {u"unread"_s, run.unread},
              {u"tone"_s, runTone(run.state)},
              {u"accessible"_s, QString((run.taskName.isEmpty() ? u"Scheduled task"_s : run.taskName) +
                                        u", "_s + run.state + (run.unread ? u", unread"_s : QString()))}}});
    }
    _runRows.setRows(runRows);
    // Most reloads change only rows, which the models report themselves; the page's own signal is
    // sent just for a different state.
    if (s == _view)
        return;
    _view = s;
    emit stateChanged();
}

} // namespace osvara::scheduled
