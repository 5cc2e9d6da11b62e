#pragma once
// ProfileRuntimeController: reads and changes the account's runtime target. The backend's reply
// decides the target every time; each change has its own busy flag, and a switch to the cloud
// asked for while one is saving answers that save's own result. Its state belongs to one user:
// the profile scope resets it when the user changes, and replies still on their way are dropped.
// UI thread only.
#include "core/async/future.h"
#include "feature/profile/controller/profile_runtime_ui_state.h"
#include "feature/profile/controller/profile_toasts.h"
#include "feature/profile/model/profile_network_service.h"

#include <QJsonObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace osvara::profile {

class ProfileRuntimeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the profile scope")
    Q_PROPERTY(osvara::profile::ProfileRuntimeUiState state READ state NOTIFY stateChanged FINAL)
public:
    explicit ProfileRuntimeController(std::shared_ptr<ProfileNetworkService> profile,
                                      ProfileToasts toasts = {}, QObject *parent = nullptr);

    const ProfileRuntimeUiState &state() const { return _state; }

    // Reads the target unless it was read or set already, or a read runs.
    core::Future<core::Done> load();
    core::Future<bool> useCloudRuntime();
    core::Future<bool> connectHostedRuntime(const QString &runtimeId, const QString &token,
                                            const QString &wsUrl);
    core::Future<bool> disconnectHostedRuntime();
    // Back to the cloud, unread, nothing running.
    void resetState();

    // The page: shown and gone, its cards and the connect sheet.
    Q_INVOKABLE void viewShown();
    Q_INVOKABLE void viewClosed();
    // The cloud card: "Runtime set to Osvara Cloud" once the cloud is the target.
    Q_INVOKABLE void useCloud();
    // The self-hosted card or its switch: on opens the connect sheet, off disconnects.
    Q_INVOKABLE void toggleHosted(bool on);
    Q_INVOKABLE void cancelHostedSheet();
    // The sheet's "Connect": a blank address keeps the sheet open with "Runtime URL is required".
    Q_INVOKABLE void submitHostedSheet(const QString &wsUrl, const QString &token, const QString &runtimeId);

    // The sheet's input, or none when the address is blank.
    static std::optional<HostedRuntimeInput> inputOf(const QString &wsUrl, const QString &token,
                                                     const QString &runtimeId);
    static QJsonObject payloadOf(const ProfileResult &reply);
    static std::optional<QString> parseTarget(const QJsonValue &value);
    static std::optional<QString> hostedRuntimeIdOf(const QJsonObject &payload);

    // The page actions' last run, for callers that wait on them.
    core::Future<core::Done> lastAction() const { return _action; }

signals:
    void stateChanged();
    void hostedSheetRequested();
    void hostedSheetCloseRequested();

private:
    void setState(ProfileRuntimeUiState next);
    // The reply's payload when it succeeded; none (after the error toast when asked) otherwise.
    std::optional<QJsonObject> acceptedPayload(const ProfileResult &reply, bool toast) const;

    std::shared_ptr<ProfileNetworkService> _profile;
    ProfileToasts _toasts;
    ProfileRuntimeUiState _state;
    int _generation = 0;
    bool _shown = false;
    std::optional<core::Future<bool>> _savingCloud;
    core::Future<core::Done> _action = core::Future<core::Done>::ready(core::Done{});
};

} // namespace osvara::profile
