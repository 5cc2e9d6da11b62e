/*
 * Plays the server's side of the D-Bus conversation from inside the test process. Because it has a
 * connection of its own, calls from the centre under test really cross the bus and arrive through
 * the event loop, so a test must wait before it reads the public lists. start() has to succeed
 * before a call can arrive, and the capabilities and the refusal flag must be set before the call
 * they are meant to affect.
 */
#pragma once
// A stand-in of the desktop's notification service on its own bus connection: records Notify and
// CloseNotification, answers the capabilities it is given, refuses Notify when told to and sends
// ActionInvoked when told to.
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace osvara::test {

class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notified {
        QString app;
        // 0 when the caller asks for a new notification, otherwise the id to take over.
        uint replaces;
        QString title;
        QString body;
        QStringList actions;
        uint id;
    };
    QList<Notified> notified;
    QList<uint> closed;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    int capabilityQuestions = 0;
    bool refuseNotify = false;

    // Registers the service on a connection of its own; false when the bus refuses it.
    bool start()
    {
        _bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-notification-server"));
        // The object is registered before the name, so a client that sees the name finds the
        // object behind it.
        return _bus.isConnected() &&
               _bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               _bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~FakeNotificationServer() override
    {
        if (_bus.isConnected()) {
            _bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            _bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
    }

    void click(uint id) { emit ActionInvoked(id, QStringLiteral("default")); }

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &, int)
    {
        if (refuseNotify) {
            // Once the error reply is sent, Qt drops the slot's return value, so the 0 never
            // reaches the caller.
            sendErrorReply(QDBusError::Failed, QStringLiteral("The notification was refused"));
            return 0;
        }
        // New notifications count up from 1; a replacement keeps its id and leaves the counter
        // alone. Two new ones get 1 and 2, and replacing 1 gives 1 again.
        const uint id = replaces ? replaces : ++_last;
        notified.append({app, replaces, summary, body, actions, id});
        return id;
    }
    void CloseNotification(uint id)
    {
        closed.append(id);
        emit NotificationClosed(id, 3);
    }
    QStringList GetCapabilities()
    {
        ++capabilityQuestions;
        return capabilities;
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection _bus{QString()};
    uint _last = 0;
};

} // namespace osvara::test
