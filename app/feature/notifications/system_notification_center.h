#pragma once
// SystemNotificationCenter: the desktop's list of notifications delivered by this application,
// as far as the notifications need it: what is shown under a key, and taking it away again.
#include <QString>
#include <QStringList>

namespace osvara::notifications {

class SystemNotificationCenter {
public:
    virtual ~SystemNotificationCenter() = default;
    // Shows a notification filed under the event key.
    virtual void deliver(const QString &eventKey, const QString &title, const QString &body) = 0;
    // Removes every delivered notification of the key; true when one was removed.
    virtual bool removeDelivered(const QString &eventKey) = 0;
    virtual QStringList deliveredKeys() const = 0;
};

} // namespace osvara::notifications
