/*
 * Waits once on the scheduler, then picks a route and replaces the pages with it. The stopped and
 * routed flags make this a one-way run: a stop before the timer fires ends it for good, and a
 * second start does nothing. Marking the application ready comes last and does not depend on the
 * controller still existing.
 */
#include "feature/onboarding/controller/splash_screen_controller.h"

#include "core/routes/route_keys.h"

#include <QPointer>

namespace osvara::onboarding {

SplashScreenController::SplashScreenController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{}

SplashScreenController::~SplashScreenController()
{
    stop();
}

QString SplashScreenController::routeFor(bool signedIn, const std::optional<core::CurrentUser> &user)
{
    if (!signedIn)
        return core::routes::onboarding;
    // A signed-in start with no user record counts as not completed and goes to the setup.
    return user && user->onboardingCompleted ? core::routes::home : core::routes::onboardingSetup;
}

void SplashScreenController::start()
{
    if (_stopped || _routed || _timer || !_services.scheduler)
        return;
    QPointer<SplashScreenController> self(this);
    _timer = _services.scheduler->start(waitMs, [self] {
        if (!self)
            return;
        // Cleared before routing, so a later stop() does not cancel a timer that has already
        // fired.
        self->_timer = 0;
        self->route();
    });
}

void SplashScreenController::stop()
{
    if (_stopped)
        return;
    _stopped = true;
    if (_timer && _services.scheduler)
        _services.scheduler->cancel(_timer);
    _timer = 0;
}

void SplashScreenController::route()
{
    if (_stopped || _routed)
        return;
    _routed = true;
    const auto user = _services.currentUser ? _services.currentUser() : std::nullopt;
    // An id that is missing or only spaces becomes empty, and then neither identify nor flush
    // runs.
    const QString id = user && user->id ? user->id->trimmed() : QString();
    if (!id.isEmpty()) {
        if (_services.identify)
            _services.identify(id);
        if (_services.flush)
            _services.flush();
    }
    const bool signedIn = _services.isLoggedIn && _services.isLoggedIn();
    const QString target = routeFor(signedIn, user);
    // The controller may go with the page that the push removes: everything after is held by value.
    const auto markAppReady = _services.markAppReady;
    QPointer<SplashScreenController> self(this);
    const auto ready = [markAppReady, self] {
        const auto done = markAppReady ? markAppReady() : core::Future<core::Done>::ready(core::Done{});
        // If the controller is gone by now, the application has still been marked ready; only the
        // signal is dropped.
        done.onFinished(nullptr, [self](const core::Done &) {
            if (self)
                emit self->appReady();
        });
    };
    const auto afterNextFrame = _services.afterNextFrame;
    if (_services.clearAllTo)
        _services.clearAllTo(target);
    if (self)
        emit self->routedTo(target);
    if (afterNextFrame)
        afterNextFrame(ready);
    else
        ready();
}

} // namespace osvara::onboarding
