/*
 * Turns the view's scroll metrics and the timeline's changes into follow requests, older-page
 * loads and notification reports. scrolled() stores the distances that later decisions read;
 * scheduleFollow() and schedulePrefetch() merge repeated requests into one zero-delay pass.
 * loadOlder() hands its outcome to finishOlder(), which settles the flags and may queue another
 * prefetch. Async callbacks capture the conversation id, and page loads the generation too, so a
 * result for a conversation left behind does not touch the current one.
 */
#include "feature/chat/controller/page/chat_message_list.h"

namespace osvara::chat {

namespace {

// Distances are in px. The end counts as reached within 32, yet growth is still followed from up
// to 160 away, so a view caught halfway keeps up. A failure clears beyond 480 and loading starts
// within 240, so clearing it cannot start a load at the same position.
constexpr qreal settledAtBottom = 32;
constexpr qreal nearBottom = 160;
constexpr qreal loadNearTop = 240;
constexpr qreal retryDistance = 480;
constexpr int spinnerDelayMs = 300;
constexpr int spinnerMinimumMs = 200;
constexpr int dwellMs = 300;

} // namespace

ChatMessageList::ChatMessageList(core::Scheduler &scheduler, QObject *parent)
    : QObject(parent), _scheduler(scheduler)
{
    scheduleFollow(false);
    schedulePrefetch();
}

ChatMessageList::~ChatMessageList()
{
    dispose();
}

void ChatMessageList::dispose()
{
    // A page load in flight is not cancelled; the new generation makes its callback drop the
    // result.
    ++_generation;
    for (core::Scheduler::TimerId *timer :
         {&_spinnerTimer, &_spinnerHoldTimer, &_followTimer, &_prefetchTimer, &_markerTimer}) {
        if (*timer)
            _scheduler.cancel(*timer);
        *timer = 0;
    }
    // These go with the timers: left true, they would make later schedule calls return early,
    // waiting for a pass that no longer exists.
    _followScheduled = false;
    _prefetchScheduled = false;
    clearSeenTracking();
}

void ChatMessageList::setFlags(bool following, bool jump)
{
    if (following == _following && jump == _jumpButton)
        return;
    _following = following;
    _jumpButton = jump;
    emit changed();
}

void ChatMessageList::scheduleFollow(bool animate)
{
    // Animation sticks until the pass runs: a plain request, a jump and another plain request give
    // one animated pass.
    _followAnimate = _followAnimate || animate;
    if (_followScheduled)
        return;
    _followScheduled = true;
    _followTimer = _scheduler.start(0, [this] {
        _followTimer = 0;
        runFollow();
    });
    emit followScheduled();
}

void ChatMessageList::runScheduledFollow()
{
    if (!_followScheduled)
        return;
    if (_followTimer)
        _scheduler.cancel(_followTimer);
    _followTimer = 0;
    runFollow();
}

void ChatMessageList::runFollow()
{
    _followScheduled = false;
    const bool animateNow = _followAnimate;
    _followAnimate = false;
    // The user may have scrolled away since the pass was scheduled. The animate flag is already
    // reset here, so a dropped pass does not animate the next one.
    if (!_following)
        return;
    _followLanding = true;
    emit followRequested(animateNow);
}

void ChatMessageList::schedulePrefetch()
{
    if (_prefetchScheduled)
        return;
    // The conditions are read when the timer fires, so metrics that arrive in between count.
    _prefetchScheduled = true;
    _prefetchTimer = _scheduler.start(0, [this] {
        _prefetchTimer = 0;
        _prefetchScheduled = false;
        // Only once the view has reported its range.
        if (_fromEnd && _autoLoad && canRequestOlder() && _fromTop <= loadNearTop)
            loadOlder();
    });
}

void ChatMessageList::scrolled(qreal fromTop, qreal fromEnd, bool towardsOlder, bool userDrag)
{
    _fromTop = std::max<qreal>(0, fromTop);
    const bool firstReport = !_fromEnd;
    const std::optional<qreal> before = _fromEnd;
    _fromEnd = std::max<qreal>(0, fromEnd);
    if (*_fromEnd <= settledAtBottom)
        _followLanding = false;
    // The view moved on its own (not the user) and its end went further away: rows grew as they
    // were laid out, which the view reports before the content's new height.
    if (_following && !userDrag && before && *before <= nearBottom && *_fromEnd > *before)
        scheduleFollow(false);
    // A drag is what stops following; movement the view makes by itself does not. The else matters
    // for a drag that is still, say, 20 px from the end: the same report must not turn following
    // back on.
    if (towardsOlder && _following && userDrag)
        setFlags(false, true);
    else if (!_following && *_fromEnd <= settledAtBottom)
        setFlags(true, false);
    // After a failure the user has to move away, to 500 px for example, before a return to the top
    // loads automatically again.
    if (_fromTop > retryDistance && _failed) {
        _failed = false;
        _autoLoad = true;
        emit changed();
    }
    if (userDrag && towardsOlder && _fromTop <= loadNearTop && _autoLoad && canRequestOlder())
        loadOlder();
    if (firstReport)
        schedulePrefetch();
}

void ChatMessageList::contentResized(qreal fromTop, qreal fromEnd)
{
    // Read before scrolled() overwrites it. Growth from 100 to 180 px follows because the old
    // distance was within 160; from 200 to 250 it follows only while a landing is still pending. A
    // request scrolled() already made merges with this one.
    const std::optional<qreal> before = _fromEnd;
    scrolled(fromTop, fromEnd, false, false);
    // A row that grows other than the last one (a streamed answer above a tool step) changes no
    // tail, and a row laid out after the last follow pass grows past it.
    if (_following && before && *before <= nearBottom && *_fromEnd > *before)
        scheduleFollow(false);
    // A follow pass that ended on estimated heights follows again once the real ones arrive.
    else if (_following && _followLanding && *_fromEnd > settledAtBottom)
        scheduleFollow(false);
}

void ChatMessageList::viewportResized(qreal height)
{
    // The first height is just recorded, as the constructor has already scheduled a follow.
    const bool first = !_viewport;
    const bool differs = !_viewport || *_viewport != height;
    _viewport = height;
    if (!first && differs && _following)
        scheduleFollow(false);
}

void ChatMessageList::bottomInsetChanged()
{
    if (_following)
        scheduleFollow(false);
}

void ChatMessageList::jumpToLatest()
{
    // Without this flag runFollow() would drop the pass scheduled next.
    setFlags(true, false);
    scheduleFollow(true);
}

void ChatMessageList::retryOlder()
{
    // canRequestOlder() is not asked, since it refuses after a failure; loadOlder() clears that
    // failure.
    if (_loadingOlder || _conversationId.isEmpty())
        return;
    loadOlder();
}

bool ChatMessageList::canRequestOlder() const
{
    // A missing loadingMessages callback counts as not loading, a missing canLoadOlder as nothing
    // to load.
    return !_loadingOlder && !_failed && !(_history.loadingMessages && _history.loadingMessages()) &&
           !_conversationId.isEmpty() && _hasRows && _history.canLoadOlder && _history.canLoadOlder();
}

void ChatMessageList::loadOlder()
{
    if (_loadingOlder || _conversationId.isEmpty())
        return;
    const QString conversation = _conversationId;
    const int generation = _generation;
    // Set before the history is called, so a nested request stops at the guard above. Automatic
    // loading stays off until the result says otherwise.
    _loadingOlder = true;
    _autoLoad = false;
    _failed = false;
    _spinnerVisible = false;
    emit changed();
    if (_spinnerTimer)
        _scheduler.cancel(_spinnerTimer);
    _spinnerTimer = _scheduler.start(spinnerDelayMs, [this, conversation] {
        _spinnerTimer = 0;
        if (_loadingOlder && conversation == _conversationId) {
            _spinnerVisible = true;
            _spinnerShownAt = _scheduler.nowMilliseconds();
            emit changed();
        }
    });
    if (!_history.loadOlder) {
        finishOlder(conversation, OlderHistoryLoadResult::failed());
        return;
    }
    _history.loadOlder(pageSize).onFinished(
        this, [this, conversation, generation](const OlderHistoryLoadResult &r) {
            // The id alone would accept a stale page after switching from A to B and back to A;
            // the generation differs by then.
            if (generation == _generation)
                finishOlder(conversation, r);
        });
}

void ChatMessageList::finishOlder(const QString &conversationId, OlderHistoryLoadResult result)
{
    if (_spinnerTimer)
        _scheduler.cancel(_spinnerTimer);
    _spinnerTimer = 0;
    if (conversationId != _conversationId)
        return; // a late result for a conversation no longer shown
    // This may run later, once the spinner's minimum time is over, so it checks the conversation
    // again.
    auto settle = [this, conversationId, result] {
        _spinnerHoldTimer = 0;
        if (conversationId != _conversationId)
            return;
        _loadingOlder = false;
        _spinnerVisible = false;
        _spinnerShownAt = 0;
        _failed = result.status == OlderHistoryLoadStatus::failed;
        // An ignored load allows another automatic try but does not queue one; a loaded page does,
        // so a view that is still not filled draws the next page.
        _autoLoad = result.status == OlderHistoryLoadStatus::loaded ||
                    result.status == OlderHistoryLoadStatus::ignored;
        emit changed();
        if (result.status == OlderHistoryLoadStatus::loaded)
            schedulePrefetch();
    };
    // A spinner shown 120 ms ago is held for 80 ms more. One that was not shown settles at once.
    const qint64 shownFor = _scheduler.nowMilliseconds() - _spinnerShownAt;
    if (_spinnerVisible && shownFor < spinnerMinimumMs)
        _spinnerHoldTimer = _scheduler.start(int(spinnerMinimumMs - shownFor), settle);
    else
        settle();
}

void ChatMessageList::answerVisibility(const QString &conversationId, const QString &messageId, qreal visible,
                                       qreal height)
{
    const QString id = messageId.trimmed();
    const QString conversation = conversationId.trimmed();
    if (id.isEmpty() || conversation.isEmpty())
        return;
    // Answers of 48 px or more, or of unknown height, need 24 px in view; shorter ones need half,
    // so 30 px needs 15.
    const qreal threshold = height >= 48 || height <= 0 ? 24 : height / 2;
    const bool enough = visible >= threshold;
    _visibleEnough.insert(id, enough);
    // Leaving the view cancels the wait, so the 300 ms start over on return, while repeated
    // reports in view leave the running timer alone.
    if (!enough) {
        if (const core::Scheduler::TimerId timer = _dwellTimers.take(id))
            _scheduler.cancel(timer);
        return;
    }
    if (_dwellTimers.contains(id))
        return;
    _dwellTimers.insert(id, _scheduler.start(dwellMs, [this, id, conversation] {
        _dwellTimers.remove(id);
        if (_visibleEnough.value(id) && _reports.markAssistantMessageVisible)
            _reports.markAssistantMessageVisible(conversation, id);
    }));
}

void ChatMessageList::clearSeenTracking()
{
    for (core::Scheduler::TimerId timer : std::as_const(_dwellTimers))
        _scheduler.cancel(timer);
    _dwellTimers.clear();
    _visibleEnough.clear();
    _markerReported.clear();
}

void ChatMessageList::resetForConversation()
{
    clearSeenTracking();
    if (_spinnerTimer)
        _scheduler.cancel(_spinnerTimer);
    if (_spinnerHoldTimer)
        _scheduler.cancel(_spinnerHoldTimer);
    if (_markerTimer)
        _scheduler.cancel(_markerTimer);
    _spinnerTimer = _spinnerHoldTimer = _markerTimer = 0;
    // Results for the conversation left behind are dropped from here on. A follow pass already
    // queued is kept and serves the new conversation.
    ++_generation;
    _loadingOlder = false;
    _spinnerVisible = false;
    _failed = false;
    _autoLoad = true;
    _following = true;
    _jumpButton = false;
    emit changed();
    scheduleFollow(false);
}

void ChatMessageList::timelineChanged(const TimelineChange &change, const QString &conversationId)
{
    _hasRows = change.rowCount > 0;
    // The rows a conversation opens with are not treated as new answers or as a changed tail,
    // hence the early return.
    if (change.conversationChanged || conversationId != _conversationId) {
        _conversationId = conversationId;
        resetForConversation();
        schedulePrefetch();
        return;
    }
    // Before the view has reported a position, it counts as near the bottom.
    const bool wasNearBottom = !_fromEnd || *_fromEnd <= nearBottom;
    if (change.appendedUserMessage)
        setFlags(true, false);
    else if (change.tailChanged && !_following)
        setFlags(false, true);
    // An older page inserted above must not pull the view down. The user's own message is followed
    // from anywhere, other tail changes only from near the end.
    const bool follow = !change.insertedBeforeAnchor && change.tailChanged &&
                        (change.appendedUserMessage || (_following && wasNearBottom));
    if (follow)
        scheduleFollow(change.appendedUserMessage);
    if (!change.newFinalAnswers.isEmpty() && !_following && !_conversationId.isEmpty()) {
        const QString conversation = _conversationId;
        const QList<ChatMessage> answers = change.newFinalAnswers;
        // Deferred so that a user who is back at the end by then, or in another conversation, gets
        // no marker report. An id is reported once until the conversation is reset.
        _markerTimer = _scheduler.start(0, [this, conversation, answers] {
            _markerTimer = 0;
            if (_following || !jumpButtonShown() || conversation != _conversationId)
                return;
            for (const ChatMessage &row : answers) {
                const QString id = row.id.trimmed();
                if (id.isEmpty() || _markerReported.contains(id))
                    continue;
                _markerReported.insert(id);
                if (_reports.markAssistantMarkerVisible)
                    _reports.markAssistantMarkerVisible(conversation, id);
            }
        });
    }
    schedulePrefetch();
}

} // namespace osvara::chat
