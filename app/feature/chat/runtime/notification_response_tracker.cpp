/*
 * Holds at most one accepted message per conversation, with a timer that announces the end of its
 * waiting window. accepted() announces at once and the timer announces again after 15 seconds;
 * listeners then ask eligible(), which goes by the clock and not by the timer. Work stays eligible
 * until it is removed or replaced, or the tracker is disposed.
 */
#include "feature/chat/runtime/notification_response_tracker.h"

namespace osvara::chat {

NotificationResponseTracker::NotificationResponseTracker(core::Scheduler &scheduler, QObject *parent)
    : QObject(parent), _scheduler(scheduler)
{}

NotificationResponseTracker::~NotificationResponseTracker()
{
    dispose();
}

void NotificationResponseTracker::accepted(const QString &conversationId, const QString &clientMessageId)
{
    if (_disposed)
        return;
    // A newer message restarts the window: accepted at 0 s and again at 10 s, the conversation
    // becomes eligible at 25 s.
    if (const auto it = _timers.constFind(conversationId); it != _timers.cend()) {
        _scheduler.cancel(*it);
        _timers.remove(conversationId);
    }
    const NotificationResponseWork work{conversationId, clientMessageId, ChatDateTime::fromClock(_scheduler)};
    _work.insert(conversationId, work);
    _timers.insert(conversationId, _scheduler.start(windowMs, [this, conversationId, work] {
        _timers.remove(conversationId);
        // Only the window this timer was started for is announced.
        if (_work.contains(conversationId) && _work.value(conversationId) == work)
            emit changed();
    }));
    emit changed();
}

void NotificationResponseTracker::remove(const QString &conversationId)
{
    if (const auto it = _timers.constFind(conversationId); it != _timers.cend()) {
        _scheduler.cancel(*it);
        _timers.remove(conversationId);
    }
    if (_work.remove(conversationId))
        emit changed();
}

void NotificationResponseTracker::retainActive(const QSet<QString> &activeConversationIds)
{
    // remove() changes _work, so the loop runs over a copy of its keys.
    const QList<QString> tracked = _work.keys();
    for (const QString &id : tracked)
        if (!activeConversationIds.contains(id))
            remove(id);
}

std::optional<NotificationResponseWork>
NotificationResponseTracker::eligible(const QString &conversationId) const
{
    const auto it = _work.constFind(conversationId);
    if (it == _work.cend())
        return std::nullopt;
    // The clock counts microseconds, so the window is 15,000 * 1000 = 15,000,000 of them.
    if (_scheduler.nowMicroseconds() - it->acceptedAt.microsecondsSinceEpoch >= qint64(windowMs) * 1000)
        return *it;
    return std::nullopt;
}

void NotificationResponseTracker::dispose()
{
    // The callbacks capture this, so the destructor relies on this cancelling; no changed() is
    // sent.
    for (const core::Scheduler::TimerId id : std::as_const(_timers))
        _scheduler.cancel(id);
    _timers.clear();
    _work.clear();
    _disposed = true;
}

} // namespace osvara::chat
