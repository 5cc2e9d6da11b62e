#pragma once
// SystemNotificationCenter: the desktop's list of notifications delivered by this application,
// as far as the notifications need it: what is shown under a key, taking it away again, and the
// user's click on one.
#include <QString>
#include <QStringList>
#include <functional>

namespace osvara::notifications {

class SystemNotificationCenter {
public:
    virtual ~SystemNotificationCenter() = default;
    // Shows a notification filed under the event key (a newer one for the key replaces it).
    virtual void deliver(const QString &eventKey, const QString &title, const QString &body) = 0;
    // Removes every delivered notification of the key; true when one was removed.
    virtual bool removeDelivered(const QString &eventKey) = 0;
    virtual QStringList deliveredKeys() const = 0;
    // Whether anything the user sees follows a delivery; an in-memory list shows nothing.
    virtual bool showsNotifications() const { return true; }
    // Called with the event key when the desktop refused to show a delivered notification.
    void setDeliveryFailedHandler(std::function<void(const QString &eventKey)> handler)
    {
        _failed = std::move(handler);
    }
    // Called with the event key when the user clicks a delivered notification.
    void setActivationHandler(std::function<void(const QString &eventKey)> handler)
    {
        _activated = std::move(handler);
    }

protected:
    void activated(const QString &eventKey) const
    {
        if (_activated)
            _activated(eventKey);
    }
    void deliveryFailed(const QString &eventKey) const
    {
        if (_failed)
            _failed(eventKey);
    }

private:
    std::function<void(const QString &)> _activated;
    std::function<void(const QString &)> _failed;
};

} // namespace osvara::notifications
