#pragma once
// ServiceDetailController: one agent's detail: it loads the pack (live inventory on request), starts
// the pack and provider actions, and follows the pack's current operation by polling on the
// scheduler (2 seconds, 10 while the operation waits for the runtime) and through the operation
// event. A "ready" operation reloads the pack once. After dispose it touches nothing, whatever
// answers late. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "core/logging/qent_logger.h"
#include "core/service/socialAuth/social_auth_credential.h"
#include "feature/store/controller/operation_event_source.h"
#include "feature/store/controller/service_action_result.h"
#include "feature/store/controller/service_detail_ui_state.h"
#include "feature/store/model/network/service_network_service.h"

#include <QObject>
#include <functional>

namespace osvara::store {

class MiniAppCatalogController;

class ServiceDetailController : public QObject {
    Q_OBJECT
public:
    // The Google Workspace sign-in with the scopes asked for; none when the user cancelled.
    using AuthorizeGoogleWorkspace =
        std::function<core::Future<std::optional<session::SocialAuthCredential>>(const QStringList &scopes)>;

    struct Services {
        ServiceNetworkService *service = nullptr;
        core::Scheduler *scheduler = nullptr;
        MiniAppCatalogController *catalog = nullptr; // may be null
        OperationEventSource *events = nullptr;      // may be null (no realtime updates)
        AuthorizeGoogleWorkspace authorizeGoogleWorkspace;
    };

    static constexpr int pollIntervalMs = 2000;
    static constexpr int waitingPollIntervalMs = 10000;

    // The services outlive the controller.
    ServiceDetailController(Services services, QString packId, QObject *parent = nullptr);
    ~ServiceDetailController() override;

    const ServiceDetailUiState &state() const { return _state; }
    const QString &packId() const { return _packId; }
    bool isDisposed() const { return _disposed; }

    // Joins a running load; one asking for live inventory runs once more after it.
    core::Future<core::Done> loadPack(bool liveInventory = false, bool restoreOperation = true,
                                      bool showLoading = true);
    core::Future<core::Done> checkRuntimeStatus();

    core::Future<ServiceActionResult> toggleEnable();
    core::Future<ServiceActionResult> updatePack();
    core::Future<ServiceActionResult> syncPack();
    core::Future<ServiceActionResult> retryOperation();
    core::Future<core::Done> cancelOperation();
    core::Future<ServiceActionResult> enableProvider(const QString &providerId);
    core::Future<ServiceActionResult> disableProvider(const QString &providerId);
    core::Future<ServiceActionResult> completeProviderAuth(const ServiceActionResult &request);

    // The handler of the operation event: the payload or its "operation" object.
    void onOperationEvent(const QJsonValue &payload);
    // Stops the poll and the event handler.
    void dispose();

    // A map with non-empty "operationId" and "packId" read as an operation; none otherwise.
    static std::optional<SaasPackOperation> operationFromMap(const JsonValue &value);
    static QString friendlyGoogleWorkspaceError(const QString &text, const std::optional<QString> &errorCode);

signals:
    void stateChanged();

private:
    void setState(ServiceDetailUiState next);
    void change(const ServiceDetailUiState::Changes &changes);
    core::Future<core::Done> _loadPack(bool liveInventory, bool restoreOperation, bool showLoading);
    void _restoreCurrentOperation();
    void _setOperation(const SaasPackOperation &operation);
    void _refreshAfterReady(const SaasPackOperation &operation);
    void _scheduleOperationPoll(const SaasPackOperation &operation);
    void _cancelPoll();
    core::Future<ServiceActionResult> _runAction(const QString &busyKey,
                                                 const std::function<core::Future<StoreResult>()> &request);

    Services _services;
    QString _packId;
    core::QentLogger _logger;
    ServiceDetailUiState _state;
    bool _disposed = false;
    std::optional<core::Scheduler::TimerId> _pollTimer;
    std::optional<QString> _lastReadyOperationId;
    struct InFlight {
        quint64 serial = 0;
        core::Future<core::Done> done;
    };
    std::optional<InFlight> _inFlightLoad;
    quint64 _loadSerial = 0;
};

} // namespace osvara::store
