/*
 * Measures the UI thread's time per frame while two onboarding motions run together, a looping
 * store grid and a card stack that replays after a pause. The frame clock drives the end of the
 * run: its annotator counts samples and, at the requested number, queues the stop and done(). The
 * _finished flag, set before that stop, keeps the replay path from starting another play. report()
 * then reads what the clock has gathered.
 */
#include "demo/onboarding_art_demo.h"

#include <QQuickWindow>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::demo {

// At least one frame is asked for, which also keeps the progress division away from zero.
OnboardingArtDemo::OnboardingArtDemo(QQuickWindow *window, core::Scheduler &scheduler, int frames,
                                     UiThreadFrameClock::BusyClock busy, QObject *parent)
    : QObject(parent), _window(window), _scheduler(scheduler), _frames(std::max(1, frames)),
      _grid(onboarding::OnboardingArtMotion::Services{&scheduler, nullptr, nullptr, {}}),
      _stack(onboarding::OnboardingArtMotion::Services{&scheduler, nullptr, nullptr, {}}),
      _clock(
          window, [this] { return double(_clock.samples().size()) / double(_frames); }, std::move(busy))
{
    // A linear play reaches 1 on its last frame only; the stack then rests and plays again.
    connect(&_stack, &onboarding::OnboardingArtMotion::valueChanged, this, [this] {
        // A nonzero _replay means a replay is already waiting, so further value changes at 1 do
        // not schedule a second.
        if (_stack.value() < 1 || _replay || _finished)
            return;
        _replay = _scheduler.start(replayPauseMs, [this] {
            // Cleared before playing, so that the end of the new play can schedule the next one
            // and the destructor does not cancel a task that has already run.
            _replay = 0;
            playStack();
        });
    });
    _clock.setAnnotator([this](FrameSample &) {
        // The sample being cut is the last one measured.
        if (int(_clock.samples().size()) + 1 < _frames || _finished)
            return;
        // Set at once rather than in the queued call, so a frame cut in between cannot queue a
        // second done().
        _finished = true;
        // Stopped once this sample is stored.
        QMetaObject::invokeMethod(
            this,
            [this] {
                _clock.stop();
                _grid.stop();
                _stack.stop();
                emit done();
            },
            Qt::QueuedConnection);
    });
}

OnboardingArtDemo::~OnboardingArtDemo()
{
    // The waiting callback captures this and must not run after the demo is gone.
    if (_replay)
        _scheduler.cancel(_replay);
}

void OnboardingArtDemo::start()
{
    // The play count doubles as the started flag, so a second call does nothing.
    if (_stackPlays > 0 || _finished)
        return;
    _clock.start();
    _grid.loopStoreGrid();
    playStack();
}

void OnboardingArtDemo::playStack()
{
    if (_finished)
        return;
    // Counts plays begun; the last may be cut short when the run ends.
    ++_stackPlays;
    _stack.playStack();
}

QString OnboardingArtDemo::report() const
{
    const std::vector<FrameSample> &frames = _clock.samples();
    std::vector<double> busy, cpu;
    int busyOver16 = 0, cpuOver16 = 0;
    for (const FrameSample &s : frames) {
        busy.push_back(s.busyMs);
        cpu.push_back(s.cpuMs);
        // Strictly over: a frame of exactly 16.0 ms is not counted.
        busyOver16 += s.busyMs > 16.0 ? 1 : 0;
        cpuOver16 += s.cpuMs > 16.0 ? 1 : 0;
    }
    const auto line = [](const QString &label, const Distribution &d, int over16) {
        return u"  %1: median %2 ms, p95 %3 ms, worst %4 ms, over 16 ms: %5"_s.arg(label)
            .arg(d.median, 0, 'f', 2)
            .arg(d.p95, 0, 'f', 2)
            .arg(d.worst, 0, 'f', 2)
            .arg(over16);
    };
    QStringList lines;
    lines << u"onboarding-art: %1 frames, the store grid looping, the card stack played %2 times, rendering "
             "on %3"_s.arg(frames.size())
                 .arg(_stackPlays)
                 .arg(_clock.rendersOnUiThread() ? u"the UI thread"_s : u"its own thread"_s);
    lines << line(u"UI thread busy per frame"_s, distribution(busy), busyOver16);
    lines << line(u"UI thread CPU per frame"_s, distribution(cpu), cpuOver16);
    // Render times come from the clock's own list, not from the frame samples.
    const Distribution render = distribution(_clock.renderMs());
    lines << u"  rendering per frame: median %1 ms, p95 %2 ms, worst %3 ms"_s.arg(render.median, 0, 'f', 2)
                 .arg(render.p95, 0, 'f', 2)
                 .arg(render.worst, 0, 'f', 2);
    return lines.join(u'\n');
}

} // namespace osvara::demo
