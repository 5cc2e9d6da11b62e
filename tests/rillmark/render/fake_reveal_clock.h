#pragma once
// A reveal clock that moves only when a test moves it.
#include "render/reveal_clock.h"

namespace rillmark::test {

class FakeRevealClock final : public RevealClock {
    Q_OBJECT

public:
    qint64 nowMs() const override { return _now; }
    void setTicking(bool on) override { _ticking = on; }
    bool ticking() const override { return _ticking; }
    // Moves the time on, then ticks once if ticking.
    void advance(qint64 ms)
    {
        _now += ms;
        if (_ticking)
            emit ticked();
    }

private:
    qint64 _now = 1000;
    bool _ticking = false;
};

} // namespace rillmark::test
