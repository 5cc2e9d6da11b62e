/*
 * Runs a trim callback once noted activity has paused for the rest time, and offers the trim
 * itself, inline or on a pool thread. noteActivity records the time and arms a timer if none is
 * running; fire then either trims or waits for the remainder.
 */
#include "feature/chat/controller/heap_trim_policy.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace osvara::chat {

HeapTrimPolicy::HeapTrimPolicy(ChatScheduler &scheduler, std::function<void()> trim, int restMs)
    : _scheduler(scheduler), _trim(std::move(trim)), _restMs(std::max(0, restMs))
{}

HeapTrimPolicy::~HeapTrimPolicy()
{
    // The timer's callback captures this, so it must not outlive the policy.
    if (_timer != 0)
        _scheduler.cancel(_timer);
}

void HeapTrimPolicy::noteActivity()
{
    _lastMs = _scheduler.nowMilliseconds();
    _pending = true;
    // One timer at a time: it looks again when it fires instead of being moved on every revision.
    if (_timer == 0)
        arm(_restMs);
}

void HeapTrimPolicy::arm(qint64 delayMs)
{
    _timer = _scheduler.start(int(std::max<qint64>(0, delayMs)), [this] { fire(); });
}

void HeapTrimPolicy::fire()
{
    _timer = 0;
    if (!_pending)
        return;
    // With a rest of 2000 ms and work at 0 and 1500, the timer fires at 2000, finds 3500 due and
    // waits another 1500.
    if (const qint64 due = _lastMs + _restMs, now = _scheduler.nowMilliseconds(); now < due) {
        arm(due - now);
        return;
    }
    // Cleared before the callback, so activity noted during the trim stays pending and arms a new
    // timer.
    _pending = false;
    if (_trim)
        _trim();
}

void HeapTrimPolicy::releaseFreePages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void HeapTrimPolicy::releaseFreePagesAside(std::function<void(double)> done)
{
    QThreadPool::globalInstance()->start([done = std::move(done)] {
        QElapsedTimer trim;
        trim.start();
        releaseFreePages();
        if (done)
            done(double(trim.nsecsElapsed()) / 1e6);
    });
}

} // namespace osvara::chat
