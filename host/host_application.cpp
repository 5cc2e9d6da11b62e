/*
 * Wraps Qt's event delivery so that an escaping exception reaches a callback, and can add up the
 * time that deliveries take.
 */
#include "host/host_application.h"

#include <QThread>

namespace osvara::host {

bool HostApplication::deliverGuarded(const std::function<bool()> &deliver, const UncaughtHandler &onUncaught)
{
    try {
        return deliver();
    } catch (...) {
        if (!onUncaught)
            throw;
        onUncaught(std::current_exception());
        return false;
    }
}

void HostApplication::setTimesDeliveries(bool on)
{
    _timesDeliveries = on;
    if (on && !_deliveryClock.isValid())
        _deliveryClock.start();
}

bool HostApplication::notify(QObject *receiver, QEvent *event)
{
    // Other threads must not touch these plain counters, and an outer delivery already spans its
    // nested ones: 5 ms inside 20 ms counts as 20, not 25.
    if (!_timesDeliveries || QThread::currentThread() != thread() || _deliveryDepth > 0)
        return deliverGuarded([&] { return QGuiApplication::notify(receiver, event); }, _onUncaught);
    ++_deliveryDepth;
    const qint64 started = _deliveryClock.nsecsElapsed();
    // The destructor also runs when an exception passes on; a depth left at 1 would stop all later
    // timing.
    struct Done {
        HostApplication &app;
        qint64 started;
        ~Done()
        {
            app._deliveryNsecs += app._deliveryClock.nsecsElapsed() - started;
            --app._deliveryDepth;
        }
    } done{*this, started};
    return deliverGuarded([&] { return QGuiApplication::notify(receiver, event); }, _onUncaught);
}

} // namespace osvara::host
