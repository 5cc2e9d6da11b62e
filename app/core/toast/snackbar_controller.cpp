/*
 * Drives a single toast through its life with three single-shot timers and reports progress
 * through the status and inserted signals. SnackbarQueue calls runTurn(), which starts the hold
 * and slide timers; the hold timer, close() or an accepted swipe then leads to removeEntry(), and
 * those exits end in removeOverlay(). That settles _transition, the one promise behind show(),
 * close() and transition(), which the queue waits on before it starts the next toast.
 */
#include "core/toast/snackbar_controller.h"

#include "core/toast/snackbar_queue.h"

#include <algorithm>

namespace osvara::core {

SnackbarController::SnackbarController(SimpleSnackBarView view, SnackbarQueue &queue)
    : _view(std::move(view)), _queue(queue)
{
    _holdTimer.setSingleShot(true);
    _animationTimer.setSingleShot(true);
    _swipeTimer.setSingleShot(true);
    connect(&_holdTimer, &QTimer::timeout, this, &SnackbarController::removeEntry);
    connect(&_animationTimer, &QTimer::timeout, this, &SnackbarController::onAnimationFinished);
    // A swiped toast goes from OPEN straight to CLOSED, so the view is never told to play a
    // slide-out.
    connect(&_swipeTimer, &QTimer::timeout, this, [this] {
        setStatus(SnackbarStatus::CLOSED);
        removeOverlay();
    });
}

SnackbarController::~SnackbarController()
{
    _holdTimer.stop();
    _animationTimer.stop();
    _swipeTimer.stop();
    // Whoever still holds the future gets an answer even when the controller dies before its turn
    // has ended.
    completeTransition();
}

Future<Done> SnackbarController::show()
{
    return _transition.future();
}

Future<Done> SnackbarController::close()
{
    if (_transition.isSettled())
        return _transition.future();
    if (!_started) {
        // Still waiting: leave the queue without ever showing.
        _queue.dropWaiting(this);
        // dropWaiting() may release the last shared owner; this object is still usable here
        // because controllers built by SnackbarQueue::snackbar() are freed with deleteLater().
        completeTransition();
        return _transition.future();
    }
    removeEntry();
    return _transition.future();
}

void SnackbarController::tap()
{
    if (_view.onTap)
        _view.onTap();
}

void SnackbarController::pressMainButton()
{
    if (_view.mainButton && _view.mainButton->onPressed)
        _view.mainButton->onPressed();
}

bool SnackbarController::acceptSwipe()
{
    if (_status != SnackbarStatus::OPEN)
        return false;
    _dismissedBySwipe = true;
    removeEntry();
    return true;
}

Future<Done> SnackbarController::runTurn(bool overlayExists)
{
    // From here on close() goes through removeEntry(), as the queue no longer lists this
    // controller as waiting.
    _started = true;
    if (!overlayExists) {
        completeTransition();
        return _transition.future();
    }
    _inserted = true;
    emit insertedChanged();
    configureSnackBarDisplay();
    return _transition.future();
}

void SnackbarController::configureSnackBarDisplay()
{
    _controllerCreated = true;
    _holdTimer.stop();
    // Hold and slide-in start together: a 3000 ms hold with a 300 ms slide leaves about 2700 ms
    // fully open. A hold shorter than the slide fires during OPENING and turns the slide round.
    _holdTimer.start(std::max(0, _view.displayDuration));
    _forwardClock.start();
    _animationTimer.start(std::max(0, _view.animationDuration));
    setStatus(SnackbarStatus::OPENING);
}

void SnackbarController::removeEntry()
{
    _holdTimer.stop();
    if (!_controllerCreated)
        return;
    if (_dismissedBySwipe) {
        _dismissedBySwipe = false;
        _animationTimer.stop();
        _swipeTimer.start(swipeRemovalMs);
        return;
    }
    // Closed 100 ms into a 300 ms slide-in, the way back takes 100 ms. Restarting the shared
    // _animationTimer also cancels the pending end of the slide-in. A toast already CLOSING
    // matches neither branch, so a repeated close() does not restart its slide-out.
    if (_status == SnackbarStatus::OPENING) {
        // Reverse from where the slide-in got to.
        const qint64 travelled = std::min<qint64>(_forwardClock.elapsed(), _view.animationDuration);
        setStatus(SnackbarStatus::CLOSING);
        _animationTimer.start(int(travelled));
    } else if (_status == SnackbarStatus::OPEN) {
        setStatus(SnackbarStatus::CLOSING);
        _animationTimer.start(std::max(0, _view.animationDuration));
    }
}

void SnackbarController::onAnimationFinished()
{
    if (_status == SnackbarStatus::OPENING) {
        setStatus(SnackbarStatus::OPEN);
    } else if (_status == SnackbarStatus::CLOSING) {
        setStatus(SnackbarStatus::CLOSED);
        removeOverlay();
    }
}

void SnackbarController::removeOverlay()
{
    _holdTimer.stop();
    _animationTimer.stop();
    _swipeTimer.stop();
    _controllerCreated = false;
    if (_inserted) {
        _inserted = false;
        emit insertedChanged();
    }
    // Must come last: settling lets the queue start the next toast, which has to find this one
    // already out of the overlay.
    completeTransition();
}

void SnackbarController::completeTransition()
{
    if (!_transition.isSettled())
        _transition.resolve(Done{});
}

void SnackbarController::setStatus(SnackbarStatus status)
{
    if (_status == status)
        return;
    _status = status;
    emit statusChanged();
}

} // namespace osvara::core
