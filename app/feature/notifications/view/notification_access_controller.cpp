/*
 * Turns the coordinator's access state into the visibility and labels of the notification prompts,
 * and passes the user's actions on to the coordinator. Changes of access and of the busy surface
 * both run through update(), which rebuilds the state. Without a coordinator the prompts show the
 * signed-out state and actions do nothing.
 */
#include "feature/notifications/view/notification_access_controller.h"

#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/view/notification_view_handle.h"

using namespace Qt::StringLiterals;

namespace osvara::notifications {

namespace {
// Any number outside the three cases is treated as profile, not refused.
NotificationAccessSource sourceOf(int source)
{
    switch (source) {
    case NotificationAccessController::Onboarding:
        return NotificationAccessSource::onboarding;
    case NotificationAccessController::Schedule:
        return NotificationAccessSource::schedule;
    case NotificationAccessController::SlowResponse:
        return NotificationAccessSource::slowResponse;
    default:
        break;
    }
    return NotificationAccessSource::profile;
}
} // namespace

NotificationActionsState NotificationActionsState::from(const NotificationAccessState &access,
                                                        const QString &busySurface)
{
    NotificationActionsState s;
    const QString slowLabel = access.actionLabel(NotificationAccessSource::slowResponse);
    // The label's text is the switch here: if its wording changes in actionLabel, this comparison
    // must change with it, or the long label appears in place of the short one.
    const bool notify = slowLabel == u"Notify me when ready"_s;
    s.slowResponseVisible = access.needsAction(NotificationAccessSource::slowResponse);
    s.slowResponseLabel = notify ? u"Notify me"_s : slowLabel;
    s.slowResponseAccessibleName = notify ? u"Turn on notifications"_s : slowLabel;
    s.scheduleVisible = access.needsAction(NotificationAccessSource::schedule);
    s.scheduleLabel = access.actionLabel(NotificationAccessSource::schedule);
    s.busySurface = busySurface;
    return s;
}

NotificationAccessController::NotificationAccessController(NotificationCoordinator *coordinator,
                                                           QObject *parent)
    : QObject(parent), _coordinator(coordinator)
{
    if (_coordinator)
        connect(_coordinator, &NotificationCoordinator::accessChanged, this,
                &NotificationAccessController::update);
    // accessChanged reports only later changes, so the first state is read here.
    update();
}

// The colon keeps the key from ever being empty, which lets enable() read an empty _busySurface as
// idle.
QString NotificationAccessController::surfaceKey(int source, const QString &surfaceId) const
{
    return accessSourceName(sourceOf(source)) + u':' + surfaceId;
}

void NotificationAccessController::update()
{
    const NotificationActionsState next = NotificationActionsState::from(
        _coordinator ? _coordinator->access() : NotificationAccessState::signedOut(), _busySurface);
    if (next == _state)
        return;
    // Stored before the signal, so that listeners read the new state.
    _state = next;
    emit stateChanged();
}

void NotificationAccessController::refresh()
{
    if (_coordinator)
        (void)_coordinator->refreshPermissionAccess();
}

void NotificationAccessController::enable(NotificationViewHandle *handle, int source,
                                          const QString &surfaceId)
{
    // One flow runs at a time: a second call is dropped, whichever surface it comes from.
    if (!_coordinator || !_busySurface.isEmpty() || !handle)
        return;
    // Marked busy before the flow starts, so that even a flow that ends at once clears the mark
    // afterwards.
    _busySurface = surfaceKey(source, surfaceId);
    update();
    QPointer<NotificationAccessController> self(this);
    _coordinator->enableNotifications(handle, sourceOf(source), {})
        .onFinished(this, [self](const core::Done &) {
            self->_busySurface.clear();
            self->update();
        });
}

void NotificationAccessController::dismissSlowResponse()
{
    if (_coordinator)
        _coordinator->dismissSlowResponseSuggestion();
}

void NotificationAccessController::recordShown(int source, const QString &surfaceId)
{
    if (_coordinator)
        _coordinator->recordNotificationActionShown(sourceOf(source), surfaceId);
}

} // namespace osvara::notifications
