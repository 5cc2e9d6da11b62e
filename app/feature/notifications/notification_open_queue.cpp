/*
 * Hands each stored open out once, since taking it also removes it.
 */
#include "feature/notifications/notification_open_queue.h"

#include <utility>

namespace osvara::notifications {

QList<NotificationOpenRequest> NotificationOpenQueue::takePending()
{
    // The member is emptied before the caller works through the list, so an open enqueued
    // meanwhile waits for the next take.
    return std::exchange(_pending, {});
}

void NotificationOpenQueue::deliver(const QString &key, NotificationOpenRequest request)
{
    _delivered.insert(key, request);
}

std::optional<NotificationOpenRequest> NotificationOpenQueue::takeDelivered(const QString &key)
{
    const auto it = _delivered.constFind(key);
    if (it == _delivered.constEnd())
        return std::nullopt;
    NotificationOpenRequest request = it.value();
    // The copy comes first because erasing invalidates the iterator.
    _delivered.erase(it);
    return request;
}

} // namespace osvara::notifications
