#pragma once
// Wire strings of the agent store: endpoints, events, storage keys and operation states.
#include <QString>

namespace osvara::store::keys {

// Every store call goes under this prefix.
inline const QString saasStore = QStringLiteral("/saas-store");
inline const QString catalog = QStringLiteral("catalog");
inline const QString packs = QStringLiteral("packs");
inline const QString operations = QStringLiteral("operations");

// The realtime event of pack operations.
inline const QString operationUpdatedEvent = QStringLiteral("saas.operation.updated");

// The per-user catalog cache: the prefix, ":" and the user's trimmed id (or "anonymous").
inline const QString catalogCachePrefix = QStringLiteral("mini_app_catalog_v2");
inline const QString anonymousOwner = QStringLiteral("anonymous");

inline const QString operationQueued = QStringLiteral("queued");
inline const QString operationReady = QStringLiteral("ready");
inline const QString operationFailed = QStringLiteral("failed");
inline const QString operationCancelled = QStringLiteral("cancelled");
inline const QString kindEnable = QStringLiteral("enable");

inline const QString catalogRefreshFailed = QStringLiteral("Could not refresh Agents.");

} // namespace osvara::store::keys
