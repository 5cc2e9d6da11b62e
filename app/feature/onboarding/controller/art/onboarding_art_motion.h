#pragma once
// OnboardingArtMotion: the one driver of the onboarding illustrations. A one-shot play runs the
// value from 0 to 1 over its duration through its curve and plays a haptic as the value passes each
// beat (a frame that passes several plays one; passing the last is a light impact, the others a
// selection click); a loop repeats 0..1 over its period. With reduced motion a play jumps to 1 and a
// loop rests on its still value, silently. No haptic plays while the art is covered or the
// application is not active; the drawing still completes. Frames and time come from the injected
// scheduler; without one a play shows its final frame and a loop its still value. UI thread only.
#include "core/async/scheduler.h"
#include "core/platform/qent_haptics_feedback.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::core {
class MotionPolicy;
}

namespace osvara::onboarding {

class OnboardingArtMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the screen's controller")
    // The curved motion value t the painters draw, 0..1.
    Q_PROPERTY(double value READ value NOTIFY valueChanged FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)
    // Set by the view while another page covers its route or the art is hidden.
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged FINAL)
public:
    enum class Curve { linear, easeInOutCubic };
    static constexpr int frameMs = 16;

    struct Services {
        core::Scheduler *scheduler = nullptr;         // outlives the motion
        core::QentHapticsFeedback *haptics = nullptr; // may be null: silent
        const core::MotionPolicy *motion = nullptr;   // may be null: animations on
        std::function<bool()> applicationActive;      // empty: the application's lifecycle state
    };

    explicit OnboardingArtMotion(Services services, QObject *parent = nullptr);
    ~OnboardingArtMotion() override;

    // The scenes of the onboarding screens.
    void playWelcome();            // 1,600 ms, linear, beats 0.43 0.58 0.72 1.0
    void playPath(bool milestone); // 1,300 ms, ease-in-out cubic, the path's beats
    void playStack();              // 1,800 ms, linear, beats 0.28 0.55 0.88
    void loopStoreGrid();          // 5,200 ms loop; still at 0.75
    // A one-shot play from 0 (beats increasing in 0..1), or a loop with its still value.
    void play(int durationMs, QList<double> beats, Curve curve);
    void loop(int periodMs, double stillValue);
    // Ends the scene where it stands; a later change of the motion policy leaves it there.
    void stop();

    double value() const { return _value; }
    bool reducedMotion() const;
    bool covered() const { return _covered; }
    void setCovered(bool covered);
    bool running() const { return _timer != 0; }

signals:
    void valueChanged();
    void reducedMotionChanged();
    void coveredChanged();

private:
    void tick();
    void scheduleTick();
    void cancelTick();
    bool applicationActive() const;
    void setValue(double value);
    void applyMotionPolicy();

    Services _services;
    double _value = 0;
    bool _covered = false;
    bool _looping = false;
    int _durationMs = 0;
    double _stillValue = 0;
    QList<double> _beats;
    int _nextBeat = 0;
    Curve _curve = Curve::linear;
    qint64 _startedAtMs = 0;
    core::Scheduler::TimerId _timer = 0;
};

} // namespace osvara::onboarding
