#pragma once
// A scheduler whose clock moves only when the test advances it; due timers fire in order.
#include "core/async/scheduler.h"

#include <algorithm>
#include <map>
#include <utility>

namespace osvara::test {

class FakeScheduler final : public core::Scheduler {
public:
    explicit FakeScheduler(qint64 startMs = 1'760'000'000'000) : _nowUs(startMs * 1000) {}

    qint64 nowMilliseconds() const override { return _nowUs / 1000; }
    qint64 nowMicroseconds() const override { return _nowUs; }

    TimerId start(int delayMs, std::function<void()> fire) override
    {
        const TimerId id = _nextId++;
        _timers.emplace(std::make_pair(_nowUs + qint64(delayMs) * 1000, id), std::move(fire));
        return id;
    }

    void cancel(TimerId id) override
    {
        for (auto it = _timers.begin(); it != _timers.end(); ++it) {
            if (it->first.second == id) {
                _timers.erase(it);
                return;
            }
        }
    }

    // Moves the clock forward, firing every timer that falls due on the way.
    void advance(qint64 ms)
    {
        const qint64 target = _nowUs + ms * 1000;
        while (!_timers.empty() && _timers.begin()->first.first <= target) {
            auto it = _timers.begin();
            _nowUs = std::max(_nowUs, it->first.first);
            auto fire = std::move(it->second);
            _timers.erase(it);
            fire();
        }
        _nowUs = target;
    }

    // Moves the clock without firing anything: timers that fell due fire late, at the next advance.
    void lag(qint64 ms) { _nowUs += ms * 1000; }

    size_t pendingTimers() const { return _timers.size(); }

private:
    qint64 _nowUs;
    TimerId _nextId = 1;
    std::map<std::pair<qint64, TimerId>, std::function<void()>> _timers;
};

} // namespace osvara::test
