#pragma once
// Socket time-outs on a clock the test moves: advance fires what is due, in order of its time.
#include "core/socketio/socket_timers.h"

#include <QList>
#include <algorithm>

namespace osvara::test {

class ManualSocketTimers final : public session::SocketTimers {
public:
    struct Timer {
        TimerId id = 0;
        qint64 dueMs = 0;
        std::chrono::milliseconds delay{0};
        std::function<void()> fire;
    };

    TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        _pending.append(Timer{++_nextId, _nowMs + delay.count(), delay, std::move(fire)});
        started.append(delay);
        return _nextId;
    }
    void cancel(TimerId id) override
    {
        _pending.removeIf([id](const Timer &t) { return t.id == id; });
    }

    // Moves the clock on, firing each timer that comes due on the way.
    void advance(std::chrono::milliseconds by)
    {
        const qint64 until = _nowMs + by.count();
        for (;;) {
            const auto next =
                std::min_element(_pending.begin(), _pending.end(), [](const Timer &a, const Timer &b) {
                    return a.dueMs < b.dueMs || (a.dueMs == b.dueMs && a.id < b.id);
                });
            if (next == _pending.end() || next->dueMs > until)
                break;
            const Timer due = *next;
            _pending.erase(next);
            _nowMs = due.dueMs;
            due.fire();
        }
        _nowMs = until;
    }
    qsizetype pendingCount() const { return _pending.size(); }

    QList<std::chrono::milliseconds> started; // the delay of every timer started, in order

private:
    QList<Timer> _pending;
    qint64 _nowMs = 0;
    TimerId _nextId = 0;
};

} // namespace osvara::test
