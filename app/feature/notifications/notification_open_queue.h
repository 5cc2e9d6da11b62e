#pragma once
// NotificationOpenQueue: the opens that wait, in arrival order, until the application is ready
// with a navigator and a signed-in user, and the opens of the desktop's delivered notifications by
// event key, taken when one is clicked. Memory only.
#include "feature/notifications/notification_open_request.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace osvara::notifications {

class NotificationOpenQueue {
public:
    void enqueue(NotificationOpenRequest request) { _pending.append(std::move(request)); }
    int pendingCount() const { return int(_pending.size()); }
    // All that wait, oldest first; the queue is empty afterwards.
    QList<NotificationOpenRequest> takePending();
    void clearPending() { _pending.clear(); }

    // A delivered notification's open, replacing an earlier one of the key.
    void deliver(const QString &key, NotificationOpenRequest request);
    // The open of the key's delivered notification, once; none for an unknown or forgotten key.
    std::optional<NotificationOpenRequest> takeDelivered(const QString &key);
    void forgetDelivered(const QString &key) { _delivered.remove(key); }

private:
    QList<NotificationOpenRequest> _pending;
    QHash<QString, NotificationOpenRequest> _delivered;
};

} // namespace osvara::notifications
