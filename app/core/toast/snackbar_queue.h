#pragma once
// The process-wide serial queue of toasts: one job at a time, in request order; the next starts
// as soon as the previous toast has been removed. It also knows the root overlay that shows them.
#include "core/async/future.h"
#include "core/toast/simple_snackbar_types.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <vector>

namespace osvara::core {

class SnackbarController;

class SnackbarQueue : public QObject {
    Q_OBJECT
public:
    static SnackbarQueue &instance();
    SnackbarQueue();
    ~SnackbarQueue() override;

    // The root overlay attaches itself while it is on screen; without one toasts are dropped.
    void attachOverlay(QObject *overlay);
    void detachOverlay(QObject *overlay);
    bool hasOverlay() const { return !_overlay.isNull(); }
    // Brightness of the theme in force at the root overlay; absent without an overlay.
    void setOverlayDark(bool dark);
    std::optional<bool> overlayDark() const;

    // Builds the controller for a view and starts showing it (not waited for).
    std::shared_ptr<SnackbarController> snackbar(SimpleSnackBarView view);

    // Queues a controller's turn; completes when the turn is over.
    Future<Done> add(std::shared_ptr<SnackbarController> controller);
    // Drops a controller that still waits for its turn; false when it is not waiting.
    bool dropWaiting(SnackbarController *controller);

    // The toast inserted into the overlay, or null.
    SnackbarController *current() const { return _current.get(); }
    // Waiting or showing controllers.
    std::size_t pending() const { return _waiting.size() + (_active ? 1 : 0); }

    // Drops everything (tests).
    void reset();

signals:
    void currentChanged();

private:
    struct Item {
        std::shared_ptr<SnackbarController> controller;
        Promise<Done> done;
    };
    void check();

    std::deque<Item> _waiting;
    bool _active = false;
    std::shared_ptr<SnackbarController> _current;
    QPointer<QObject> _overlay;
    bool _overlayDark = true;
};

} // namespace osvara::core
