/*
 * Tells the education when to start, suspend, resume or acknowledge its discovery tip. Each
 * reconsider drops the pending timer, then queues a suspension, stops or arms a new timer,
 * depending on the inputs. The timer and the queued call read the inputs again, since these may
 * have changed during the wait. Drags and finished moves act on the education directly.
 */
#include "feature/chat/controller/history/history_folder_tip.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::chat {

HistoryFolderTip::HistoryFolderTip(core::ProductEducation *education, core::Scheduler &scheduler,
                                   std::function<Inputs()> inputs, QObject *parent)
    : QObject(parent), _education(education), _scheduler(scheduler), _inputs(std::move(inputs))
{
    if (_education)
        connect(_education, &core::ProductEducation::changed, this, &HistoryFolderTip::changed);
}

HistoryFolderTip::~HistoryFolderTip()
{
    // The timer's callback uses this object, so it must not fire after destruction.
    cancelTimer();
}

bool HistoryFolderTip::eligible(const Inputs &in) const
{
    return in.searchEmpty && in.hasFolders && in.hasUnfiled && !in.dragging && in.sidebarShown;
}

void HistoryFolderTip::cancelTimer()
{
    if (_timer != 0)
        _scheduler.cancel(_timer);
    _timer = 0;
}

void HistoryFolderTip::reconsider()
{
    // Each call restarts the delay, so a burst of changes ends in one timer.
    cancelTimer();
    if (!_education)
        return;
    const Inputs in = _inputs();
    if (!in.searchEmpty) {
        // One queued check is enough, as it reads the inputs when it runs.
        if (_suspendQueued)
            return;
        _suspendQueued = true;
        // After the frame that shows the search's rows.
        QPointer<HistoryFolderTip> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                self->_suspendQueued = false;
                if (!self->_inputs().searchEmpty)
                    self->_education->suspendDiscoveryTip();
            },
            Qt::QueuedConnection);
        emit changed();
        return;
    }
    if (!eligible(in)) {
        emit changed();
        return;
    }
    _timer = _scheduler.start(startDelayMs, [this] {
        // The timer has fired; its id must not be cancelled later.
        _timer = 0;
        if (!eligible(_inputs()))
            return;
        if (_education->state().discoveryTipSuspended)
            _education->resumeDiscoveryTip();
        else
            _education->maybeStartDiscoveryTip();
    });
    emit changed();
}

void HistoryFolderTip::dragBegan()
{
    cancelTimer();
    if (_education)
        _education->suspendDiscoveryTip();
    emit changed();
}

void HistoryFolderTip::dragCancelled()
{
    if (_education)
        _education->resumeDiscoveryTip();
    reconsider();
}

void HistoryFolderTip::moveEnded(bool accepted, bool intoFolder, bool dragged)
{
    if (!_education)
        return;
    const core::ProductEducationState s = _education->state();
    // Only an accepted drag into a folder completes a running or suspended tip. Another accepted
    // move, or a refused drag, resumes it; a refused move without a drag changes nothing.
    if (accepted && intoFolder && dragged && (s.discoveryTipActive || s.discoveryTipSuspended))
        (void)_education->acknowledgeDiscoveryTip(u"completed"_s);
    else if (accepted || dragged)
        _education->resumeDiscoveryTip();
}

void HistoryFolderTip::dismiss()
{
    if (_education)
        (void)_education->acknowledgeDiscoveryTip(u"dismissed"_s);
}

bool HistoryFolderTip::shown() const
{
    if (!_education || !_education->state().discoveryTipActive)
        return false;
    const Inputs in = _inputs();
    // Checked here as well because a search's suspension is queued and the tip may still be
    // active.
    return in.searchEmpty && !in.dragging;
}

} // namespace osvara::chat
