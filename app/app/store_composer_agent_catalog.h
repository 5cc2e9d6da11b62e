#pragma once
// StoreComposerAgentCatalog: the composer's agent catalog over the store's one catalog controller
// and its REST service, both outliving it.
#include "feature/chat/controller/composer_mini_app/composer_agent_catalog.h"

namespace osvara::store {
class MiniAppCatalogController;
class ServiceNetworkService;
} // namespace osvara::store

namespace osvara::app {

class StoreComposerAgentCatalog : public chat::ComposerAgentCatalog {
    Q_OBJECT
public:
    StoreComposerAgentCatalog(store::MiniAppCatalogController &catalog, store::ServiceNetworkService &service,
                              QObject *parent = nullptr);
    chat::ComposerCatalogSnapshot snapshot() const override;
    core::Future<core::Done> ensureLoaded() override;
    core::Future<core::Done> invalidateAndRefresh() override;
    void markEnablePending(const QString &packId) override;
    core::Future<bool> refreshPack(const QString &packId) override;
    core::Future<store::StoreResult> enablePack(const QString &packId) override;

private:
    store::MiniAppCatalogController &_catalog;
    store::ServiceNetworkService &_service;
};

} // namespace osvara::app
