#pragma once
// The "onboarding-art" demo: the store grid's loop and the reveal's card stack, played again each
// time it ends, on their motions over the given clock, and the UI thread's time per frame over a
// fixed number of frames.
#include "core/async/scheduler.h"
#include "demo/frame_stats.h"
#include "demo/ui_thread_frame_clock.h"
#include "feature/onboarding/controller/art/onboarding_art_motion.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QQuickWindow;

namespace osvara::demo {

class OnboardingArtDemo : public QObject {
    Q_OBJECT
public:
    // The stack holds its final frame this long before it plays again.
    static constexpr int replayPauseMs = 400;

    // scheduler is the motions' clock and outlives the demo; frames is how many are measured; busy,
    // when given, is the host's clock of the UI thread's busy time.
    OnboardingArtDemo(QQuickWindow *window, core::Scheduler &scheduler, int frames,
                      UiThreadFrameClock::BusyClock busy = {}, QObject *parent = nullptr);
    ~OnboardingArtDemo() override;

    onboarding::OnboardingArtMotion *gridMotion() { return &_grid; }
    onboarding::OnboardingArtMotion *stackMotion() { return &_stack; }

    // Starts both scenes and the measure; done follows the last measured frame.
    void start();
    bool finished() const { return _finished; }
    int stackPlays() const { return _stackPlays; }
    const std::vector<FrameSample> &samples() const { return _clock.samples(); }
    // The printed report: the run's settings, then the frame numbers.
    QString report() const;

signals:
    void done();

private:
    void playStack();

    QPointer<QQuickWindow> _window;
    core::Scheduler &_scheduler;
    int _frames;
    onboarding::OnboardingArtMotion _grid;
    onboarding::OnboardingArtMotion _stack;
    core::Scheduler::TimerId _replay = 0;
    int _stackPlays = 0;
    bool _finished = false;
    UiThreadFrameClock _clock;
};

} // namespace osvara::demo
