#pragma once
// MiniAppCatalogController: the signed-in user's catalog of agents for the whole application. It
// shows a per-user cache at once, runs one catalog request at a time (later callers join it; an
// invalidation or a change of user queues exactly one follow-up), backs off ensureLoaded for 10
// seconds after a failed refresh, and follows enables through the realtime event
// "saas.operation.updated". Every change replaces the state and emits stateChanged once.
// UI thread only.
#include "core/async/future.h"
#include "feature/store/controller/mini_app_catalog_state.h"
#include "feature/store/model/network/service_network_service.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <functional>

namespace osvara::session {
class ClientSocketService;
}

namespace osvara::store {

class MiniAppCatalogController : public QObject {
    Q_OBJECT
public:
    struct Services {
        ServiceNetworkService *service = nullptr;
        session::ClientSocketService *socket = nullptr; // may be null (no realtime updates)
        // The signed-in user's id ("" when nobody is signed in); read at every synchronising call.
        std::function<QString()> userId;
        // The local time; the back-off and the refresh times read it.
        std::function<QDateTime()> now;
        // The per-user cache; both default to key-value storage. A failed read or write is ignored.
        std::function<std::optional<QString>(const QString &key)> readCache;
        std::function<void(const QString &key, const QString &value)> writeCache;
    };

    static constexpr int retryAfterSeconds = 10;

    explicit MiniAppCatalogController(Services services, QObject *parent = nullptr);
    ~MiniAppCatalogController() override;

    const MiniAppCatalogState &state() const { return _state; }

    // Refreshes from the backend, joining a running refresh.
    core::Future<core::Done> refresh();
    // Marks the catalog not fresh and refreshes, even while a refresh runs (that one's result is dropped).
    core::Future<core::Done> invalidateAndRefresh();
    // Reads the cache once, then refreshes when the catalog is not fresh and the back-off has passed.
    core::Future<core::Done> ensureLoaded();
    // The catalog of a Discover payload ("catalog", "toolCategories", "storefront"); fresh: from the server.
    void applyDiscoverCatalog(const JsonObject &payload, bool fresh);
    // Reloads one pack and merges it; true when a pack was merged. A failed request is the error.
    core::Future<core::Expected<bool, core::QentAppException>> refreshPack(const QString &packId);
    // Replaces the pack with the same id in place, or inserts it and re-sorts by name.
    void mergePack(const ServicePack &pack);
    void markEnablePending(const QString &packId);
    // Synchronises the owner and reads the cache first.
    std::optional<ServicePack> peekPack(const QString &packId);
    // Only while the list belongs to the signed-in user.
    std::optional<ServicePack> peekLoadedPack(const QString &packId) const;
    // The handler of "saas.operation.updated".
    void handleOperationUpdate(const QJsonValue &payload);
    // Makes a running refresh stale and removes the realtime handler.
    void dispose();

    // "mini_app_catalog_v2:" and the owner's id, or "anonymous".
    QString cacheKey() const;

signals:
    void stateChanged();

private:
    struct InFlight {
        quint64 serial = 0;
        core::Future<core::Done> done;
    };

    void setState(MiniAppCatalogState next);
    bool synchronizeOwner();
    void hydrateFromCache();
    core::Future<core::Done> startRefresh();
    core::Future<core::Done> performRefresh(quint64 generation);
    void applyCatalogReply(const StoreResult &reply, const QString &cacheKey);
    void failRefresh();
    core::Future<core::Done> waitForQueuedRefresh(core::Future<core::Done> running);
    void removePendingPack(const QString &packId);
    void refreshCompletedOperation(const QString &packId);
    QString currentUserId() const;

    Services _services;
    // The socket may go before the controller at shutdown.
    QPointer<session::ClientSocketService> _socket;
    QString _ownerUserId;
    std::optional<InFlight> _inFlightRefresh;
    quint64 _refreshGeneration = 0;
    quint64 _refreshSerial = 0;
    bool _hydrated = false;
    bool _refreshQueued = false;
    std::optional<QDateTime> _retryAfter;
    bool _disposed = false;
    MiniAppCatalogState _state;
};

} // namespace osvara::store
