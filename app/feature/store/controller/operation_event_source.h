#pragma once
// Where a detail controller hears "saas.operation.updated": the port it declares; the application
// adapts the realtime socket to it, tests hand in a fake.
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <functional>

namespace osvara::session {
class ClientSocketService;
}

namespace osvara::store {

class OperationEventSource {
public:
    using Handler = std::function<void(const QJsonValue &payload)>;
    virtual ~OperationEventSource() = default;
    // One handler per owner and name; it is dropped when the owner is destroyed.
    virtual void subscribe(const QObject *owner, const QString &name, Handler handler) = 0;
    virtual void unsubscribe(const QObject *owner, const QString &name) = 0;
};

// The event on the realtime socket, which may go first at shutdown.
class SocketOperationEvents final : public OperationEventSource {
public:
    explicit SocketOperationEvents(session::ClientSocketService *socket);
    void subscribe(const QObject *owner, const QString &name, Handler handler) override;
    void unsubscribe(const QObject *owner, const QString &name) override;

private:
    QPointer<session::ClientSocketService> _socket;
};

} // namespace osvara::store
