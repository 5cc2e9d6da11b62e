#pragma once
// MemorySystemNotificationCenter: the stand-in of the system notification list where the desktop
// session offers no notification service, kept in memory for the life of the process.
#include "feature/notifications/system_notification_center.h"

#include <QList>

namespace osvara::notifications {

class MemorySystemNotificationCenter final : public SystemNotificationCenter {
public:
    // shows: whether something on the desktop shows what is delivered (a test's list does); the
    // stand-in for a missing notification service shows nothing.
    explicit MemorySystemNotificationCenter(bool shows = true) : _shows(shows) {}

    struct Delivered {
        QString eventKey;
        QString title;
        QString body;
    };

    void deliver(const QString &eventKey, const QString &title, const QString &body) override;
    bool removeDelivered(const QString &eventKey) override;
    QStringList deliveredKeys() const override;
    bool showsNotifications() const override { return _shows; }
    const QList<Delivered> &delivered() const { return _delivered; }
    // As if the user clicked the notification of the key: it leaves the list and opens.
    void click(const QString &eventKey)
    {
        if (removeDelivered(eventKey))
            activated(eventKey);
    }

private:
    bool _shows;
    QList<Delivered> _delivered;
};

} // namespace osvara::notifications
