/*
 * Runs the notification settings page over an asynchronous port: it loads the combined state, then
 * changes the push or promotions switch through chains of port calls. Each chain remembers the
 * _view number it started under, and onScreen compares it before touching the state, since the
 * page may have closed or reopened meanwhile. Changes go through beginChange, which sets the busy
 * flag and hands back the two endings, finish and failed. Every state update copies _state, edits
 * the copy and passes it to setState, which signals only real differences.
 */
#include "feature/profile/controller/notification_settings_controller.h"

#include "feature/profile/controller/profile_toasts.h"

using namespace Qt::StringLiterals;

namespace osvara::profile {

using core::Done;
using core::Future;
using core::Promise;

bool NotificationSettingsUiState::pushOn() const
{
    // All four conditions must hold. With permission, delivery and categories on but registration
    // at fcmTokenUnavailable, the row shows off and pushDescription gives the reason.
    return authorized() && deliveryEnabled && registration == PushRegistration::registered &&
           allCategoriesOn();
}

QString NotificationSettingsUiState::registrationMessage(PushRegistration status)
{
    switch (status) {
    case PushRegistration::apnsTokenUnavailable:
        return u"This computer build is not registered with Apple Push Notifications. Install a signed Osvara build, then try again."_s;
    case PushRegistration::fcmTokenUnavailable:
        return u"Osvara could not finish registering this device. Check your connection and try again."_s;
    case PushRegistration::firebaseUnavailable:
        return u"Notifications are unavailable in this build of Osvara."_s;
    case PushRegistration::failed:
        return u"Osvara could not finish notification setup. Please try again."_s;
    // In practice this is skipped: both callers in this file rule out registered first.
    default:
        return u"Notification delivery is not registered on this device yet."_s;
    }
}

QString NotificationSettingsUiState::pushDescription() const
{
    // The order matters: a system refusal outranks a registration problem, which outranks a
    // category being off. Permission granted with delivery off matches none of these and gets the
    // general text.
    if (denied())
        return u"Off in system settings. Tap to open Settings."_s;
    if (authorized() && deliveryEnabled && registration != PushRegistration::registered)
        return registrationMessage(registration);
    if (authorized() && deliveryEnabled && !allCategoriesOn())
        return u"Turn on all Osvara alerts."_s;
    return u"Get alerts when Osvara finishes work or needs you."_s;
}

NotificationSettingsController::NotificationSettingsController(std::shared_ptr<NotificationSettingsPort> port,
                                                               ProfileToasts toasts, QObject *parent)
    : QObject(parent), _port(std::move(port)), _toasts(std::move(toasts))
{}

void NotificationSettingsController::setState(NotificationSettingsUiState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void NotificationSettingsController::viewShown()
{
    _shown = true;
    // A new number cuts off chains begun under an earlier showing. Opening gives 1, closing 2 and
    // reopening 3, so a reply from view 1 stays out although the page is shown again.
    ++_view;
    NotificationSettingsUiState next = _state;
    next.loading = true;
    // A change from an earlier showing can no longer clear its own flag, because its finish fails
    // the onScreen test, so both are cleared here.
    next.savingPush = false;
    next.savingPromotions = false;
    setState(next);
    (void)load();
}

void NotificationSettingsController::viewClosed()
{
    _shown = false;
    ++_view;
}

void NotificationSettingsController::applicationResumed()
{
    // Reloads under the same view number and without raising the loading flag, so the rows stay as
    // they are until the new values arrive.
    if (_shown)
        (void)load();
}

Future<Done> NotificationSettingsController::load()
{
    Promise<Done> done;
    if (!_port) {
        done.resolve(Done{});
        return done.future();
    }
    const int view = _view;
    // Drops everything read and keeps the previous values. The future resolves even when the page
    // has gone, so a waiting caller is not left hanging.
    auto fail = [this, view, done] {
        if (onScreen(view)) {
            NotificationSettingsUiState next = _state;
            next.loading = false;
            setState(next);
            _toasts.error(u"Could not load notification settings."_s);
        }
        done.resolve(Done{});
    };
    // Both requests start before either is waited for, so they can overlap; the nested handlers
    // below only join the two results.
    auto settings = _port->settings();
    auto preferences = _port->getPreferences();
    settings.onFinished(this, [this, view, done, fail, preferences](const auto &authorization) {
        preferences.onFinished(this, [this, view, done, fail, authorization](const auto &prefs) {
            if (!authorization.hasValue() || !prefs.hasValue()) {
                fail();
                return;
            }
            const bool delivery = _port->isDeliveryEnabled();
            const PushAuthorization auth = authorization.value();
            const PushPreferences read = prefs.value();
            // Writes all the readings in one state, so the view never sees a new authorization
            // beside old preferences.
            auto store = [this, view, done, auth, read, delivery](PushRegistration registration) {
                if (onScreen(view)) {
                    NotificationSettingsUiState next = _state;
                    next.authorization = auth;
                    next.preferences = read;
                    next.deliveryEnabled = delivery;
                    next.registration = registration;
                    next.loading = false;
                    setState(next);
                }
                done.resolve(Done{});
            };
            // Worked out from the fresh reading, because _state still holds the previous
            // authorization until store runs.
            const bool authorized =
                auth == PushAuthorization::authorized || auth == PushAuthorization::provisional;
            // Without permission or with delivery off there is nothing to register, so the sync
            // call is left out and the status becomes skipped.
            if (!authorized || !delivery) {
                store(PushRegistration::skipped);
                return;
            }
            _port->syncRegistration(auth).onFinished(this, [store, fail](const auto &registration) {
                if (!registration.hasValue())
                    fail();
                else
                    store(registration.value());
            });
        });
    });
    return done.future();
}

bool &NotificationSettingsController::saving(NotificationSettingsUiState &state, Switch which)
{
    // Gives a reference into the caller's state. Use it on a copy: a flag changed directly in
    // _state would make setState see no difference and send no signal.
    return which == Switch::push ? state.savingPush : state.savingPromotions;
}

// The caller must end each path of its chain with finish or failed, not both, since failed already
// calls finish. A path that calls neither leaves the switch busy and lastChange unresolved.
NotificationSettingsController::Change
NotificationSettingsController::beginChange(Switch which, NotificationSettingsUiState shown,
                                            std::function<void()> restore, const QString &failure)
{
    NotificationSettingsUiState busy = std::move(shown);
    saving(busy, which) = true;
    setState(busy);
    const int view = _view;
    Promise<Done> done;
    _change = done.future();
    auto finish = [this, view, done, which] {
        if (onScreen(view)) {
            NotificationSettingsUiState next = _state;
            saving(next, which) = false;
            setState(next);
        }
        done.resolve(Done{});
    };
    auto failed = [this, view, restore, failure, finish] {
        // Restoring comes before finish, so the switch is still marked busy while its old value is
        // put back.
        if (onScreen(view) && restore)
            restore();
        _toasts.error(failure);
        finish();
    };
    return {finish, failed};
}

void NotificationSettingsController::setPushEnabled(bool enabled)
{
    if (_state.savingPush || !_port)
        return;
    const int view = _view;
    // A failed change reads everything again: which steps had gone through is not known.
    const Change change = beginChange(
        Switch::push, _state, [this] { (void)load(); }, u"Could not update notification access."_s);
    const auto finish = change.finish;
    const auto failed = change.failed;
    if (!enabled) {
        // The shown delivery switch changes only once the port has confirmed it.
        _port->setDeliveryEnabled(false).onFinished(this, [this, view, finish, failed](const auto &result) {
            if (!result.hasValue()) {
                failed();
                return;
            }
            if (onScreen(view)) {
                NotificationSettingsUiState next = _state;
                next.deliveryEnabled = false;
                setState(next);
            }
            finish();
        });
        return;
    }
    if (_state.denied()) {
        // The reload on return from the settings picks up the user's choice there.
        _port->openSystemSettings().onFinished(this, [finish](const Done &) { finish(); });
        return;
    }
    // Permission is read afresh, because the state may be older than the user's latest choice in
    // the system settings.
    _port->settings().onFinished(this, [this, view, finish, failed](const auto &read) {
        if (!read.hasValue()) {
            failed();
            return;
        }
        // Shared by both ways of learning the permission: already decided, or just asked. A
        // refusal is an answer rather than an error, so it finishes without a toast.
        auto proceed = [this, view, finish, failed](PushAuthorization auth) {
            if (auth != PushAuthorization::authorized && auth != PushAuthorization::provisional) {
                finish();
                return;
            }
            _port->getPreferences().onFinished(this, [this, view, finish, failed, auth](const auto &prefs) {
                if (!prefs.hasValue()) {
                    failed();
                    return;
                }
                // Starts from the stored preferences so that promotions and richPreviews keep
                // their values; only the three categories behind allCategoriesOn are forced on.
                PushPreferences wanted = prefs.value();
                wanted.assistantResponses = true;
                wanted.schedulesAndActions = true;
                wanted.productUpdates = true;
                _port->updatePreferences(wanted).onFinished(this, [this, view, finish, failed,
                                                                   auth](const auto &saved) {
                    if (!saved.hasValue()) {
                        failed();
                        return;
                    }
                    const PushPreferences kept = saved.value();
                    // Delivery goes on last, so a failed preferences save leaves the delivery
                    // switch untouched. If this step fails, the preferences are already saved,
                    // which is why restoring means loading again.
                    _port->setDeliveryEnabled(true).onFinished(this, [this, view, finish, failed, auth,
                                                                      kept](const auto &registration) {
                        if (!registration.hasValue()) {
                            failed();
                            return;
                        }
                        if (onScreen(view)) {
                            NotificationSettingsUiState next = _state;
                            next.authorization = auth;
                            next.deliveryEnabled = true;
                            next.preferences = kept;
                            next.registration = registration.value();
                            setState(next);
                            // The call succeeded but the device may still lack a registration. The
                            // state keeps that status, so the row stays off, and the toast tells
                            // the user why.
                            if (registration.value() != PushRegistration::registered)
                                _toasts.error(
                                    NotificationSettingsUiState::registrationMessage(registration.value()));
                        }
                        finish();
                    });
                });
            });
        };
        // The system prompt is requested only while the user has not decided; any other answer is
        // used as it stands.
        if (read.value() != PushAuthorization::notDetermined) {
            proceed(read.value());
            return;
        }
        _port->requestPermission().onFinished(this, [proceed, failed](const auto &asked) {
            if (!asked.hasValue())
                failed();
            else
                proceed(asked.value());
        });
    });
}

void NotificationSettingsController::setPromotionsEnabled(bool enabled)
{
    // Refused during a push change as well, since that one also reads and rewrites the whole
    // preferences.
    if (_state.savingPush || _state.savingPromotions || !_port)
        return;
    const PushPreferences remembered = _state.preferences;
    const int view = _view;
    NotificationSettingsUiState shown = _state;
    // The switch moves at once, before the backend answers; remembered holds the values to return
    // to on failure.
    shown.preferences.promotions = enabled;
    const Change change = beginChange(
        Switch::promotions, shown,
        [this, remembered] {
            NotificationSettingsUiState next = _state;
            next.preferences = remembered;
            setState(next);
        },
        u"Could not update offers and promotions."_s);
    const auto finish = change.finish;
    const auto failed = change.failed;
    // The update sends the whole preferences, so they are read again first and only promotions is
    // altered. Sending the page's copy could overwrite a newer value of another category.
    _port->getPreferences().onFinished(this, [this, view, enabled, finish, failed](const auto &prefs) {
        if (!prefs.hasValue()) {
            failed();
            return;
        }
        PushPreferences wanted = prefs.value();
        wanted.promotions = enabled;
        _port->updatePreferences(wanted).onFinished(this, [this, view, finish, failed](const auto &saved) {
            if (!saved.hasValue()) {
                failed();
                return;
            }
            if (onScreen(view)) {
                NotificationSettingsUiState next = _state;
                // The backend's answer replaces the early guess, including any category that
                // differs from what the page showed.
                next.preferences = saved.value();
                setState(next);
            }
            // The switch stays busy until this refresh ends, although the preference is already
            // saved and shown.
            _port->refreshPermissionAccess().onFinished(this, [finish](const Done &) { finish(); });
        });
    });
}

} // namespace osvara::profile
