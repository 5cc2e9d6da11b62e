/*
 * Runs the settings dialog by combining its own ProfileSheetUiState with callbacks and shared
 * controllers passed in as Services. Opening and closing both raise _opening; asynchronous replies
 * compare the number they captured with it, so a reply from one opening cannot alter the next.
 * Actions set a busy flag, call the service and clear the flag when the answer comes. Biometric
 * changes and deletions also expose a future that resolves when the whole run has ended.
 */
#include "feature/profile/controller/profile_sheet_controller.h"

#include "feature/profile/controller/profile_toasts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::profile {

using core::Done;
using core::Future;

ProfileSheetController::ProfileSheetController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{
    _state.versionLine = versionLineOf(_services.appVersion);
    // The account arguments and the balance are read from the shared controllers on demand, so
    // passing on their change signals is what makes QML read them again.
    if (_services.profile)
        connect(_services.profile, &GetProfileController::stateChanged, this,
                &ProfileSheetController::accountArgsChanged);
    if (_services.credits)
        connect(_services.credits, &ProfileCreditsController::stateChanged, this,
                &ProfileSheetController::balanceChanged);
}

AccountRouteArgs ProfileSheetController::accountArgs()
{
    AccountRouteArgs args;
    if (_services.profile)
        args.user = _services.profile->state().user;
    // The arguments are copied out and may outlive this controller; the guarded pointer turns both
    // actions into no-ops once it is destroyed.
    QPointer<ProfileSheetController> self(this);
    args.logOut = [self] {
        if (self)
            self->logOut();
    };
    args.deleteAccount = [self] {
        if (self)
            self->deleteAccountTapped();
    };
    return args;
}

int ProfileSheetController::sheetHeight(qreal windowHeight)
{
    // A window of 700 gives 628; 800 gives 728, cut to 680; 500 gives 428, raised to 520.
    return std::clamp(static_cast<int>(windowHeight) - 72, 520, 680);
}

QString ProfileSheetController::paneTitle(int pane) const
{
    // A temporary state borrows the pane-to-text mapping, so asking for a pane's text does not
    // change the pane on show.
    ProfileSheetUiState s;
    s.pane = pane;
    return s.paneTitle();
}

QString ProfileSheetController::paneSubtitle(int pane) const
{
    ProfileSheetUiState s;
    s.pane = pane;
    return s.paneSubtitle();
}

QString ProfileSheetController::versionLineOf(const std::optional<QString> &version)
{
    // A blank version counts as none, and " 1.2.3 " gives "Osvara v1.2.3".
    if (!version || version->trimmed().isEmpty())
        return u"Osvara Unknown"_s;
    return u"Osvara v"_s + version->trimmed();
}

void ProfileSheetController::setState(ProfileSheetUiState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void ProfileSheetController::opened()
{
    _shown = true;
    ++_opening;
    ProfileSheetUiState next = _state;
    next.pane = ProfileSheetPane::Overview;
    next.biometricLoading = true;
    // A change begun in an earlier opening no longer clears its flag once that opening has ended,
    // so the busy flags must start afresh here.
    next.biometricChanging = false;
    next.loggingOut = false;
    setState(next);
    // Once the opening's own work is done, and only while the dialog still shows.
    const int opening = _opening;
    QMetaObject::invokeMethod(
        this,
        [this, opening] {
            if (!_shown || opening != _opening)
                return;
            if (_services.credits)
                (void)_services.credits->load();
            if (_services.loadJourney)
                _services.loadJourney();
        },
        Qt::QueuedConnection);
    loadBiometricLockState();
}

void ProfileSheetController::closed()
{
    _shown = false;
    // Open, close and open again gives 1, 2, 3: a reply that captured 1 stays out even though the
    // dialog is showing again.
    ++_opening;
}

void ProfileSheetController::loadBiometricLockState()
{
    // Without a status service no reply will come, so the loading flag has to be dropped here.
    if (!_services.biometricStatus) {
        ProfileSheetUiState next = _state;
        next.biometricLoading = false;
        setState(next);
        return;
    }
    const int opening = _opening;
    _services.biometricStatus().onFinished(this, [this, opening](const session::FingerprintStatus &status) {
        if (!_shown || opening != _opening)
            return;
        ProfileSheetUiState next = _state;
        next.biometricEnabled = status.isEnabled;
        next.biometricAvailable = status.isAvailable;
        next.biometricLoading = false;
        setState(next);
    });
}

void ProfileSheetController::showPane(int pane)
{
    // The range check relies on Overview being the lowest pane value and Support the highest.
    if (pane < ProfileSheetPane::Overview || pane > ProfileSheetPane::Support)
        return;
    ProfileSheetUiState next = _state;
    next.pane = pane;
    setState(next);
}

void ProfileSheetController::toggleBiometricLock(bool enable)
{
    if (_state.biometricChanging)
        return;
    // Only turning the lock on needs an available sensor; turning it off is still let through.
    if (enable && !_state.biometricAvailable) {
        _toasts.error(u"Biometric authentication is not available on this device."_s);
        return;
    }
    if (!_services.setBiometric)
        return;
    ProfileSheetUiState busy = _state;
    busy.biometricChanging = true;
    setState(busy);
    const int opening = _opening;
    core::Promise<Done> done;
    _biometricChange = done.future();
    // Each path after the service answers ends in finish. It resolves the future even when the
    // dialog has closed, so waiting callers are released, but clears the busy flag only for the
    // opening that set it.
    auto finish = [this, opening, done] {
        if (_shown && opening == _opening) {
            ProfileSheetUiState next = _state;
            next.biometricChanging = false;
            setState(next);
        }
        done.resolve(Done{});
    };
    _services.setBiometric(enable).onFinished(
        this, [this, opening, enable, finish](const session::FingerprintResult &result) {
            if (!_shown || opening != _opening) {
                finish();
                return;
            }
            if (!result.isSuccess) {
                _toasts.error(result.message);
                finish();
                return;
            }
            ProfileSheetUiState next = _state;
            // The switch follows the service's success, not the tap, so a refused change leaves
            // the old value in place.
            next.biometricEnabled = enable;
            setState(next);
            if (enable) {
                _toasts.success(u"Biometric lock enabled."_s);
                finish();
                return;
            }
            // The lock screen goes away before the toast says the lock is off.
            auto refresh = _services.refreshLock ? _services.refreshLock() : Future<Done>::ready(Done{});
            refresh.onFinished(this, [this, opening, finish](const Done &) {
                if (_shown && opening == _opening)
                    _toasts.success(u"Biometric lock disabled."_s);
                finish();
            });
        });
}

void ProfileSheetController::logOut()
{
    // The flag stays set after a successful sign-out, which keeps a second tap from starting
    // another; the next opening clears it.
    if (_state.loggingOut || !_services.logOut)
        return;
    ProfileSheetUiState busy = _state;
    busy.loggingOut = true;
    setState(busy);
    const int opening = _opening;
    _services.logOut().onFinished(this, [this, opening](const core::Expected<Done, QString> &result) {
        // On success the dialog has gone with the navigation stack.
        if (result.hasValue() || !_shown || opening != _opening)
            return;
        ProfileSheetUiState next = _state;
        next.loggingOut = false;
        setState(next);
        _toasts.error(u"Could not log out. Please try again."_s);
    });
}

void ProfileSheetController::deleteAccountTapped()
{
    if (!_services.profile || _services.profile->state().isDeletingAccount)
        return;
    emit deleteConfirmationRequested();
}

void ProfileSheetController::deleteAccountConfirmed(bool confirmed)
{
    // A yes that arrives after the dialog has closed starts no deletion.
    if (!confirmed || !_shown || !_services.profile)
        return;
    // The future resolves at once when the deletion fails, but after a success only when the
    // sign-out has finished, whatever its result. The sign-out calls the service directly, because
    // logOut() would skip it while loggingOut is set.
    core::Promise<Done> done;
    _deletion = done.future();
    _services.profile->deleteAccount().onFinished(this, [this, done](const bool &deleted) {
        if (!deleted) {
            _toasts.error(u"Failed to delete account. Please try again."_s);
            done.resolve(Done{});
            return;
        }
        _toasts.success(u"Account deleted successfully."_s);
        // A deleted account never stays signed in, whether or not the dialog still shows.
        if (_services.logOut)
            _services.logOut().onFinished(nullptr, [done](const auto &) { done.resolve(Done{}); });
        else
            done.resolve(Done{});
    });
}

void ProfileSheetController::openJourney()
{
    if (_services.journeyEvent)
        _services.journeyEvent(u"card_opened"_s);
    // Sent even when no journey callbacks are set, so the link at least closes the dialog.
    emit closeRequested();
    if (_services.openJourney)
        _services.openJourney();
}

void ProfileSheetController::setStreak(const std::optional<ProfileStreak> &streak)
{
    // There is no check for an open dialog: a summary may arrive while it is closed, and opened()
    // leaves the streak alone, so it shows next time.
    ProfileSheetUiState next = _state;
    const auto label = ProfileStreak::labelOf(streak);
    // Without a label the link is hidden and its text emptied, so no old streak remains in the
    // state.
    next.streakVisible = label.has_value();
    next.streakLabel = label.value_or(QString());
    setState(next);
}

} // namespace osvara::profile
