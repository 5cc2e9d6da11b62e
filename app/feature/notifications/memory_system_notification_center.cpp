/*
 * Keeps delivered notifications in a plain list, oldest first, with at most one entry for each
 * event key.
 */
#include "feature/notifications/memory_system_notification_center.h"

namespace osvara::notifications {

void MemorySystemNotificationCenter::deliver(const QString &eventKey, const QString &title,
                                             const QString &body)
{
    // Removing before appending moves a repeated key to the end: delivering A, B, A leaves B, A
    // with the newer text.
    _delivered.removeIf([&](const Delivered &d) { return d.eventKey == eventKey; });
    _delivered.append({eventKey, title, body});
}

bool MemorySystemNotificationCenter::removeDelivered(const QString &eventKey)
{
    return _delivered.removeIf([&](const Delivered &d) { return d.eventKey == eventKey; }) > 0;
}

QStringList MemorySystemNotificationCenter::deliveredKeys() const
{
    QStringList keys;
    for (const Delivered &d : _delivered)
        keys << d.eventKey;
    return keys;
}

} // namespace osvara::notifications
