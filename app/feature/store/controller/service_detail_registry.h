#pragma once
// ServiceDetailRegistry: one ServiceDetailController per pack id, shared by the views that hold it
// and disposed when the last of them lets it go; the registry itself keeps only weak references.
#include "feature/store/controller/service_detail_controller.h"

#include <QHash>
#include <memory>

namespace osvara::store {

class ServiceDetailRegistry {
public:
    // The services of every controller; they outlive the registry's controllers.
    explicit ServiceDetailRegistry(ServiceDetailController::Services services)
        : _services(std::move(services))
    {}

    // The pack's live controller, or a new one (the id trimmed).
    std::shared_ptr<ServiceDetailController> controller(const QString &packId);
    // Whether a controller of the pack is held somewhere.
    bool isLive(const QString &packId) const;

private:
    ServiceDetailController::Services _services;
    QHash<QString, std::weak_ptr<ServiceDetailController>> _controllers;
};

} // namespace osvara::store
