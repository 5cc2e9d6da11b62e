#pragma once
// NotificationSocket: what the notifications use of the realtime gateway: its connection, its
// events and best-effort requests. ClientSocketNotificationSocket is the application's.
#include "core/json/json_value.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>

namespace osvara::session {
class ClientSocketService;
}

namespace osvara::notifications {

class NotificationSocket {
public:
    using EventHandler = std::function<void(const QJsonValue &)>;
    virtual ~NotificationSocket() = default;
    virtual bool isConnected() const = 0;
    // The handler runs for every event of the name until the owner is destroyed.
    virtual void onEvent(const QString &event, QObject *owner, EventHandler handler) = 0;
    // Runs whenever the connection becomes connected.
    virtual void onConnected(QObject *owner, std::function<void()> handler) = 0;
    // A request whose reply and failure are not read; its parameters go out in their order.
    virtual void send(const QString &method, const core::JsonObject &params, int timeoutMs) = 0;
};

class ClientSocketNotificationSocket final : public NotificationSocket {
public:
    explicit ClientSocketNotificationSocket(session::ClientSocketService &socket) : _socket(socket) {}
    bool isConnected() const override;
    void onEvent(const QString &event, QObject *owner, EventHandler handler) override;
    void onConnected(QObject *owner, std::function<void()> handler) override;
    void send(const QString &method, const core::JsonObject &params, int timeoutMs) override;

private:
    session::ClientSocketService &_socket;
};

} // namespace osvara::notifications
