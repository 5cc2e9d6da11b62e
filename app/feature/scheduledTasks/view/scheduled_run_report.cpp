/*
 * Presents one finished or blocked run and carries out the sheet's buttons. The run is held by
 * value and not changed afterwards, so the texts and button flags are worked out from it on
 * request; the busy flag is the one thing that changes. Both actions end in leave(), which asks
 * the sheet to close and queues the navigation; continueInChat() first has the controller provide
 * a conversation.
 */
#include "feature/scheduledTasks/view/scheduled_run_report.h"

#include "core/json/json_read.h"
#include "core/routes/route_keys.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

ScheduledRunReport::ScheduledRunReport(chat::ScheduledTaskRun run, Services services, QObject *parent)
    : QObject(parent), _run(std::move(run)), _services(std::move(services))
{}

QString ScheduledRunReport::title() const
{
    const QString name = _run.taskName.trimmed();
    return name.isEmpty() ? u"Scheduled task"_s : name;
}

QString ScheduledRunReport::stateLabel(const QString &state)
{
    if (state == u"succeeded"_s)
        return u"Completed"_s;
    if (state == u"blocked"_s)
        return u"Needs attention"_s;
    if (state == u"failed"_s)
        return u"Failed"_s;
    // The copy is needed because replace() changes the string in place; a state such as
    // "timed_out" would read "timed out".
    return QString(state).replace(u'_', u' ');
}

QString ScheduledRunReport::statusText() const
{
    return stateLabel(_run.state) + u" • "_s +
           _services.formatters.formatDateTime(_run.finishedAt.value_or(_run.scheduledFor));
}

bool ScheduledRunReport::statusIsError() const
{
    return _run.state == u"failed"_s || _run.state == u"blocked"_s;
}

QString ScheduledRunReport::body() const
{
    // The first text that is not empty wins, so the fixed sentences appear just for runs that
    // brought neither a report nor a summary.
    if (QString report = _run.reportMarkdown(); !report.isEmpty())
        return report;
    if (QString summary = _run.summary(); !summary.isEmpty())
        return summary;
    if (_run.state == u"blocked"_s)
        return u"This run needs your attention before it can continue."_s;
    if (_run.state == u"failed"_s)
        return u"This run could not be completed."_s;
    if (_run.state == u"cancelled"_s)
        return u"This run was cancelled."_s;
    return u"This scheduled run completed."_s;
}

bool ScheduledRunReport::showContinueInChat() const
{
    return _run.needsConversationalInput() && !_run.taskId.trimmed().isEmpty();
}

bool ScheduledRunReport::showFixSetup() const
{
    // Continuing in chat takes precedence, so the two buttons do not show together. Both need a
    // task id that is not blank, as both concern the task.
    const QString kind = _run.blockerKind();
    return !showContinueInChat() && _run.state == u"blocked"_s &&
           (kind == u"connection_required"_s || kind == u"configuration_required"_s) &&
           !_run.taskId.trimmed().isEmpty();
}

bool ScheduledRunReport::showTaskDetails() const
{
    return !_run.taskId.trimmed().isEmpty();
}

void ScheduledRunReport::leave(const QString &route, const QVariant &argument)
{
    emit closeRequested();
    // Navigate once the sheet has gone, through the root navigator.
    const auto navigate = _services.navigate;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [navigate, route, argument] {
            if (navigate)
                navigate(route, argument);
        },
        Qt::QueuedConnection);
}

void ScheduledRunReport::openTask()
{
    const QString taskId = _run.taskId.trimmed();
    // A blank id does nothing, and the sheet stays open.
    if (taskId.isEmpty())
        return;
    leave(core::routes::scheduledTaskDetails,
          QVariant::fromValue(ScheduledTaskDetailsRouteArgs{taskId, std::nullopt, _run.runId}));
}

void ScheduledRunReport::continueInChat()
{
    const QString taskId = _run.taskId.trimmed();
    // The busy flag makes a second press do nothing while the first request is under way.
    if (taskId.isEmpty() || _busy || !_services.controller)
        return;
    _busy = true;
    emit busyChanged();
    _services.controller->ensureConversation(taskId).onFinished(
        this, [this, taskId](const ScheduledTasksActionResult &r) {
            // Cleared before the outcome is looked at, so the button works again after a failure
            // too.
            _busy = false;
            emit busyChanged();
            const QString conversation =
                r.data ? core::json::textOrEmpty(r.data->value(u"conversationId"_s)).trimmed() : QString();
            // Success alone is not enough: a reply without a conversation id is treated as a
            // failure and gets the fallback message below.
            if (r.ok && !conversation.isEmpty()) {
                const QString name = _run.taskName.trimmed().isEmpty() ? u"Scheduled task"_s : _run.taskName;
                // The reply context tells the chat page which task and run the user is answering,
                // and what blocked it.
                leave(core::routes::chatPage,
                      QVariantMap{{u"conversationId"_s, conversation},
                                  {u"replyContext"_s, QVariantMap{{u"taskId"_s, taskId},
                                                                  {u"runId"_s, _run.runId},
                                                                  {u"taskName"_s, name},
                                                                  {u"blockerKind"_s, _run.blockerKind()}}}});
                return;
            }
            // On failure the sheet stays open, so the user can try again.
            if (_services.showSnackBar)
                _services.showSnackBar(r.error.value_or(u"Could not open the conversation."_s));
        });
}

} // namespace osvara::scheduled
