#pragma once
// FreedesktopNotificationCenter: the desktop's notification service (org.freedesktop.Notifications
// on the session bus) as the system notification list: Notify under an event key (a newer one
// for the key replaces it; the body escaped where the service reads markup), CloseNotification when the key
// is seen or cleared, ActionInvoked as the user's click. desktopNotificationCenter picks it when the bus has
// the service, else the in-memory list. UI thread only.
#include "feature/notifications/system_notification_center.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>

namespace osvara::notifications {

class FreedesktopNotificationCenter final : public QObject, public SystemNotificationCenter {
    Q_OBJECT
public:
    explicit FreedesktopNotificationCenter(QDBusConnection bus, QString appName = QStringLiteral("Osvara"),
                                           QObject *parent = nullptr);

    static bool serviceAvailable(const QDBusConnection &bus);

    void deliver(const QString &eventKey, const QString &title, const QString &body) override;
    bool removeDelivered(const QString &eventKey) override;
    QStringList deliveredKeys() const override;
    // The service's id for the key, once Notify has answered.
    std::optional<uint> notificationId(const QString &eventKey) const
    {
        const uint id = _ids.value(eventKey, 0);
        return id ? std::optional<uint>(id) : std::nullopt;
    }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Queued {
        QString eventKey;
        QString title;
        QString body;
    };
    void close(uint id);
    void askCapabilities();
    void send(const QString &eventKey, const QString &title, const QString &body);

    QDBusConnection _bus;
    QString _appName;
    QHash<QString, uint> _ids; // event key -> the service's id (0 while Notify is answered)
    QHash<uint, QString> _keys;
    QSet<QString> _removedWhilePending;
    // Whether the service renders markup in bodies; asked once, before the first Notify.
    std::optional<bool> _bodyMarkup;
    bool _askedCapabilities = false;
    QList<Queued> _waitingForCapabilities;
};

// The service's list when the session bus has it, else an in-memory one.
std::shared_ptr<SystemNotificationCenter> desktopNotificationCenter(const QDBusConnection &bus);

} // namespace osvara::notifications
