#pragma once
// Scheduler: the clock and the one-shot timers of whatever must run on time, handed in at
// construction so that tests can drive time; QtScheduler is the real one.
#include <QtGlobal>
#include <functional>

namespace osvara::core {

class Scheduler {
public:
    using TimerId = quint64;

    virtual ~Scheduler() = default;

    // The current time: milliseconds and microseconds since the epoch.
    virtual qint64 nowMilliseconds() const = 0;
    virtual qint64 nowMicroseconds() const = 0;

    // Runs fire once after the delay on the event loop; the id is never 0 and never reused.
    virtual TimerId start(int delayMs, std::function<void()> fire) = 0;
    // Cancels a timer that has not fired; unknown ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

} // namespace osvara::core
