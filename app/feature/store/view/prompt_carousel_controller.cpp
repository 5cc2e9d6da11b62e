/*
 * Spreads a short prompt list over a long run of virtual pages and moves through it on a timer.
 * schedule() arms the wait, advance() steps one page and asks the view to slide, and a second
 * timer in the same _timer slot marks the end of the slide and calls schedule() again. A drag
 * breaks that loop and settled() restarts it, while dispose() ends it for good.
 */
#include "feature/store/view/prompt_carousel_controller.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::store {

PromptCarouselController::PromptCarouselController(core::Scheduler &scheduler, bool reducedMotion,
                                                   QObject *parent)
    : QObject(parent), _scheduler(scheduler), _reducedMotion(reducedMotion)
{}

PromptCarouselController::~PromptCarouselController()
{
    // The timer callbacks capture this, so a pending one is cancelled before the object goes.
    dispose();
}

int PromptCarouselController::pageCount() const
{
    return count() < 2 ? count() : count() * turns * 2;
}

int PromptCarouselController::currentIndex() const
{
    if (count() == 0)
        return 0;
    const int n = count();
    // The second modulo keeps a negative index in range: with 3 prompts, -1 % 3 is -1 in C++, and
    // (-1 + 3) % 3 gives 2, the last prompt.
    return ((_virtualIndex % n) + n) % n;
}

void PromptCarouselController::setPrompts(const QStringList &prompts)
{
    if (_disposed)
        return;
    // A multiple of the count maps to the first prompt: 3 prompts start at page 3000 of 6000.
    if (prompts.size() != _prompts.size())
        _virtualIndex = prompts.size() >= 2 ? int(prompts.size()) * turns : 0;
    _prompts = prompts;
    _sliding = false;
    emit changed();
    schedule();
}

void PromptCarouselController::setReducedMotion(bool reduced)
{
    if (_disposed || reduced == _reducedMotion)
        return;
    _reducedMotion = reduced;
    emit changed();
    schedule();
}

QString PromptCarouselController::promptAt(int virtualIndex) const
{
    if (count() == 0)
        return QString();
    const int n = count();
    return _prompts.at(((virtualIndex % n) + n) % n);
}

qreal PromptCarouselController::pageDistance(int virtualIndex, qreal contentOffset, qreal pageWidth) const
{
    if (_reducedMotion)
        return 0.0;
    const qreal position = pageWidth > 0 ? contentOffset / pageWidth : qreal(_virtualIndex);
    // With an offset of 450 and a width of 300 the position is 1.5, so pages 1 and 2 are both 0.5
    // away and page 3 is clamped from 1.5 to 1.
    return std::clamp(std::abs(position - qreal(virtualIndex)), 0.0, 1.0);
}

QString PromptCarouselController::accessibleLabel(int virtualIndex) const
{
    if (count() == 0)
        return QString();
    const int n = count();
    const int index = ((virtualIndex % n) + n) % n;
    return u"Example "_s + QString::number(index + 1) + u" of "_s + QString::number(n) + u": "_s +
           _prompts.at(index);
}

QString PromptCarouselController::actionKey(int virtualIndex) const
{
    return virtualIndex == _virtualIndex ? u"mini-app-example-selected-action"_s
                                         : u"mini-app-example-action-"_s + QString::number(virtualIndex);
}

void PromptCarouselController::dragStarted()
{
    _sliding = false;
    cancel();
}

void PromptCarouselController::settled(int virtualIndex)
{
    if (_disposed)
        return;
    // An index out of range or equal to the current one changes nothing, yet the wait below still
    // restarts because the drag had cancelled it.
    if (virtualIndex >= 0 && virtualIndex < pageCount() && virtualIndex != _virtualIndex) {
        _virtualIndex = virtualIndex;
        emit changed();
    }
    _sliding = false;
    schedule();
}

void PromptCarouselController::dispose()
{
    _disposed = true;
    cancel();
}

void PromptCarouselController::cancel()
{
    if (_timer)
        _scheduler.cancel(*_timer);
    _timer.reset();
}

void PromptCarouselController::schedule()
{
    cancel();
    if (_disposed || _reducedMotion || count() < 2)
        return;
    _timer = _scheduler.start(advanceDelayMs, [this] { advance(); });
}

void PromptCarouselController::advance()
{
    // This timer has fired, so its id is dropped before anything can try to cancel it.
    _timer.reset();
    if (_disposed)
        return;
    // The row does not wrap: with 3 prompts the index stops at 5999.
    _virtualIndex = std::min(_virtualIndex + 1, pageCount() - 1);
    _sliding = true;
    emit changed();
    emit slideRequested(_virtualIndex, slideMs);
    // The next wait begins once the slide has come to rest.
    _timer = _scheduler.start(slideMs, [this] {
        _timer.reset();
        _sliding = false;
        schedule();
    });
}

} // namespace osvara::store
