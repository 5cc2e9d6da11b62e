#pragma once
// MemorySystemNotificationCenter: the stand-in of the system notification list where the desktop
// session offers no notification service, kept in memory for the life of the process.
#include "feature/notifications/system_notification_center.h"

#include <QList>

namespace osvara::notifications {

class MemorySystemNotificationCenter final : public SystemNotificationCenter {
public:
    struct Delivered {
        QString eventKey;
        QString title;
        QString body;
    };

    void deliver(const QString &eventKey, const QString &title, const QString &body) override;
    bool removeDelivered(const QString &eventKey) override;
    QStringList deliveredKeys() const override;
    const QList<Delivered> &delivered() const { return _delivered; }
    // As if the user clicked the notification of the key: it leaves the list and opens.
    void click(const QString &eventKey)
    {
        if (removeDelivered(eventKey))
            activated(eventKey);
    }

private:
    QList<Delivered> _delivered;
};

} // namespace osvara::notifications
