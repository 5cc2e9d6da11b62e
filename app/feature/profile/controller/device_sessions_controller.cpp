/*
 * Turns page events and service replies into a UI state and a session list. Each request remembers
 * the number of the view that started it, and its reply touches the page only if that view is
 * still showing. The futures behind lastLoad and lastRevoke are resolved even when a reply is
 * otherwise ignored. A revocation goes through revokeTapped, which asks for confirmation, and then
 * revokeConfirmed, which sends it.
 */
#include "feature/profile/controller/device_sessions_controller.h"

#include "feature/profile/controller/profile_toasts.h"

using namespace Qt::StringLiterals;

namespace osvara::profile {

using core::Done;

DeviceSessionsController::DeviceSessionsController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _sessions(this)
{}

void DeviceSessionsController::setState(DeviceSessionsUiState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void DeviceSessionsController::viewShown()
{
    _shown = true;
    // Counting on both showing and closing tells a reopened page from the earlier one: a load
    // begun in view 1 is ignored in view 3, although a page is showing again.
    ++_view;
    load();
}

void DeviceSessionsController::viewClosed()
{
    _shown = false;
    ++_view;
}

void DeviceSessionsController::load()
{
    // Starting from a copy keeps the other fields, such as the id of a revocation in flight.
    DeviceSessionsUiState loading = _state;
    loading.loading = true;
    loading.errorText.clear();
    setState(loading);
    if (!_services.profile)
        return;
    core::Promise<Done> done;
    _load = done.future();
    const int view = _view;
    _services.profile->getDeviceSessions().onFinished(this, [this, view, done](const ProfileResult &reply) {
        if (_shown && view == _view) {
            DeviceSessionsUiState next = _state;
            next.loading = false;
            // The checks go from the outside in, as the reply may hold no value or a null one. On
            // failure the rows already listed stay.
            if (!reply.hasValue() || !reply.value() || !reply.value()->isSuccess()) {
                next.errorText = u"Could not load sessions."_s;
            } else {
                _sessions.setRows(DeviceSession::listFrom(reply.value()->json()));
            }
            setState(next);
        }
        done.resolve(Done{});
    });
}

void DeviceSessionsController::revokeTapped(const QString &sessionId)
{
    // An id that is no longer in the list asks for nothing.
    for (const DeviceSession &s : _sessions.rows()) {
        if (s.sessionId == sessionId) {
            emit revokeConfirmationRequested(sessionId, s.current);
            return;
        }
    }
}

void DeviceSessionsController::revokeConfirmed(const QString &sessionId, bool confirmed)
{
    if (!confirmed || !_services.profile)
        return;
    // Looked up before the request is sent, because the rows may have changed by the time the
    // reply comes.
    bool current = false;
    for (const DeviceSession &s : _sessions.rows())
        current = current || (s.sessionId == sessionId && s.current);
    DeviceSessionsUiState busy = _state;
    busy.revokingId = sessionId;
    setState(busy);
    core::Promise<Done> done;
    _revoke = done.future();
    const int view = _view;
    _services.profile->revokeDeviceSession(sessionId).onFinished(
        this, [this, view, sessionId, current, done](const ProfileResult &reply) {
            const bool ok = reply.hasValue() && reply.value() && reply.value()->isSuccess();
            const bool onScreen = _shown && view == _view;
            if (!ok) {
                if (onScreen) {
                    // Copied from the state at reply time, not at sending, so a load that finished
                    // meanwhile is not undone.
                    DeviceSessionsUiState next = _state;
                    next.revokingId.clear();
                    setState(next);
                    _toasts.error(u"Failed to revoke session."_s);
                }
                done.resolve(Done{});
                return;
            }
            if (onScreen) {
                // The row is taken out locally, without loading the list again.
                QList<DeviceSession> rest;
                for (const DeviceSession &s : _sessions.rows())
                    if (s.sessionId != sessionId)
                        rest.append(s);
                _sessions.setRows(rest);
                DeviceSessionsUiState next = _state;
                next.revokingId.clear();
                setState(next);
            }
            if (!current) {
                if (onScreen)
                    _toasts.success(u"Session revoked."_s);
                done.resolve(Done{});
                return;
            }
            // This device's credentials were revoked: sign out whether or not the page still shows.
            _toasts.success(u"Current session revoked. Signing out..."_s);
            if (!_services.logOut) {
                done.resolve(Done{});
                return;
            }
            // The callback uses only the promise, not the controller, and resolves it whatever the
            // sign-out answers.
            _services.logOut().onFinished(nullptr, [done](const auto &) { done.resolve(Done{}); });
        });
}

} // namespace osvara::profile
