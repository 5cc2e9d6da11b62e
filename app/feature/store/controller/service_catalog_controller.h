#pragma once
// ServiceCatalogController: the store's view of the app-wide agent catalog: it mirrors every
// catalog state into a ServiceCatalogUiState and keeps the category and search text the user chose.
// It never loads by itself. UI thread only.
#include "core/async/future.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/controller/service_catalog_ui_state.h"

#include <QObject>
#include <QPointer>

namespace osvara::store {

class ServiceCatalogController : public QObject {
    Q_OBJECT
public:
    explicit ServiceCatalogController(MiniAppCatalogController *catalog, QObject *parent = nullptr);
    ~ServiceCatalogController() override;

    const ServiceCatalogUiState &state() const { return _state; }
    // Shows loading while there are no packs, then waits for the catalog's refresh.
    core::Future<core::Done> loadCatalog();
    void setCategory(const QString &key);
    // As typed.
    void setSearchQuery(const QString &text);
    // Stops following the catalog; safe to call twice.
    void dispose();

signals:
    void stateChanged();

private:
    void syncCatalog();

    QPointer<MiniAppCatalogController> _catalog;
    QMetaObject::Connection _subscription;
    ServiceCatalogUiState _state;
};

} // namespace osvara::store
