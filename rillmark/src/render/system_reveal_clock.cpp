/*
 * Gives a monotonic time in milliseconds, readable whether or not the timer runs, and passes the
 * timer's timeouts on as ticks.
 */
#include "render/system_reveal_clock.h"

#include <chrono>

namespace rillmark {

SystemRevealClock::SystemRevealClock(QObject *parent) : RevealClock(parent)
{
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, &RevealClock::ticked);
}

qint64 SystemRevealClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemRevealClock::setTicking(bool on)
{
    // Calling start() on a running timer would begin its interval again and delay the next tick.
    if (on && !_timer.isActive())
        _timer.start();
    else if (!on)
        _timer.stop();
}

bool SystemRevealClock::ticking() const
{
    return _timer.isActive();
}

} // namespace rillmark
