/*
 * Decides when an education tip may show next to its target: while it is active, nothing modal or
 * pushed on top covers the target, and the window and scroll area have settled. Signals from the
 * item tree lead to rewire and reassess, which keep the covered state; resizes and scrolls raise a
 * flag that a timer lowers later. Everything meets in shown, and one changed signal tells the
 * views to read it again.
 */
#include "shared/product_education_tip_gate.h"

#include "core/async/qt_scheduler.h"

#include <QQuickWindow>

namespace osvara::shared {

namespace {

// An item counts as containing itself; a null item is contained in nothing.
bool contains(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (i == ancestor)
            return true;
    return false;
}

// The overlay is recognised by its class name. The result is null until the window has one, a case
// rewire watches for.
QQuickItem *overlayOf(QQuickWindow *window)
{
    if (!window || !window->contentItem())
        return nullptr;
    for (QQuickItem *child : window->contentItem()->childItems())
        if (child->inherits("QQuickOverlay"))
            return child;
    return nullptr;
}

} // namespace

ProductEducationTipGate::ProductEducationTipGate(QObject *parent) : QObject(parent) {}

ProductEducationTipGate::~ProductEducationTipGate()
{
    cancel(_resizeTimer);
    cancel(_scrollTimer);
}

// A given scheduler takes precedence; otherwise one is created on first use and kept.
core::Scheduler &ProductEducationTipGate::clock()
{
    if (_schedulerHandle)
        return _schedulerHandle->scheduler();
    if (!_ownScheduler)
        _ownScheduler = std::make_unique<core::QtScheduler>();
    return *_ownScheduler;
}

bool ProductEducationTipGate::shown() const
{
    return _active && _uncovered && !_resizing && !_scrolling;
}

void ProductEducationTipGate::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    if (!active) {
        // A later activation starts afresh, not inside an earlier hold.
        cancel(_resizeTimer);
        cancel(_scrollTimer);
        _resizing = false;
        _scrolling = false;
    }
    emit changed();
}

void ProductEducationTipGate::setTarget(QQuickItem *target)
{
    if (_target == target)
        return;
    _target = target;
    // Also reassesses, so the covered state already matches the new target when the signal below
    // goes out.
    rewire();
    emit changed();
}

void ProductEducationTipGate::setScrollArea(QObject *area)
{
    if (_scrollArea == area)
        return;
    for (const auto &c : std::as_const(_scrollWiring))
        disconnect(c);
    _scrollWiring.clear();
    _scrollArea = area;
    if (area) {
        // The connections go by signal name because the area is a plain QObject; it needs the
        // contentX, contentY and moving notifications of a Flickable.
        _scrollWiring << connect(area, SIGNAL(contentYChanged()), this, SLOT(scrolled()))
                      << connect(area, SIGNAL(contentXChanged()), this, SLOT(scrolled()))
                      << connect(area, SIGNAL(movingChanged()), this, SLOT(movingChanged()));
    }
    emit changed();
}

void ProductEducationTipGate::setScheduler(TipScheduler *scheduler)
{
    if (_schedulerHandle == scheduler)
        return;
    // Timer ids belong to the scheduler that issued them, so both must be cancelled before the
    // handle changes. Their callbacks will then not run, hence the flags are lowered by hand.
    cancel(_resizeTimer);
    cancel(_scrollTimer);
    _resizing = false;
    _scrolling = false;
    _schedulerHandle = scheduler;
    emit changed();
}

// Drops every connection made for the previous tree and builds them again from the target's
// present window, overlay and ancestors. Safe to repeat, since the old connections go first and no
// signal ends up connected twice.
void ProductEducationTipGate::rewire()
{
    for (const auto &c : std::as_const(_wiring))
        disconnect(c);
    _wiring.clear();
    _overlay = nullptr;
    if (_target) {
        // Queued, so that the rewiring runs after the change to the tree is complete and not from
        // inside the signal whose connections it removes.
        _wiring << connect(_target, &QQuickItem::windowChanged, this, &ProductEducationTipGate::rewire,
                           Qt::QueuedConnection)
                << connect(_target, &QQuickItem::parentChanged, this, &ProductEducationTipGate::rewire,
                           Qt::QueuedConnection);
        if (QQuickWindow *window = _target->window()) {
            _wiring << connect(window, &QWindow::widthChanged, this, &ProductEducationTipGate::windowResized)
                    << connect(window, &QWindow::heightChanged, this,
                               &ProductEducationTipGate::windowResized);
            _overlay = overlayOf(window);
            if (_overlay) {
                // A popup's item joins the overlay when it first opens.
                _wiring << connect(_overlay, &QQuickItem::childrenChanged, this,
                                   &ProductEducationTipGate::rewire, Qt::QueuedConnection);
                for (QQuickItem *child : _overlay->childItems())
                    _wiring << connect(child, &QQuickItem::visibleChanged, this,
                                       &ProductEducationTipGate::reassess);
            } else if (window->contentItem()) {
                // Without an overlay there are no popups to watch yet; a new child of the content
                // item may be the overlay, so it triggers another look.
                _wiring << connect(window->contentItem(), &QQuickItem::childrenChanged, this,
                                   &ProductEducationTipGate::rewire, Qt::QueuedConnection);
            }
        }
        for (QQuickItem *a = _target->parentItem(); a; a = a->parentItem())
            if (a->inherits("QQuickStackView"))
                _wiring << connect(a, SIGNAL(currentItemChanged()), this, SLOT(reassess()));
    }
    reassess();
}

bool ProductEducationTipGate::popupCovers(QQuickItem *overlayChild) const
{
    if (!overlayChild->isVisible())
        return false;
    // This is the QObject parent, the popup that owns the item, not the visual parent, which is
    // the overlay. Popups that are not modal do not count as covers.
    QObject *popup = overlayChild->parent();
    if (!popup || !popup->inherits("QQuickPopup") || !popup->property("modal").toBool())
        return false;
    // The popup the control lives in is its own, not a cover.
    return !contains(overlayChild, _target);
}

void ProductEducationTipGate::reassess()
{
    bool covered = false;
    if (_target) {
        if (_overlay)
            for (QQuickItem *child : _overlay->childItems())
                covered = covered || popupCovers(child);
        // A page pushed over the control's page.
        for (QQuickItem *a = _target->parentItem(); a && !covered; a = a->parentItem()) {
            if (!a->inherits("QQuickStackView"))
                continue;
            // In nested stack views the target must lie within the current item of each one. A
            // stack view with no current item does not count as a cover.
            const auto *current = a->property("currentItem").value<QQuickItem *>();
            covered = current && !contains(current, _target);
        }
    }
    // Emits only when the state flips, so repeated visibility signals cost the views nothing. With
    // no target, nothing counts as covering.
    if (_uncovered == !covered)
        return;
    _uncovered = !covered;
    emit changed();
}

// An id of 0 means that no timer is running. Testing it first also avoids creating a scheduler
// just to cancel nothing.
void ProductEducationTipGate::cancel(core::Scheduler::TimerId &timer)
{
    if (timer != 0)
        clock().cancel(timer);
    timer = 0;
}

// Raises a flag and lowers it after ms without another call: each call restarts the wait, so calls
// at 0 and 50 with a wait of 100 end at 150. Both references must be members of the gate, because
// the callback keeps their addresses; the destructor cancels the timers for the same reason.
void ProductEducationTipGate::hold(core::Scheduler::TimerId &timer, bool &held, int ms)
{
    cancel(timer);
    // Read before the flag is raised, so the comparison at the end emits once as the tip
    // disappears and stays silent for the later events of the same burst.
    const bool before = shown();
    held = true;
    core::Scheduler::TimerId *slot = &timer;
    bool *flag = &held;
    timer = clock().start(ms, [this, slot, flag] {
        *slot = 0;
        *flag = false;
        // Sent even when the other hold still keeps the tip hidden; readers take the answer from
        // shown.
        emit changed();
    });
    if (before != shown())
        emit changed();
}

void ProductEducationTipGate::windowResized()
{
    // A resize while inactive or covered starts no hold, so the tip can show as soon as the cover
    // goes.
    if (_active && _uncovered)
        hold(_resizeTimer, _resizing, resizeSettleMs);
}

void ProductEducationTipGate::scrolled()
{
    if (!_active || !_scrollArea)
        return;
    if (_scrollArea->property("moving").toBool()) {
        // Hidden until the movement ends; the wait starts then.
        cancel(_scrollTimer);
        if (!_scrolling) {
            _scrolling = true;
            emit changed();
        }
        return;
    }
    // The position changed without a movement, as when code sets it, so no end of movement will
    // follow and the wait starts now.
    hold(_scrollTimer, _scrolling, scrollSettleMs);
}

void ProductEducationTipGate::movingChanged()
{
    // Acts only if the position changed during the movement; a movement that scrolled nothing
    // never hid the tip and needs no wait.
    if (_scrolling && _scrollArea && !_scrollArea->property("moving").toBool())
        hold(_scrollTimer, _scrolling, scrollSettleMs);
}

} // namespace osvara::shared
