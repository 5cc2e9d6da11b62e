/*
 * Runs each time-out as a single-shot QTimer, kept in a map by id until it fires or is cancelled.
 */
#include "core/socketio/socket_timers.h"

#include <QTimer>

namespace osvara::session {

SocketTimers::TimerId QtSocketTimers::start(std::chrono::milliseconds delay, std::function<void()> fire)
{
    const TimerId id = ++_nextId;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, this, [this, id, timer, fn = std::move(fire)] {
        // The entry goes before fn runs, so cancelling this id from inside the callback finds
        // nothing.
        _timers.remove(id);
        timer->deleteLater();
        fn();
    });
    _timers.insert(id, timer);
    timer->start(delay);
    return id;
}

void QtSocketTimers::cancel(TimerId id)
{
    if (QTimer *timer = _timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace osvara::session
