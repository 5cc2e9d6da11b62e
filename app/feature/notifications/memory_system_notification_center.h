#pragma once
// MemorySystemNotificationCenter: the desktop stand-in of the system notification list, kept in
// memory for the life of the process.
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

private:
    QList<Delivered> _delivered;
};

} // namespace osvara::notifications
