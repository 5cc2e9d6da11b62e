#pragma once
// The part of the realtime connection that the setup uses: one event handler for the progress of
// the workspace preparation, the connection state, and connecting with the session's credentials.
#include "core/async/future.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>

namespace osvara::session {
class ClientSocketService;
}

namespace osvara::onboarding {

class OnboardingProgressSocket {
public:
    using Handler = std::function<void(const QJsonValue &data)>;
    virtual ~OnboardingProgressSocket() = default;

    // Handlers are identified by owner and name, as ClientSocketService does.
    virtual void onSocketEvent(const QString &event, const QObject *owner, const QString &name,
                               Handler handler) = 0;
    virtual void offSocketEvent(const QString &event, const QObject *owner, const QString &name) = 0;
    // Connected, connecting or reconnecting.
    virtual bool isUpOrComingUp() const = 0;
    // Completes with whether the connection came up.
    virtual core::Future<bool> connect(const QString &deviceId, const QString &token,
                                       const QString &address) = 0;
};

// Over the application's one realtime connection; the service outlives this object.
class ClientSocketProgressSocket final : public OnboardingProgressSocket {
public:
    explicit ClientSocketProgressSocket(session::ClientSocketService &service) : _service(service) {}
    void onSocketEvent(const QString &event, const QObject *owner, const QString &name,
                       Handler handler) override;
    void offSocketEvent(const QString &event, const QObject *owner, const QString &name) override;
    bool isUpOrComingUp() const override;
    core::Future<bool> connect(const QString &deviceId, const QString &token,
                               const QString &address) override;

private:
    session::ClientSocketService &_service;
};

} // namespace osvara::onboarding
