/*
 * Drives one animated value from a timer that is armed anew for each frame. play and loop cancel
 * the scene before them, record the new one and its start time, and arm the first frame; tick then
 * computes the value from the time elapsed and arms the next. As the value follows the clock and
 * not a frame count, a late frame skips ahead instead of slowing the scene. _looping and
 * _durationMs also tell applyMotionPolicy which scene it has to settle or resume.
 */
#include "feature/onboarding/controller/art/onboarding_art_motion.h"

#include "core/platform/app_lifecycle.h"
#include "core/platform/motion_policy.h"

#include <algorithm>
#include <cmath>

namespace osvara::onboarding {
namespace {

// Maps progress x to the drawn value. The cubic mirrors itself around the middle: x = 0.25 gives
// 0.0625 and x = 0.75 gives 0.9375.
double curved(OnboardingArtMotion::Curve curve, double x)
{
    if (curve == OnboardingArtMotion::Curve::linear)
        return x;
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

} // namespace

OnboardingArtMotion::OnboardingArtMotion(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{
    if (_services.motion)
        connect(_services.motion, &core::MotionPolicy::reducedMotionChanged, this, [this] {
            emit reducedMotionChanged();
            applyMotionPolicy();
        });
}

OnboardingArtMotion::~OnboardingArtMotion()
{
    // The frame callback holds a bare this, so a pending one must not outlive the object.
    cancelTick();
}

bool OnboardingArtMotion::reducedMotion() const
{
    return _services.motion && _services.motion->reducedMotion();
}

void OnboardingArtMotion::playWelcome()
{
    play(1600, {0.43, 0.58, 0.72, 1.0}, Curve::linear);
}

void OnboardingArtMotion::playPath(bool milestone)
{
    // Beats are compared with the curved value, not with time: 0.5 is reached at 650 ms, but 0.885
    // already at about 902 ms.
    play(1300, milestone ? QList<double>{0.25, 0.61, 0.97} : QList<double>{0.5, 0.72, 0.885},
         Curve::easeInOutCubic);
}

void OnboardingArtMotion::playStack()
{
    play(1800, {0.28, 0.55, 0.88}, Curve::linear);
}

void OnboardingArtMotion::loopStoreGrid()
{
    loop(5200, 0.75);
}

void OnboardingArtMotion::play(int durationMs, QList<double> beats, Curve curve)
{
    cancelTick();
    _looping = false;
    // At least 1, since tick divides by it.
    _durationMs = std::max(1, durationMs);
    _beats = std::move(beats);
    _curve = curve;
    _nextBeat = 0;
    if (reducedMotion() || !_services.scheduler) {
        // The final frame at once, and no beat left to play.
        _nextBeat = int(_beats.size());
        setValue(1);
        return;
    }
    setValue(curved(_curve, 0));
    _startedAtMs = _services.scheduler->nowMilliseconds();
    scheduleTick();
}

void OnboardingArtMotion::loop(int periodMs, double stillValue)
{
    cancelTick();
    _looping = true;
    _durationMs = std::max(1, periodMs);
    _stillValue = stillValue;
    _beats.clear();
    _nextBeat = 0;
    _curve = Curve::linear;
    if (reducedMotion() || !_services.scheduler) {
        setValue(_stillValue);
        return;
    }
    setValue(0);
    _startedAtMs = _services.scheduler->nowMilliseconds();
    scheduleTick();
}

void OnboardingArtMotion::stop()
{
    cancelTick();
    // Forgotten, so that a later change of the motion policy neither resumes nor finishes it.
    _looping = false;
    // Zero means there is no play for applyMotionPolicy to finish.
    _durationMs = 0;
    _beats.clear();
    _nextBeat = 0;
}

void OnboardingArtMotion::cancelTick()
{
    if (_timer && _services.scheduler)
        _services.scheduler->cancel(_timer);
    _timer = 0;
}

bool OnboardingArtMotion::applicationActive() const
{
    if (_services.applicationActive)
        return _services.applicationActive();
    return core::AppLifecycle::instance().state() == Qt::ApplicationActive;
}

void OnboardingArtMotion::setCovered(bool covered)
{
    if (covered == _covered)
        return;
    _covered = covered;
    emit coveredChanged();
}

void OnboardingArtMotion::scheduleTick()
{
    if (!_services.scheduler)
        return;
    _timer = _services.scheduler->start(frameMs, [this] {
        // This timer has fired, so its id is dropped first; running() stays false unless tick arms
        // another frame.
        _timer = 0;
        tick();
    });
}

void OnboardingArtMotion::tick()
{
    const qint64 elapsed = _services.scheduler->nowMilliseconds() - _startedAtMs;
    if (_looping) {
        // With a period of 5200 ms, 6500 ms elapsed leave 1300, so the value is 0.25.
        setValue(double(elapsed % _durationMs) / _durationMs);
        scheduleTick();
        return;
    }
    const double x = std::clamp(double(elapsed) / _durationMs, 0.0, 1.0);
    const double t = curved(_curve, x);
    setValue(t);
    if (_nextBeat < _beats.size() && t >= _beats[_nextBeat]) {
        // Beats count as passed even when no haptic may play, so none is made up for later. With
        // beats 0.28, 0.55 and 0.88, a frame going from 0.2 to 0.6 moves _nextBeat from 0 to 2 and
        // gives one selection click.
        while (_nextBeat < _beats.size() && t >= _beats[_nextBeat])
            ++_nextBeat;
        if (_services.haptics && !_covered && applicationActive() && !reducedMotion()) {
            if (_nextBeat == _beats.size())
                _services.haptics->light();
            else
                _services.haptics->selection();
        }
    }
    // The clamp makes the last frame land exactly on 1, which also reaches a beat at 1.0.
    if (x < 1)
        scheduleTick();
}

void OnboardingArtMotion::setValue(double value)
{
    if (value == _value)
        return;
    _value = value;
    emit valueChanged();
}

void OnboardingArtMotion::applyMotionPolicy()
{
    // A resumed loop starts again from 0, because loop takes a new start time.
    if (!reducedMotion()) {
        // Turned off again: a loop resumes; a finished play stays on its final frame.
        if (_looping && !_timer)
            loop(_durationMs, _stillValue);
        return;
    }
    // Turned on mid-way: a play shows its final frame silently, a loop rests on its still value.
    cancelTick();
    if (_looping) {
        setValue(_stillValue);
    } else if (_durationMs > 0) {
        _nextBeat = int(_beats.size());
        setValue(1);
    }
}

} // namespace osvara::onboarding
