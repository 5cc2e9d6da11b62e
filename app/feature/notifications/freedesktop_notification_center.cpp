/*
 * Sends notifications to the desktop's service over D-Bus and keeps two maps, from event key to
 * the service's id and back. The first deliver asks for the service's capabilities and parks
 * messages until the answer tells whether bodies must be escaped; later ones go straight to
 * Notify. A new key stands in _ids with 0 until Notify answers, so a removal in that gap is noted
 * in _removedWhilePending and carried out when the id arrives. Signals from the service carry ids,
 * which _keys turns back into event keys.
 */
#include "feature/notifications/freedesktop_notification_center.h"

#include "feature/notifications/memory_system_notification_center.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace osvara::notifications {

namespace {
const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
const QString openAction = u"default"_s;
} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection bus, QString appName,
                                                             QObject *parent)
    : QObject(parent), _bus(std::move(bus)), _appName(std::move(appName))
{
    // QtDBus matches these slots by their signature text at run time, so a change to a slot's
    // parameters must be made here too; the compiler will not notice a mismatch.
    _bus.connect(service, path, interface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
    _bus.connect(service, path, interface, u"NotificationClosed"_s, this,
                 SLOT(onNotificationClosed(uint, uint)));
}

bool FreedesktopNotificationCenter::serviceAvailable(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Both questions to the bus wait for its answer, and an error reply counts as a no.
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(service);
    if (registered.isValid() && registered.value())
        return true;
    // Many desktops start their notification daemon on demand.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

void FreedesktopNotificationCenter::deliver(const QString &eventKey, const QString &title,
                                            const QString &body)
{
    const uint replaces = _ids.value(eventKey, 0);
    // Stores 0 for a new key and the old id for a known one, so the key counts as delivered before
    // the service has answered.
    _ids.insert(eventKey, replaces);
    // A new delivery cancels a removal noted earlier; otherwise the reply to this Notify would
    // close it at once.
    _removedWhilePending.remove(eventKey);
    // Tests whether the answer is known, not whether it is true: a known false goes on to send.
    if (!_bodyMarkup) {
        _waitingForCapabilities.append({eventKey, title, body});
        askCapabilities();
        return;
    }
    send(eventKey, title, body);
}

void FreedesktopNotificationCenter::askCapabilities()
{
    // The flag is never reset, so later calls only add to the queue that the one pending answer
    // will empty.
    if (_askedCapabilities)
        return;
    _askedCapabilities = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"GetCapabilities"_s);
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        // An error is stored as false, so the optional is set either way and the queue below is
        // still sent.
        _bodyMarkup = !reply.isError() && reply.value().contains(u"body-markup"_s);
        const QList<Queued> waiting = std::exchange(_waitingForCapabilities, {});
        // A removal before sending leaves a mark that no Notify reply would clear, so it is
        // cleared here. If the same key was queued twice, the second entry no longer finds the
        // mark but is skipped because _ids lacks the key.
        for (const Queued &q : waiting) {
            // Taken away before it could be sent.
            if (_removedWhilePending.remove(q.eventKey) || !_ids.contains(q.eventKey))
                continue;
            send(q.eventKey, q.title, q.body);
        }
    });
}

void FreedesktopNotificationCenter::send(const QString &eventKey, const QString &title, const QString &body)
{
    // Read again here, as the entry may have changed while the message was queued. With 42 stored
    // the service replaces notification 42; with 0 it makes a new one.
    const uint replaces = _ids.value(eventKey, 0);
    // A markup-reading service would render tags and entities of the message text.
    const QString shownBody = _bodyMarkup.value_or(false) ? body.toHtmlEscaped() : body;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    // The order and C++ types form the signature Notify expects, so uint and int must stay as they
    // are. Actions are pairs of key and label, and -1 leaves the display time to the service.
    call << _appName << replaces << QString() << title << shownBody << QStringList{openAction, u"Open"_s}
         << QVariantMap{{u"desktop-entry"_s, u"osvara"_s}} << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, eventKey](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            // The failure is reported only if the notification is still wanted; the key is
            // forgotten either way.
            const bool removed = _removedWhilePending.remove(eventKey);
            _ids.remove(eventKey);
            if (!removed)
                deliveryFailed(eventKey);
            return;
        }
        const uint id = reply.value();
        // The key already left _ids when it was removed, so the id is closed without entering
        // either map.
        if (_removedWhilePending.remove(eventKey)) {
            close(id);
            return;
        }
        _ids.insert(eventKey, id);
        _keys.insert(id, eventKey);
    });
}

bool FreedesktopNotificationCenter::removeDelivered(const QString &eventKey)
{
    const auto it = _ids.find(eventKey);
    if (it == _ids.end())
        return false;
    const uint id = it.value();
    _ids.erase(it);
    if (id == 0) {
        _removedWhilePending.insert(eventKey); // closed as soon as its id arrives
        return true;
    }
    // Forgotten before closing, so the NotificationClosed signal that follows finds no key and
    // does nothing.
    _keys.remove(id);
    close(id);
    return true;
}

QStringList FreedesktopNotificationCenter::deliveredKeys() const
{
    return _ids.keys();
}

void FreedesktopNotificationCenter::close(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"CloseNotification"_s);
    call << id;
    _bus.asyncCall(call);
}

void FreedesktopNotificationCenter::onActionInvoked(uint id, const QString &action)
{
    // The service's signals also cover other applications' notifications; their ids give an empty
    // key here.
    const QString key = _keys.value(id);
    if (key.isEmpty() || action != openAction)
        return;
    activated(key);
}

void FreedesktopNotificationCenter::onNotificationClosed(uint id, uint)
{
    const QString key = _keys.take(id);
    // The id must still be the key's current one: if the key has moved from 7 to 8, a late close
    // of 7 leaves the entry for 8 alone.
    if (!key.isEmpty() && _ids.value(key) == id)
        _ids.remove(key);
}

std::shared_ptr<SystemNotificationCenter> desktopNotificationCenter(const QDBusConnection &bus)
{
    if (FreedesktopNotificationCenter::serviceAvailable(bus))
        return std::make_shared<FreedesktopNotificationCenter>(bus);
    // False makes showsNotifications report that nothing appears on screen.
    return std::make_shared<MemorySystemNotificationCenter>(false);
}

} // namespace osvara::notifications
