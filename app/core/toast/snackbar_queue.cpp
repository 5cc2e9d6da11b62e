/*
 * Runs toasts one after another. add() appends an item and check() starts the front one if no turn
 * is active; when that controller's transition settles, the continuation resolves the item's own
 * promise and calls check() again, so the queue drives itself until it is empty. _active marks a
 * turn in progress, while _current names the controller having it.
 */
#include "core/toast/snackbar_queue.h"

#include "core/toast/snackbar_controller.h"

#include <algorithm>

namespace osvara::core {

SnackbarQueue &SnackbarQueue::instance()
{
    static SnackbarQueue queue;
    return queue;
}

SnackbarQueue::SnackbarQueue() = default;

SnackbarQueue::~SnackbarQueue()
{
    _waiting.clear();
    _current.reset();
}

void SnackbarQueue::attachOverlay(QObject *overlay)
{
    _overlay = overlay;
}

void SnackbarQueue::detachOverlay(QObject *overlay)
{
    // Only the overlay on record can clear it, so a late detach from an old overlay leaves its
    // replacement attached.
    if (_overlay == overlay)
        _overlay = nullptr;
}

void SnackbarQueue::setOverlayDark(bool dark)
{
    _overlayDark = dark;
}

std::optional<bool> SnackbarQueue::overlayDark() const
{
    if (!hasOverlay())
        return std::nullopt;
    return _overlayDark;
}

std::shared_ptr<SnackbarController> SnackbarQueue::snackbar(SimpleSnackBarView view)
{
    // Deleted later: the last owner may let go inside one of the controller's own callbacks.
    std::shared_ptr<SnackbarController> controller(new SnackbarController(std::move(view), *this),
                                                   [](SnackbarController *c) { c->deleteLater(); });
    add(controller);
    return controller;
}

Future<Done> SnackbarQueue::add(std::shared_ptr<SnackbarController> controller)
{
    Item item{std::move(controller), {}};
    Future<Done> done = item.done.future();
    _waiting.push_back(std::move(item));
    check();
    return done;
}

bool SnackbarQueue::dropWaiting(SnackbarController *controller)
{
    auto it = std::find_if(_waiting.begin(), _waiting.end(),
                           [controller](const Item &i) { return i.controller.get() == controller; });
    if (it == _waiting.end())
        return false;
    // Taken out of the deque before resolving, so a handler that calls back into the queue cannot
    // disturb the iterator or find the item again.
    Item item = std::move(*it);
    _waiting.erase(it);
    item.done.resolve(Done{});
    return true;
}

void SnackbarQueue::check()
{
    if (_active || _waiting.empty())
        return;
    _active = true;
    Item item = std::move(_waiting.front());
    _waiting.pop_front();
    _current = item.controller;
    // The overlay is looked up when the turn starts, not when the toast was added. Without one the
    // returned future is already settled and the turn ends with nothing shown.
    Future<Done> turn = _current->runTurn(hasOverlay());
    emit currentChanged();
    turn.onFinished(nullptr, [this, done = item.done, controller = item.controller](const Done &) {
        if (_current == controller) {
            _current.reset();
            emit currentChanged();
        }
        // _active stays true while done resolves, so an add() made by a handler meanwhile only
        // joins _waiting; the check() below then picks it up in order.
        done.resolve(Done{});
        _active = false;
        check();
    });
}

void SnackbarQueue::reset()
{
    // Emptied first, so that the end of the current turn finds no waiting toast to start.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto &item : waiting)
        item.done.resolve(Done{});
    if (_current) {
        // The local copy keeps the controller alive during removeOverlay(), whose continuation may
        // clear _current.
        auto current = _current;
        current->removeOverlay();
    }
    _active = false;
    _current.reset();
    emit currentChanged();
}

} // namespace osvara::core
