#pragma once
// SnackbarController: one toast's life. Queued, then inserted into the overlay, slid in, held for
// displayDuration (counted from the start of the slide-in), slid out and removed. The overlay's
// view animates the slide with the same duration and curves; the timing lives here.
#include "core/async/future.h"
#include "core/toast/simple_snackbar_types.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace osvara::core {

class SnackbarQueue;

class SnackbarController : public QObject {
    Q_OBJECT
    Q_PROPERTY(osvara::core::SimpleSnackBarView view READ view CONSTANT FINAL)
    Q_PROPERTY(
        osvara::core::SimpleSnackBarTypes::SnackbarStatus status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool inserted READ isInserted NOTIFY insertedChanged FINAL)
    // For the view: whether the toast is sliding in or shown, and whether it is sliding out.
    Q_PROPERTY(bool shown READ isShown NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool closing READ isClosing NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool open READ isOpen NOTIFY statusChanged FINAL)
public:
    // Time between the end of an accepted swipe and the removal.
    static constexpr int swipeRemovalMs = 200;

    SnackbarController(SimpleSnackBarView view, SnackbarQueue &queue);
    ~SnackbarController() override;

    const SimpleSnackBarView &view() const { return _view; }
    SnackbarStatus status() const { return _status; }
    bool isInserted() const { return _inserted; }
    bool isShown() const { return _status == SnackbarStatus::OPENING || _status == SnackbarStatus::OPEN; }
    bool isClosing() const { return _status == SnackbarStatus::CLOSING; }
    bool isOpen() const { return _status == SnackbarStatus::OPEN; }

    // Queues the toast; completes when its turn is over (removed, or dropped without an overlay).
    Future<Done> show();
    // Starts the slide-out now; completes when the toast has been removed. A toast still waiting
    // in the queue is dropped from it.
    Future<Done> close();
    // Completes when the toast has been removed or dropped.
    Future<Done> transition() const { return _transition.future(); }

    // From the view: a tap on the body runs onTap (the toast stays).
    Q_INVOKABLE void tap();
    Q_INVOKABLE void pressMainButton();
    // From the view: asks whether an upward swipe may dismiss; while sliding in or out it may not.
    // An accepted swipe removes the toast swipeRemovalMs later, without the slide-out.
    Q_INVOKABLE bool acceptSwipe();

    // Timers, for tests that check the schedule.
    const QTimer &holdTimer() const { return _holdTimer; }
    const QTimer &animationTimer() const { return _animationTimer; }

signals:
    void statusChanged();
    void insertedChanged();

private:
    friend class SnackbarQueue;
    // The queued job: inserts into the overlay (or drops) and returns the transition future.
    Future<Done> runTurn(bool overlayExists);
    void configureSnackBarDisplay();
    void removeEntry();
    void onAnimationFinished();
    void removeOverlay();
    void completeTransition();
    void setStatus(SnackbarStatus status);

    SimpleSnackBarView _view;
    SnackbarQueue &_queue;
    Promise<Done> _transition;
    SnackbarStatus _status = SnackbarStatus::NONE;
    bool _inserted = false;
    bool _started = false;
    bool _controllerCreated = false;
    bool _dismissedBySwipe = false;
    bool _queued = false;
    QTimer _holdTimer;
    QTimer _animationTimer;
    QTimer _swipeTimer;
    QElapsedTimer _forwardClock; // how far the slide-in got, for a slide-out started early
};

} // namespace osvara::core
