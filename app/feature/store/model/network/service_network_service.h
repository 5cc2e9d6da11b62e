#pragma once
// ServiceNetworkService: what every caller of the store's REST client uses. Each operation writes
// its log lines and maps a transport failure through QentAppException::handleError: the server's
// error envelope as a failed reply (a 404 with a JSON body), or the exception (a 500, a time-out).
// Overlapping loads of the same pack in the same inventory mode share one request.
#include "core/logging/qent_logger.h"
#include "feature/store/model/network/service_network_repository.h"

#include <QHash>
#include <memory>

namespace osvara::store {

class ServiceNetworkService {
public:
    explicit ServiceNetworkService(std::shared_ptr<ServiceNetworkRepository> repository);

    ServiceNetworkRepository &repository() const { return *_repository; }

    core::Future<StoreResult> getCatalog();
    // The id is trimmed; the key of a shared load is that id, ":" and "live" or "passive".
    core::Future<StoreResult> getPack(const QString &packId, bool liveInventory);
    core::Future<StoreResult> getAgentReviews(const QString &packId,
                                              const std::optional<QString> &cursor = std::nullopt);
    core::Future<StoreResult> saveAgentReview(const QString &packId, int rating,
                                              const std::optional<QString> &text);
    core::Future<StoreResult> deleteAgentReview(const QString &packId);
    core::Future<StoreResult> reportAgentReview(const QString &packId, const QString &reviewId,
                                                const QString &reason);
    core::Future<StoreResult> markRatingPromptShown(const QString &packId);
    core::Future<StoreResult> enablePack(const QString &packId);
    core::Future<StoreResult> syncPack(const QString &packId);
    core::Future<StoreResult> disablePack(const QString &packId);
    core::Future<StoreResult> updatePack(const QString &packId);
    core::Future<StoreResult> rollbackPack(const QString &packId);
    core::Future<StoreResult> getOperation(const QString &operationId);
    core::Future<StoreResult> getCurrentOperation(const QString &packId);
    core::Future<StoreResult> cancelOperation(const QString &operationId);
    core::Future<StoreResult> providerAction(const QString &action, const QString &packId,
                                             const QString &providerId);
    core::Future<StoreResult> finalizeGoogleWorkspace(const GoogleWorkspaceFinalize &args);

    // How many pack loads are pending (a test seam).
    qsizetype inFlightPackLoads() const { return _inFlight->size(); }

private:
    struct PendingLoad {
        quint64 serial = 0;
        core::Future<StoreResult> result;
    };
    // The line written on a transport failure: the prefix then the failure's message.
    core::Future<StoreResult> guarded(core::Future<StoreOutcome> call, QString errorPrefix) const;

    core::QentLogger _logger;
    std::shared_ptr<ServiceNetworkRepository> _repository;
    std::shared_ptr<QHash<QString, PendingLoad>> _inFlight = std::make_shared<QHash<QString, PendingLoad>>();
    quint64 _loadSerial = 0;
};

} // namespace osvara::store
