#pragma once
// NotificationScheduler: the clock and one-shot timers of the notifications, so that tests can
// drive time; QtNotificationScheduler runs them on the event loop.
#include <QtGlobal>
#include <functional>

namespace osvara::notifications {

class NotificationScheduler {
public:
    using TimerId = quint64;
    virtual ~NotificationScheduler() = default;
    // Milliseconds since the epoch.
    virtual qint64 nowMs() const = 0;
    // Runs fire once after the delay; the id is never 0.
    virtual TimerId start(int delayMs, std::function<void()> fire) = 0;
    // Cancels a timer that has not fired; unknown ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

} // namespace osvara::notifications
