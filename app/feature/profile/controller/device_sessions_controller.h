#pragma once
// DeviceSessionsController: the devices page's behaviour. It lists where the account is signed in
// and revokes a session after the user confirmed; revoking the device in use signs out, even when
// the page closed meanwhile, so revoked credentials never stay. Other replies that arrive after
// the page closed change nothing. UI thread only.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "feature/profile/controller/device_sessions_list_model.h"
#include "feature/profile/controller/profile_toasts.h"
#include "feature/profile/model/profile_network_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::profile {

struct DeviceSessionsUiState {
    Q_GADGET
    QML_VALUE_TYPE(deviceSessionsUiState)
    QML_UNCREATABLE("Owned by the device sessions controller")
    Q_PROPERTY(bool loading MEMBER loading FINAL)
    Q_PROPERTY(QString errorText MEMBER errorText FINAL)
    Q_PROPERTY(QString revokingId MEMBER revokingId FINAL)
public:
    bool loading = true;
    QString errorText;  // empty: the last load did not fail
    QString revokingId; // empty: no revocation in flight
    bool operator==(const DeviceSessionsUiState &) const = default;
};

class DeviceSessionsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the application")
    Q_PROPERTY(osvara::profile::DeviceSessionsUiState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::profile::DeviceSessionsListModel *sessions READ sessions CONSTANT FINAL)
public:
    struct Services {
        std::shared_ptr<ProfileNetworkService> profile;
        // Signs out to the welcome route.
        std::function<core::Future<core::Expected<core::Done, QString>>()> logOut;
        ProfileToasts toasts;
    };

    explicit DeviceSessionsController(Services services, QObject *parent = nullptr);

    const DeviceSessionsUiState &state() const { return _state; }
    DeviceSessionsListModel *sessions() { return &_sessions; }

    // The page shows (its first load) or went away.
    Q_INVOKABLE void viewShown();
    Q_INVOKABLE void viewClosed();
    Q_INVOKABLE void load();
    // A row's action: asks for confirmation first.
    Q_INVOKABLE void revokeTapped(const QString &sessionId);
    // The confirmation's answer; anything but a yes revokes nothing.
    Q_INVOKABLE void revokeConfirmed(const QString &sessionId, bool confirmed);

    core::Future<core::Done> lastLoad() const { return _load; }
    core::Future<core::Done> lastRevoke() const { return _revoke; }

signals:
    void stateChanged();
    // The confirmation for that session is to open.
    void revokeConfirmationRequested(const QString &sessionId, bool current);

private:
    void setState(DeviceSessionsUiState next);

    Services _services;
    ProfileToasts &_toasts = _services.toasts;
    DeviceSessionsUiState _state;
    DeviceSessionsListModel _sessions;
    bool _shown = false;
    int _view = 0;
    core::Future<core::Done> _load = core::Future<core::Done>::ready(core::Done{});
    core::Future<core::Done> _revoke = core::Future<core::Done>::ready(core::Done{});
};

} // namespace osvara::profile
