#pragma once
// ComposerAgentCatalog: what the mention controller needs of the agent store: the catalog as it
// stands, its loads, one pack's reload, the enable request and the set of enables still running.
// The application's form runs over the one MiniAppCatalogController; tests give a fake.
#include "core/async/future.h"
#include "feature/store/model/network/store_response.h"
#include "feature/store/model/service_pack.h"

#include <QObject>
#include <QStringList>

namespace osvara::chat {

struct ComposerCatalogSnapshot {
    QList<store::ServicePack> packs; // in catalog order
    bool isFresh = false;
    bool isRefreshing = false;
    QStringList pendingEnablePackIds;
};

class ComposerAgentCatalog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ComposerCatalogSnapshot snapshot() const = 0;
    virtual core::Future<core::Done> ensureLoaded() = 0;
    virtual core::Future<core::Done> invalidateAndRefresh() = 0;
    virtual void markEnablePending(const QString &packId) = 0;
    // True when the pack was reloaded and merged.
    virtual core::Future<bool> refreshPack(const QString &packId) = 0;
    // POST "/saas-store/packs/<id>/enable".
    virtual core::Future<store::StoreResult> enablePack(const QString &packId) = 0;

signals:
    void changed();
};

} // namespace osvara::chat
