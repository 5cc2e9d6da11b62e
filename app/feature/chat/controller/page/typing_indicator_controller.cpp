/*
 * Drives a rotating label with one-shot timers: show starts the cycle, tick advances it and starts
 * the next timer, and hide ends it. A _timer of 0 means that none is pending. The clock is held by
 * reference and must outlive this object, whose destructor still cancels on it.
 */
#include "feature/chat/controller/page/typing_indicator_controller.h"

#include "feature/chat/controller/timeline/typing_indicator_text.h"

namespace osvara::chat {

TypingIndicatorController::TypingIndicatorController(core::Scheduler &clock, QObject *parent)
    : QObject(parent), _clock(clock)
{}

TypingIndicatorController::~TypingIndicatorController()
{
    if (_timer)
        _clock.cancel(_timer);
}

void TypingIndicatorController::show(const QString &activityLabel)
{
    const QString hint = normalizedTypingHint(activityLabel);
    if (_shown) {
        // The running timer is left alone here, so a new hint does not delay the next verb.
        if (hint == _hint)
            return;
        _hint = hint;
        _label = composeTypingLabel(verb(), _hint);
        emit changed();
        return;
    }
    _shown = true;
    _hint = hint;
    _verbs = rotatedVerbSequence(_clock.nowMicroseconds());
    _index = 0;
    _label = composeTypingLabel(verb(), _hint);
    if (_timer)
        _clock.cancel(_timer);
    _timer = _clock.start(verbTickMs, [this] { tick(); });
    emit changed();
}

void TypingIndicatorController::hide()
{
    if (_timer)
        _clock.cancel(_timer);
    _timer = 0;
    if (!_shown)
        return;
    _shown = false;
    emit changed();
}

void TypingIndicatorController::tick()
{
    _timer = 0;
    if (!_shown)
        return;
    // Wraps around: with three verbs, index 2 goes back to 0. The list must not be empty.
    _index = (_index + 1) % _verbs.size();
    _label = composeTypingLabel(verb(), _hint);
    _timer = _clock.start(verbTickMs, [this] { tick(); });
    emit changed();
}

} // namespace osvara::chat
