/*
 * Runs a collection once enough busy frames have been followed by a quiet spell, and keeps a
 * minimum gap between collections. Frames only update a count and a time; a single timer does the
 * waiting and re-arms itself until both conditions hold.
 */
#include "core/engine/idle_collection.h"

#include <algorithm>
#include <utility>

namespace osvara::core {

IdleCollection::IdleCollection(Scheduler &scheduler, std::function<void()> collect,
                               std::function<void()> release, Rules rules)
    : _scheduler(scheduler), _collect(std::move(collect)), _release(std::move(release)), _rules(rules)
{}

IdleCollection::IdleCollection(Scheduler &scheduler, std::function<void()> collect,
                               std::function<void()> release)
    : IdleCollection(scheduler, std::move(collect), std::move(release), Rules{})
{}

IdleCollection::~IdleCollection()
{
    // The pending callbacks capture this object, so they must not outlive it.
    if (_timer != 0)
        _scheduler.cancel(_timer);
    if (_releaseTimer != 0)
        _scheduler.cancel(_releaseTimer);
}

void IdleCollection::noteFrame(double busyMs)
{
    if (busyMs < _rules.busyFrameMs)
        return;
    ++_activity;
    _lastBurstFrameMs = _scheduler.nowMilliseconds();
    // One timer at a time: a frame costs a clock read, and the timer looks again when it fires.
    if (_timer == 0 && _activity >= _rules.leastActivity)
        arm(_rules.quietMs);
}

void IdleCollection::arm(qint64 delayMs)
{
    _timer = _scheduler.start(int(std::max<qint64>(0, delayMs)), [this] {
        _timer = 0;
        check();
    });
}

void IdleCollection::check()
{
    const qint64 now = _scheduler.nowMilliseconds();
    const qint64 quietFor = now - _lastBurstFrameMs;
    if (quietFor < _rules.quietMs) {
        // Waits only for the remainder: with quietMs at 5000 and the last busy frame 2000 ago, it
        // looks again in 3000.
        arm(_rules.quietMs - quietFor);
        return;
    }
    // The first collection has no predecessor, so the gap does not apply to it.
    if (_collected && now - _lastCollectionMs < _rules.leastGapMs) {
        arm(_rules.leastGapMs - (now - _lastCollectionMs));
        return;
    }
    _activity = 0;
    _collected = true;
    _lastCollectionMs = now;
    ++_collections;
    if (_collect)
        _collect();
    if (_release && _releaseTimer == 0)
        _releaseTimer = _scheduler.start(0, [this] {
            _releaseTimer = 0;
            _release();
        });
}

} // namespace osvara::core
