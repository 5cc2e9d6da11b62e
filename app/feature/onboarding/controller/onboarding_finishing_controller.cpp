/*
 * Repeats a status check until the user may enter the workspace. check asks for the status through
 * limited, writes the outcome into the state and ends in endCheck, which plans the next poll; when
 * the status allows entry, the profile refresh decides whether finished is emitted or polling goes
 * on. The flags in _state, with _disposed and _finished, decide whether a check may run, so a path
 * that goes on polling must first clear those it set. A retry and the return to the active state
 * lead into the same check.
 */
#include "feature/onboarding/controller/onboarding_finishing_controller.h"

#include "core/platform/app_lifecycle.h"
#include "feature/onboarding/controller/onboarding_recovery_status.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using osvara::core::Done;
using osvara::core::Future;
using osvara::core::Promise;
using osvara::profile::ProfileResult;

namespace osvara::onboarding {

// Both request lambdas share ownership of the profile client. Without a client they answer at once
// with an empty response, which check treats like a lost connection.
OnboardingFinishingController::Services
OnboardingFinishingController::overProfile(std::shared_ptr<profile::ProfileNetworkService> profile,
                                           std::function<Future<bool>()> refreshConfirms,
                                           std::function<void()> openSupport, core::Scheduler *scheduler)
{
    Services s;
    s.status = [profile] {
        return profile ? profile->getOnboardingStatus(requestLimitMs)
                       : Future<ProfileResult>::ready(std::optional<core::ServerResponse>());
    };
    s.retry = [profile] {
        return profile ? profile->retryOnboardingFinalization(requestLimitMs)
                       : Future<ProfileResult>::ready(std::optional<core::ServerResponse>());
    };
    s.refreshConfirms = std::move(refreshConfirms);
    s.openSupport = std::move(openSupport);
    s.scheduler = scheduler;
    return s;
}

void OnboardingFinishingController::followApplicationLifecycle()
{
    // The unique connection keeps a repeated call from handling each lifecycle change twice.
    connect(&core::AppLifecycle::instance(), &core::AppLifecycle::stateChanged, this,
            &OnboardingFinishingController::applicationStateChanged, Qt::UniqueConnection);
}

OnboardingFinishingController::OnboardingFinishingController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{
    // The poll interval and the one-minute wait for the actions count from construction, not from
    // start.
    _openedAtMs = _services.scheduler ? _services.scheduler->nowMilliseconds() : 0;
}

OnboardingFinishingController::~OnboardingFinishingController()
{
    dispose();
}

void OnboardingFinishingController::setState(OnboardingFinishingUiState next)
{
    // The actions are evaluated at every rebuild of the page.
    next.showsActions = next.needsHelp || elapsedMs() >= actionsAfterMs;
    // showsActions is computed before this comparison, so an otherwise equal state is still
    // announced once the minute has passed. No timer of its own does this: the actions appear with
    // the first update after 60,000 ms.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

// Edits a copy, so that a change of several fields emits stateChanged at most once.
void OnboardingFinishingController::update(const std::function<void(OnboardingFinishingUiState &)> &change)
{
    OnboardingFinishingUiState s = _state;
    change(s);
    setState(std::move(s));
}

qint64 OnboardingFinishingController::elapsedMs() const
{
    return _services.scheduler ? _services.scheduler->nowMilliseconds() - _openedAtMs : 0;
}

void OnboardingFinishingController::showConnectionGuidance(OnboardingFinishingUiState &s) const
{
    s.title = u"Reconnecting to finish setup"_s;
    s.description = u"We’ll keep checking when your connection returns."_s;
}

void OnboardingFinishingController::start()
{
    // _startTimer keeps its id after firing, so a second start does nothing.
    if (_disposed || !_services.scheduler || _startTimer)
        return;
    QPointer<OnboardingFinishingController> self(this);
    _startTimer = _services.scheduler->start(0, [self] {
        if (self)
            (void)self->check();
    });
}

void OnboardingFinishingController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    if (_services.scheduler) {
        _services.scheduler->cancel(_pollTimer);
        _services.scheduler->cancel(_startTimer);
    }
    _pollTimer = 0;
}

// Races the call against a timer of requestLimitMs, and the first to resolve the promise wins. The
// call itself is not cancelled at the limit; only its result is ignored.
Future<std::optional<ProfileResult>>
OnboardingFinishingController::limited(const std::function<Future<ProfileResult>()> &call)
{
    Promise<std::optional<ProfileResult>> outcome;
    // With no call or no clock to limit it, the outcome is the same as a passed limit.
    if (!call || !_services.scheduler) {
        outcome.resolve(std::nullopt);
        return outcome.future();
    }
    core::Scheduler *scheduler = _services.scheduler;
    auto timer = std::make_shared<core::Scheduler::TimerId>(0);
    *timer = scheduler->start(requestLimitMs, [outcome] { outcome.resolve(std::nullopt); });
    QPointer<OnboardingFinishingController> self(this);
    // No context object is given, so the reply settles the outcome even after the controller is
    // gone.
    call().onFinished(nullptr, [outcome, timer, self, scheduler](const ProfileResult &r) {
        // The scheduler is only promised to outlive the controller, so it is not touched once that
        // is gone.
        if (self)
            scheduler->cancel(*timer);
        outcome.resolve(r); // ignored when the limit passed first
    });
    return outcome.future();
}

Future<Done> OnboardingFinishingController::check()
{
    // checking stays set from here until the check ends, refresh included, which keeps a poll, a
    // retry and a return to the application from overlapping.
    if (_state.checking || _disposed || _state.paused || _state.entering || _finished)
        return Future<Done>::ready(Done{});
    update([](auto &s) { s.checking = true; });
    Promise<Done> done;
    limited(_services.status).onFinished(this, [this, done](const std::optional<ProfileResult> &r) {
        if (_disposed) {
            done.resolve(Done{});
            return;
        }
        // Answered means in time, without an error, with a response present and a success status.
        // Anything else changes only the two texts and leaves needsHelp as it was.
        const bool answered = r && r->hasValue() && r->value() && r->value()->isSuccess();
        if (!answered) {
            update([this](auto &s) { showConnectionGuidance(s); });
            endCheck(done);
            return;
        }
        const auto status = OnboardingRecoveryStatus::fromResponse(*r->value());
        if (!status.canEnterChat()) {
            update([&status](auto &s) {
                if (status.needsSupport()) {
                    s.needsHelp = true;
                    s.title = u"Let us help finish your setup"_s;
                    s.description = u"Your workspace needs attention. Contact support or try again."_s;
                } else if (status.confirming()) {
                    s.needsHelp = false;
                    s.title = u"Preparing your workspace"_s;
                    s.description = u"Osvara is getting your workspace ready."_s;
                } else {
                    s.needsHelp = false;
                    s.title = OnboardingFinishingUiState::finishingTitle;
                    s.description = OnboardingFinishingUiState::finishingDescription;
                }
            });
            endCheck(done);
            return;
        }
        // The application may have been left while the request ran. Entry then waits for the check
        // made on return, as endCheck plans no poll while paused.
        if (_state.paused) {
            endCheck(done);
            return;
        }
        update([](auto &s) { s.entering = true; });
        if (_services.scheduler)
            _services.scheduler->cancel(_pollTimer);
        _pollTimer = 0;
        const auto refresh =
            _services.refreshConfirms ? _services.refreshConfirms() : Future<bool>::ready(false);
        refresh.onFinished(this, [this, done](bool confirmed) {
            if (_disposed) {
                done.resolve(Done{});
                return;
            }
            // A confirmation that arrives while paused does not close the page: entering is
            // cleared, the texts stay, and a later check asks for both status and refresh again.
            if (confirmed && !_state.paused) {
                // Set before the signals below, so that a slot reacting to them cannot start
                // another check.
                _finished = true;
                update([](auto &s) { s.checking = false; });
                done.resolve(Done{});
                emit finished(true);
                return;
            }
            update([this, confirmed](auto &s) {
                s.entering = false;
                if (!confirmed)
                    showConnectionGuidance(s);
            });
            endCheck(done);
        });
    });
    return done.future();
}

// checking is cleared before the next poll is planned, and done resolves last, so whoever waits on
// it finds the checking flag down and the schedule settled.
void OnboardingFinishingController::endCheck(const Promise<Done> &done)
{
    update([](auto &s) { s.checking = false; });
    scheduleNext();
    done.resolve(Done{});
}

void OnboardingFinishingController::scheduleNext()
{
    if (!_services.scheduler)
        return;
    // Cancelling first keeps at most one poll pending, whichever path asked for it.
    _services.scheduler->cancel(_pollTimer);
    _pollTimer = 0;
    if (_disposed || _finished || _state.paused || _state.entering)
        return;
    QPointer<OnboardingFinishingController> self(this);
    _pollTimer = _services.scheduler->start(OnboardingRecoveryStatus::pollIntervalMs(elapsedMs()), [self] {
        if (!self)
            return;
        self->_pollTimer = 0;
        (void)self->check();
    });
}

void OnboardingFinishingController::applicationStateChanged(Qt::ApplicationState appState)
{
    if (_disposed)
        return;
    if (appState == Qt::ApplicationActive) {
        // Must come before check, which returns at once while paused.
        update([](auto &s) { s.paused = false; });
        (void)check();
        return;
    }
    // A request already under way is not cancelled; its reply may still update the texts, but it
    // plans no further poll.
    update([](auto &s) { s.paused = true; });
    if (_services.scheduler)
        _services.scheduler->cancel(_pollTimer);
    _pollTimer = 0;
}

void OnboardingFinishingController::retry()
{
    if (_state.retrying || _disposed)
        return;
    update([](auto &s) { s.retrying = true; });
    limited(_services.retry).onFinished(this, [this](const std::optional<ProfileResult> &r) {
        if (_disposed)
            return;
        update([this, &r](auto &s) {
            // Only a passed limit or an error shows the guidance here; a reply with a failure
            // status is left to the check that follows.
            if (!r || !r->hasValue())
                showConnectionGuidance(s);
            s.retrying = false;
        });
        (void)check();
    });
}

void OnboardingFinishingController::contactSupport()
{
    if (_services.openSupport)
        _services.openSupport();
}

} // namespace osvara::onboarding
