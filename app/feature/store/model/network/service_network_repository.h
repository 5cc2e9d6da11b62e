#pragma once
// ServiceNetworkRepository: the HTTP side of the store's REST client over the shared HTTP client.
// It builds paths (every id percent-encoded as one segment), queries and bodies, and reads replies;
// it keeps no state, writes no log lines and catches nothing. A request without a body carries none
// (not an empty object).
#include "core/async/future.h"
#include "core/http/http_client.h"
#include "core/network/rest_reply.h"
#include "feature/store/model/network/store_response.h"

#include <memory>
#include <optional>

namespace osvara::store {

// A reply (none without a body), or the transport failure (or a refused path) as it happened.
using StoreOutcome = core::RestOutcome<std::optional<StoreResponse>>;

// The arguments of finalizeGoogleWorkspace.
struct GoogleWorkspaceFinalize {
    std::optional<QString> accessToken;
    QString authSessionId;
    std::optional<QString> email;
    QString idToken;
    QString serverAuthCode;
};

class ServiceNetworkRepository {
public:
    explicit ServiceNetworkRepository(std::shared_ptr<core::HttpClient> client);

    static constexpr int reviewPageSize = 20;

    core::Future<StoreOutcome> getCatalog();
    // "inventory" = "live" only with liveInventory.
    core::Future<StoreOutcome> getPack(const QString &packId, bool liveInventory);
    core::Future<StoreOutcome> getAgentReviews(const QString &packId, const std::optional<QString> &cursor);
    core::Future<StoreOutcome> saveAgentReview(const QString &packId, int rating,
                                               const std::optional<QString> &text);
    core::Future<StoreOutcome> deleteAgentReview(const QString &packId);
    core::Future<StoreOutcome> reportAgentReview(const QString &packId, const QString &reviewId,
                                                 const QString &reason);
    core::Future<StoreOutcome> markRatingPromptShown(const QString &packId);
    core::Future<StoreOutcome> enablePack(const QString &packId);
    core::Future<StoreOutcome> syncPack(const QString &packId);
    core::Future<StoreOutcome> disablePack(const QString &packId);
    core::Future<StoreOutcome> updatePack(const QString &packId);
    core::Future<StoreOutcome> rollbackPack(const QString &packId);
    core::Future<StoreOutcome> getOperation(const QString &operationId);
    core::Future<StoreOutcome> getCurrentOperation(const QString &packId);
    core::Future<StoreOutcome> cancelOperation(const QString &operationId);
    core::Future<StoreOutcome> providerAction(const QString &action, const QString &packId,
                                              const QString &providerId);
    core::Future<StoreOutcome> finalizeGoogleWorkspace(const GoogleWorkspaceFinalize &args);

    // The reply read into a StoreResponse: none for an empty body; a body that is not a JSON
    // object (or not an envelope) fails as an unreadable reply.
    static StoreOutcome read(const core::HttpResult &result);

private:
    core::Future<StoreOutcome> send(const QByteArray &verb, const QStringList &segments,
                                    const std::optional<JsonObject> &body = std::nullopt,
                                    const QUrlQuery &query = {});

    std::shared_ptr<core::HttpClient> _client;
};

} // namespace osvara::store
