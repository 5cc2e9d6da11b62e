/*
 * Follows a finished run from the socket event to an optional banner and the page its tap opens.
 * Listeners are told first, for every payload with a run id; the later checks decide only about
 * the banner. Those checks run in a fixed order: the surface flags, the runs already considered
 * here, the shared claim on the semantic key, what the user is looking at, and the permission. The
 * navigator callbacks keep the top route's name and arguments, which the visibility check reads.
 */
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"

#include "core/json/json_read.h"
#include "core/json/json_text.h"
#include "core/routes/route_keys.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

namespace {

const QString terminalEvent = u"scheduled:run.terminal"_s;

QString trimmedOf(const QJsonObject &payload, const QString &key)
{
    return core::json::textOrEmpty(core::JsonText::fromQJsonValue(payload.value(key))).trimmed();
}

} // namespace

ScheduledRunNotificationCoordinator::ScheduledRunNotificationCoordinator(ScheduledRunNotificationPorts ports)
    : _ports(std::move(ports))
{}

void ScheduledRunNotificationCoordinator::bind()
{
    if (_bound)
        return;
    _bound = true;
    // The handler captures this and the port registers it for good, so the coordinator must live
    // as long as events can arrive.
    if (_ports.onSocketEvent)
        _ports.onSocketEvent(terminalEvent, [this](const QJsonValue &payload) { onTerminalRun(payload); });
}

// Ids only count up and are not reused, so calling the returned function twice erases nothing the
// second time and cannot hit a newer listener. It captures this and must not be called after the
// coordinator is gone.
std::function<void()> ScheduledRunNotificationCoordinator::addTerminalListener(std::function<void()> callback)
{
    const quint64 id = _nextListener++;
    _listeners.emplace(id, std::move(callback));
    return [this, id] { _listeners.erase(id); };
}

// A route without a name clears both fields, so a task page beneath it no longer counts as
// visible.
void ScheduledRunNotificationCoordinator::captureRoute(const core::RouteSettings &route)
{
    if (route.name.isEmpty()) {
        _routeName.reset();
        _routeArguments = {};
        return;
    }
    _routeName = route.name;
    _routeArguments = route.arguments;
}

void ScheduledRunNotificationCoordinator::didPush(const core::RouteSettings &route)
{
    captureRoute(route);
}

void ScheduledRunNotificationCoordinator::didPop(const core::RouteSettings &routeNowOnTop)
{
    captureRoute(routeNowOnTop);
}

void ScheduledRunNotificationCoordinator::didReplace(const core::RouteSettings &route)
{
    captureRoute(route);
}

// The task page is matched by task, not by run: with task "t1" open, any run of "t1" counts as
// visible. Otherwise the origin conversation decides, if the payload names one.
bool ScheduledRunNotificationCoordinator::isAlreadyVisible(const QJsonObject &payload) const
{
    const QString taskId = trimmedOf(payload, u"taskId"_s);
    if (_routeName == core::routes::scheduledTaskDetails && !taskId.isEmpty()) {
        const auto args = ScheduledTaskDetailsRouteArgs::fromObject(_routeArguments);
        if (args && args->taskId == taskId)
            return true;
    }
    const QString conversation = trimmedOf(payload, u"originConversationId"_s);
    if (!conversation.isEmpty())
        return _ports.notifications && _ports.notifications->isViewingConversation(conversation);
    return false;
}

void ScheduledRunNotificationCoordinator::onTerminalRun(const QJsonValue &value)
{
    if (!value.isObject())
        return;
    const QJsonObject payload = value.toObject();
    const QString runId = trimmedOf(payload, u"runId"_s);
    if (runId.isEmpty())
        return;

    // A listener may remove itself (or another) while being called.
    std::vector<std::function<void()>> snapshot;
    for (const auto &[id, listener] : _listeners)
        snapshot.push_back(listener);
    // The loop calls copies, so a listener removed during this round may still be called once
    // more.
    for (const auto &listener : snapshot)
        if (listener)
            listener();

    // Both flags must be real JSON booleans set to true; a text "true" or a number 1 shows no
    // banner.
    if (!payload.value(u"shouldSurface"_s).isBool() || !payload.value(u"shouldSurface"_s).toBool() ||
        !payload.value(u"unread"_s).isBool() || !payload.value(u"unread"_s).toBool())
        return;
    if (_surfaced.contains(runId))
        return;
    // Remembered before the claim, so a repeated event for this run stops above without asking the
    // gate again.
    _surfaced.insert(runId);
    _surfacedOrder.append(runId);

    const QString blockerKind = trimmedOf(payload, u"blockerKind"_s);
    const bool needsInput = blockerKind == u"input_required"_s;
    // Run "r7" gives "action:r7" when it waits for input, else "scheduled:r7".
    const QString key = (needsInput ? u"action:"_s : u"scheduled:"_s) + runId;
    if (!_ports.notifications || !_ports.notifications->claimSemanticKey(key))
        return;
    // The oldest ids leave the list and the set together: with 101 entries the first goes and 100
    // stay.
    while (_surfacedOrder.size() > maxSurfacedRuns)
        _surfaced.remove(_surfacedOrder.takeFirst());

    // The key stays claimed and is recorded as shown inline, so this run gets no banner after the
    // user leaves the page.
    if (isAlreadyVisible(payload)) {
        _ports.notifications->recordTransactionalSurface(key, u"inline"_s);
        return;
    }
    if (!_ports.notifications->canPresentNotificationType(needsInput ? u"action_required"_s
                                                                     : u"scheduled_result"_s))
        return;

    const QJsonValue nameValue = payload.value(u"taskName"_s);
    const QString taskName = nameValue.isUndefined() || nameValue.isNull()
                                 ? u"Scheduled task"_s
                                 : core::json::textOrEmpty(core::JsonText::fromQJsonValue(nameValue));
    const QString state = trimmedOf(payload, u"state"_s);
    // A blocked run named "Daily brief" that needs input reads "Daily brief is waiting for you —
    // View task." States other than succeeded and blocked read as failed.
    const QString outcome = state == u"succeeded"_s ? u"completed"_s
                            : state == u"blocked"_s
                                ? (needsInput ? u"is waiting for you"_s : u"needs setup"_s)
                                : u"failed"_s;
    if (_ports.showTaskResult)
        _ports.showTaskResult(taskName + u' ' + outcome + u" — View task."_s,
                              [this, payload, runId, taskName] { view(payload, runId, taskName); });
    _ports.notifications->recordTransactionalSurface(key, u"banner"_s);
}

void ScheduledRunNotificationCoordinator::view(const QJsonObject &payload, const QString &runId,
                                               const QString &taskName)
{
    // Checked at the tap, which can come long after the banner was shown.
    if (!_ports.navigatorExists || !_ports.navigatorExists() || !_ports.pushNamed)
        return;
    const QString taskId =
        core::json::textOrEmpty(core::JsonText::fromQJsonValue(payload.value(u"taskId"_s)));
    const QString conversation = trimmedOf(payload, u"originConversationId"_s);
    // A run waiting for input opens its chat with a reply context naming the task and run; without
    // a conversation id it falls through to the task page.
    if (trimmedOf(payload, u"blockerKind"_s) == u"input_required"_s && !conversation.isEmpty()) {
        _ports.pushNamed(
            core::routes::chatPage,
            QVariantMap{{u"conversationId"_s, conversation},
                        {u"replyContext"_s, QVariantMap{{u"taskId"_s, taskId},
                                                        {u"runId"_s, runId},
                                                        {u"taskName"_s, taskName},
                                                        {u"blockerKind"_s, u"input_required"_s}}}});
        return;
    }
    _ports.pushNamed(core::routes::scheduledTaskDetails,
                     QVariantMap{{u"taskId"_s, taskId}, {u"runId"_s, runId}});
}

} // namespace osvara::scheduled
