/*
 * Drives a task's details page as a loop: an action calls the tasks service, the reply updates the
 * private fields, and rebuild() turns those fields into the state and run rows that QML reads.
 * start() must be called before anything loads, and dispose() makes later replies do nothing. Menu
 * and switch actions pass through action() to send(), with a detour through a confirmation for
 * deletes and through an editor for edits. The run history is loaded separately from the task, and
 * a counter tells current replies from outdated ones.
 */
#include "feature/scheduledTasks/view/scheduled_task_details_controller.h"

#include "feature/scheduledTasks/model/scheduled_tasks_page_rules.h"
#include "feature/scheduledTasks/view/scheduled_task_card_data.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

const QString historyFailed = u"Run history could not be loaded."_s;
const QString taskGone = u"This scheduled task is no longer available."_s;

// Translates the page rules' action into the number that QML hands back to action(). The remove
// case leaves the switch and shares the final return, so that the function returns a value on
// every path.
int cardAction(page_rules::DetailsAction action)
{
    switch (action) {
    case page_rules::DetailsAction::run:
        return ScheduledTaskCardActions::run;
    case page_rules::DetailsAction::pause:
        return ScheduledTaskCardActions::pause;
    case page_rules::DetailsAction::resume:
        return ScheduledTaskCardActions::resume;
    case page_rules::DetailsAction::edit:
        return ScheduledTaskCardActions::edit;
    case page_rules::DetailsAction::remove:
        break;
    }
    return ScheduledTaskCardActions::remove;
}

// Matches the state exactly, case included. States not named here, a running one for instance, get
// "primary".
QString historyRunTone(const QString &state)
{
    if (state == u"succeeded"_s)
        return u"muted"_s;
    if (state == u"blocked"_s || state == u"failed"_s || state == u"missed"_s)
        return u"error"_s;
    return u"primary"_s;
}

// Folds a failed load into a result that carries an error and no runs, so callers have one error
// field to check whether the service reported the failure or the load itself failed.
ScheduledTaskRunsResult runsOf(const Loaded<ScheduledTaskRunsResult> &loaded)
{
    return loaded.hasValue() ? loaded.value() : ScheduledTaskRunsResult{{}, historyFailed, std::nullopt, 0};
}

} // namespace

// The role names listed here must match the keys of the rows that rebuild() appends. The first
// rebuild() gives QML a "loading" state before start() is called.
ScheduledTaskDetailsController::ScheduledTaskDetailsController(ScheduledTaskDetailsRouteArgs args,
                                                               Services services, QObject *parent)
    : QObject(parent), _args(std::move(args)), _services(std::move(services)),
      _runRows({u"runId"_s, u"time"_s, u"summary"_s, u"tone"_s, u"canApprove"_s, u"accessible"_s})
{
    rebuild();
}

ScheduledTaskDetailsController::~ScheduledTaskDetailsController()
{
    dispose();
}

void ScheduledTaskDetailsController::start()
{
    // A second call does nothing. Without a tasks service _started stays false, which rebuild()
    // shows as "loading".
    if (_started || _disposed || !_services.tasks)
        return;
    _started = true;
    const QString runId = _args.runId.trimmed();
    if (!runId.isEmpty())
        (void)_services.tasks->markRunViewed(runId);
    if (_args.task)
        setTask(*_args.task);
    else
        loadTask();
}

// Requests under way are not cancelled; their reply handlers test this flag and return. The
// destructor calls this too, and repeating it is harmless.
void ScheduledTaskDetailsController::dispose()
{
    _disposed = true;
}

void ScheduledTaskDetailsController::loadTask()
{
    _loading = true;
    _error.reset();
    rebuild();
    _services.tasks->loadTask(_args.taskId)
        .onFinished(this, [this](const Loaded<std::optional<ScheduledTask>> &r) {
            if (_disposed)
                return;
            _loading = false;
            // A failed load and a successful reply without a task end in the same message.
            if (!r.hasValue() || !r.value())
                _error = taskGone;
            else
                setTask(*r.value());
            // Needed for the error branch, where nothing else refreshes the page. After setTask()
            // it usually finds the state unchanged and emits nothing.
            rebuild();
        });
}

void ScheduledTaskDetailsController::setTask(const ScheduledTask &task)
{
    _task = task;
    reloadRuns();
}

// Starts the history again from its first page. Dropping _runs first makes rebuild() show the runs
// as loading, and raising _runsLoad outdates earlier requests: if loads 1 and 2 are both under
// way, the reply to 1 no longer matches and is dropped, even when it arrives last.
void ScheduledTaskDetailsController::reloadRuns()
{
    if (!_task)
        return;
    _runs.reset();
    const int load = ++_runsLoad;
    rebuild();
    _services.tasks->loadRuns(_task->id).onFinished(this,
                                                    [this, load](const Loaded<ScheduledTaskRunsResult> &r) {
                                                        if (_disposed || load != _runsLoad)
                                                            return;
                                                        _runs = runsOf(r);
                                                        rebuild();
                                                    });
}

// Entry point for the menu and the switch. Edit and remove only emit a request to the page here;
// run, pause and resume go straight to the service through send().
void ScheduledTaskDetailsController::action(int act)
{
    if (_busy || !_task || _disposed)
        return;
    if (act == ScheduledTaskCardActions::edit) {
        // An editor left from an earlier request is discarded before its replacement is made, so
        // _editor tracks one editor at a time.
        if (_editor)
            _editor->deleteLater();
        // The callback is stored outside this object, so it holds a guarded pointer, which turns
        // null if the controller is destroyed first.
        QPointer<ScheduledTaskDetailsController> self(this);
        _editor = new ScheduledTaskEditorController(
            _task, _services.editor,
            [self](const std::optional<ScheduledTaskDraft> &draft) {
                if (self)
                    self->editorFinished(draft);
            },
            this);
        emit editorRequested(_editor);
        return;
    }
    if (act == ScheduledTaskCardActions::remove) {
        // Nothing is deleted yet. The page answers through confirmDelete(), which does the
        // sending.
        emit deleteConfirmRequested(
            u"“"_s + _task->name +
            u"” will stop running. Its completed run history stays available for audit."_s);
        return;
    }
    send(act);
}

void ScheduledTaskDetailsController::toggleActive()
{
    if (!_task)
        return;
    // Only the direction is chosen here; action() still applies the busy and disposed checks.
    action(_task->isEnabled() ? ScheduledTaskCardActions::pause : ScheduledTaskCardActions::resume);
}

void ScheduledTaskDetailsController::confirmDelete(bool remove)
{
    // The checks from action() are repeated because the task or the busy flag may have changed
    // while the question was open.
    if (remove && !_busy && _task && !_disposed)
        send(ScheduledTaskCardActions::remove);
}

// Sends a run, pause, resume or remove request and handles its reply. _task must be set, which
// both callers check beforehand.
void ScheduledTaskDetailsController::send(int act)
{
    core::Future<ScheduledTasksActionResult> call;
    const QString id = _task->id;
    switch (act) {
    case ScheduledTaskCardActions::run:
        call = _services.tasks->runTask(id);
        break;
    case ScheduledTaskCardActions::pause:
        call = _services.tasks->pauseTask(id);
        break;
    case ScheduledTaskCardActions::resume:
        call = _services.tasks->resumeTask(id);
        break;
    case ScheduledTaskCardActions::remove:
        call = _services.tasks->deleteTask(id);
        break;
    default:
        // Leaves before _busy is set. Otherwise an unknown action would lock the page, with no
        // reply coming to unlock it.
        return;
    }
    _busy = true;
    rebuild();
    call.onFinished(this, [this, act](const ScheduledTasksActionResult &result) {
        if (_disposed)
            return;
        _busy = false;
        // A task in the reply replaces the shown one even when the action failed, so the page
        // follows what the service returned. A reply without a task keeps the old one.
        if (result.task)
            _task = result.task;
        if (act == ScheduledTaskCardActions::run)
            reloadRuns();
        // The state is refreshed before a message is shown or the page is asked to close, so
        // whatever reacts to those already sees the page as no longer busy.
        rebuild();
        if (!result.ok) {
            if (_services.showError)
                _services.showError(result.error.value_or(u"The task could not be updated."_s));
            return;
        }
        if (act == ScheduledTaskCardActions::remove) {
            if (_services.showSuccess)
                _services.showSuccess(u"Task deleted."_s);
            emit closeRequested();
            return;
        }
        if (_services.showSuccess)
            _services.showSuccess(act == ScheduledTaskCardActions::run ? u"Task started."_s
                                                                       : u"Task updated."_s);
    });
}

// Called by the editor when it is done; without a draft nothing is saved and the page stays as it
// was.
void ScheduledTaskDetailsController::editorFinished(const std::optional<ScheduledTaskDraft> &draft)
{
    if (!draft || _disposed || !_task)
        return;
    _busy = true;
    rebuild();
    _services.tasks->updateTask(_task->id, *draft)
        .onFinished(this, [this](const ScheduledTasksActionResult &result) {
            if (_disposed)
                return;
            _busy = false;
            if (result.task) {
                _task = result.task;
                // The runs are fetched again along with the updated task, so the history briefly
                // returns to "loading".
                reloadRuns();
            }
            rebuild();
            if (result.ok) {
                if (_services.showSuccess)
                    _services.showSuccess(u"Task updated."_s);
            } else if (_services.showError) {
                _services.showError(result.error.value_or(u"The task could not be saved."_s));
            }
        });
}

void ScheduledTaskDetailsController::discuss()
{
    if (_busy || !_task || _disposed)
        return;
    _busy = true;
    rebuild();
    _services.tasks->ensureConversation(_task->id).onFinished(
        this, [this](const ScheduledTasksActionResult &result) {
            if (_disposed)
                return;
            _busy = false;
            rebuild();
            QString id;
            // The conversation id is taken from the reply's data and trimmed. A successful reply
            // with a missing or blank id still counts as a failure below, since there would be no
            // conversation to open.
            if (result.data)
                id = result.data->value(u"conversationId"_s).toString().trimmed();
            if (result.ok && !id.isEmpty()) {
                if (_services.navigate)
                    _services.navigate(u"/ChatPage"_s, QVariantMap{{u"conversationId"_s, id}});
                return;
            }
            if (_services.showError)
                _services.showError(result.error.value_or(u"Could not open the conversation."_s));
        });
}

// Opens the first required service, the same one that rebuild() names in fixLabel. Without
// required services there is nothing to open.
void ScheduledTaskDetailsController::fixSetup()
{
    if (!_task || _task->requiredServices.isEmpty() || _disposed)
        return;
    // The agent's page opens in the Scheduled stack, above these details.
    emit pushRequested(u"/service-detail"_s, QVariantMap{{u"packId"_s, _task->requiredServices.first()}});
}

void ScheduledTaskDetailsController::approve(const QString &runId)
{
    if (!_task || _disposed)
        return;
    _services.tasks->approveCheckpoint(_task->id, runId)
        .onFinished(this, [this](const ScheduledTasksActionResult &result) {
            if (_disposed)
                return;
            if (result.ok) {
                if (_services.showSuccess)
                    _services.showSuccess(u"Checkpoint approved. Osvara is continuing the task."_s);
                // The history is fetched again rather than patching the approved row, which also
                // returns the list to its first page.
                reloadRuns();
            } else if (_services.showError) {
                _services.showError(result.error.value_or(u"The checkpoint could not be continued."_s));
            }
        });
}

void ScheduledTaskDetailsController::cancelActive()
{
    if (!_task || !_runs || _disposed)
        return;
    // Takes the first running run among the pages loaded so far; if none is running, no request is
    // sent.
    const auto running = std::find_if(_runs->runs.begin(), _runs->runs.end(),
                                      [](const chat::ScheduledTaskRun &run) { return run.isRunning(); });
    if (running == _runs->runs.end())
        return;
    _services.tasks->cancelRun(_task->id, running->runId)
        .onFinished(this, [this](const ScheduledTasksActionResult &result) {
            if (_disposed)
                return;
            if (result.ok)
                reloadRuns();
            else if (_services.showError)
                _services.showError(result.error.value_or(u"The run could not be cancelled."_s));
        });
}

// Fetches the page after the last cursor and joins it to a copy of the list as it was at the time
// of the call. With 20 runs shown and 10 arriving, the list becomes 30. Because the copy is the
// base, two calls made before either reply do not append the same page twice.
void ScheduledTaskDetailsController::loadMoreRuns()
{
    if (!_task || !_runs || !_runs->nextCursor || _disposed)
        return;
    const ScheduledTaskRunsResult shown = *_runs;
    const int load = _runsLoad;
    _services.tasks->loadRuns(_task->id, shown.nextCursor)
        .onFinished(this, [this, shown, load](const Loaded<ScheduledTaskRunsResult> &r) {
            if (_disposed)
                return;
            const ScheduledTaskRunsResult next = runsOf(r);
            // A failed page leaves the runs already shown, and their cursor, in place, so loading
            // more can be tried again.
            if (next.error) {
                if (_services.showError)
                    _services.showError(*next.error);
                return;
            }
            // A reload since the call has started a new list, and joining this page to the old
            // copy would overwrite it.
            if (load != _runsLoad)
                return;
            _runs = ScheduledTaskRunsResult{shown.runs + next.runs, std::nullopt, next.nextCursor, 0};
            rebuild();
        });
}

// Looks the id up among the loaded runs and passes on the first match; an unknown id does nothing.
void ScheduledTaskDetailsController::openRun(QQuickItem *context, const QString &runId)
{
    if (!_runs || !_services.openRun)
        return;
    for (const chat::ScheduledTaskRun &run : _runs->runs)
        if (run.runId == runId) {
            (void)_services.openRun(context, run);
            return;
        }
}

// Computes the complete page state anew from the private fields, so no displayed value is patched
// elsewhere. Call it after changing a field that the page shows.
void ScheduledTaskDetailsController::rebuild()
{
    ScheduledTaskDetailsState s;
    s.busy = _busy;
    QList<shared::NamedRow> rows;
    if (!_task) {
        // Before start() the page counts as loading, so an error does not flash up first.
        s.phase = _loading || !_started ? u"loading"_s : u"error"_s;
        s.errorText = _error.value_or(u"This scheduled task could not be loaded."_s);
    } else {
        const ScheduledTask &t = *_task;
        const ScheduledTasksFormatters &f = _services.formatters;
        s.phase = u"task"_s;
        s.pill = f.describeSchedule(t);
        s.title = t.displayName().isEmpty() ? u"Untitled task"_s : t.displayName();
        s.instructions = t.displayInstructions();
        // A task waiting for the user has no switch, but unlike a completed or disabled one it is
        // also marked blocked below.
        const bool noSwitch = t.state == ScheduledTaskState::completed ||
                              t.state == ScheduledTaskState::disabled ||
                              t.state == ScheduledTaskState::waitingForUser;
        s.showSwitch = !noSwitch;
        s.statusLabel = noSwitch ? u"Status"_s : u"Active"_s;
        s.statusValue = page_rules::stateLabel(t.state);
        // A task that needs attention still shows its switch as on, and with it the error form of
        // the blocked notice.
        s.switchOn = t.state == ScheduledTaskState::active || t.state == ScheduledTaskState::needsAttention;
        s.schedule = s.pill;
        s.nextRun = t.nextRunAt ? f.formatDateTime(*t.nextRunAt) : u"No future run"_s;
        s.autonomy = page_rules::autonomyLabel(t.executionPolicy);
        s.agents = t.requiredServices.join(u", "_s);
        s.blocked =
            t.state == ScheduledTaskState::needsAttention || t.state == ScheduledTaskState::waitingForUser;
        s.blockedIsError = t.state == ScheduledTaskState::needsAttention;
        s.blockedTitle = s.blockedIsError ? u"Why Osvara stopped"_s : u"Waiting for you"_s;
        // A last error made only of spaces counts as none and gives way to the general text.
        s.blockedText = t.lastError && !t.lastError->trimmed().isEmpty()
                            ? *t.lastError
                            : u"This task needs updated setup before it can continue."_s;
        if (!t.requiredServices.isEmpty())
            s.fixLabel = u"Fix "_s + t.requiredServices.first();
        s.conversationLabel =
            t.state == ScheduledTaskState::waitingForUser ? u"Continue in chat"_s : u"Open Conversation"_s;
        s.running = t.active;
        for (const page_rules::DetailsAction a : page_rules::detailsMenu(t)) {
            s.menuLabels << page_rules::detailsActionLabel(a);
            s.menuActions << cardAction(a);
        }
        // The order matters: a failed load also has an empty run list, so testing for empty first
        // would hide the error.
        if (!_runs) {
            s.runsPhase = u"loading"_s;
        } else if (_runs->error) {
            s.runsPhase = u"error"_s;
            s.runsError = *_runs->error;
        } else if (_runs->runs.isEmpty()) {
            s.runsPhase = u"empty"_s;
            s.showRunNow = !t.active && t.state != ScheduledTaskState::disabled;
        } else {
            s.runsPhase = u"list"_s;
            s.hasRunsCursor = _runs->nextCursor.has_value();
            QSet<QString> keys;
            for (qsizetype i = 0; i < _runs->runs.size(); ++i) {
                const chat::ScheduledTaskRun &run = _runs->runs[i];
                // Row keys must be unique, so an empty or repeated id is replaced by its position.
                // Ids "a", "a" and "" become "a", "#1" and "#2".
                QString key = run.runId;
                if (key.isEmpty() || keys.contains(key))
                    key = u"#"_s + QString::number(i);
                keys.insert(key);
                const QString time = f.formatDateTime(run.scheduledFor);
                QString summary = run.result.value(u"summary"_s).toString();
                // A run without a summary in its result shows its error text instead, or nothing
                // when it has neither.
                if (summary.isEmpty())
                    summary = run.error.value_or(QString());
                // The runId role carries the run's real id and not the key, because approve() and
                // openRun() need the id the service knows.
                rows.append({key,
                             {{u"runId"_s, run.runId},
                              {u"time"_s, time},
                              {u"summary"_s, summary},
                              {u"tone"_s, historyRunTone(run.state)},
                              {u"canApprove"_s, page_rules::canApprove(t, run)},
                              {u"accessible"_s, QString(u"Run "_s + run.state + u", "_s + time)}}});
            }
        }
    }
    // The rows are not part of the compared state, so they are set before the early return;
    // otherwise a change in the runs alone could be lost.
    _runRows.setRows(rows);
    if (s == _view)
        return;
    _view = s;
    emit stateChanged();
}

} // namespace osvara::scheduled
