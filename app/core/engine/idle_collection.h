#pragma once
// IdleCollection: gives back the memory a burst of work leaves behind once the work has stopped.
// Each frame is noted with the time the UI thread spent on it; a frame that took more than a light
// animation does is part of a burst (older pages merged, rows made as the list scrolls, an answer
// streaming in). When enough such frames came since the last collection and none for a quiet
// while, it runs the collection (the script engine's garbage), then the release (free heap pages
// back to the system) on a later turn of the event loop, so that the objects the collection let go
// of are deleted first. At most one collection per least gap.
#include "core/async/scheduler.h"

#include <functional>

namespace osvara::core {

class IdleCollection {
public:
    struct Rules {
        double busyFrameMs = 8; // a frame whose UI thread time reaches this belongs to a burst
        int quietMs = 500;      // no burst frame for this long counts as idle
        int leastActivity = 30; // burst frames since the last collection that make a burst
        int leastGapMs = 5000;  // between two collections
    };

    IdleCollection(Scheduler &scheduler, std::function<void()> collect, std::function<void()> release,
                   Rules rules);
    IdleCollection(Scheduler &scheduler, std::function<void()> collect, std::function<void()> release);
    ~IdleCollection();
    IdleCollection(const IdleCollection &) = delete;
    IdleCollection &operator=(const IdleCollection &) = delete;

    // A frame shown now, which took the UI thread busyMs.
    void noteFrame(double busyMs);

    int collections() const { return _collections; }

private:
    void arm(qint64 delayMs);
    void check();

    Scheduler &_scheduler;
    std::function<void()> _collect;
    std::function<void()> _release;
    Rules _rules;
    int _activity = 0;
    qint64 _lastBurstFrameMs = 0;
    qint64 _lastCollectionMs = 0;
    bool _collected = false;
    Scheduler::TimerId _timer = 0;
    Scheduler::TimerId _releaseTimer = 0;
    int _collections = 0;
};

} // namespace osvara::core
