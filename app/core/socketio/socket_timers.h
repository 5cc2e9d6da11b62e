#pragma once
// SocketTimers: the one-shot time-outs of the gateway client (connect and request deadlines).
// QtSocketTimers runs them on the event loop; tests hand in their own to drive time.
#include <QHash>
#include <QObject>
#include <QtGlobal>
#include <chrono>
#include <functional>

class QTimer;

namespace osvara::session {

class SocketTimers {
public:
    using TimerId = quint64;

    virtual ~SocketTimers() = default;
    // Runs fire once after the delay; the id is never 0 and never reused.
    virtual TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    // Cancels a timer that has not fired; unknown ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

class QtSocketTimers final : public QObject, public SocketTimers {
public:
    TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancel(TimerId id) override;

private:
    QHash<TimerId, QTimer *> _timers;
    TimerId _nextId = 0;
};

} // namespace osvara::session
