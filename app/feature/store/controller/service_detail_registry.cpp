/*
 * Shares one controller among callers asking for the same trimmed pack id, building one when the
 * stored weak reference no longer locks.
 */
#include "feature/store/controller/service_detail_registry.h"

namespace osvara::store {

std::shared_ptr<ServiceDetailController> ServiceDetailRegistry::controller(const QString &packId)
{
    const QString id = packId.trimmed();
    if (auto live = _controllers.value(id).lock())
        return live;
    // The last holder disposes it, so that a late reply or poll finds it disposed.
    std::shared_ptr<ServiceDetailController> made(new ServiceDetailController(_services, id),
                                                  [](ServiceDetailController *c) {
                                                      c->dispose();
                                                      // Deletion waits for the event loop, so the last
                                                      // holder may let go inside one of the controller's
                                                      // own signals.
                                                      c->deleteLater();
                                                  });
    // Overwrites an expired entry for this id.
    _controllers.insert(id, made);
    return made;
}

bool ServiceDetailRegistry::isLive(const QString &packId) const
{
    return !_controllers.value(packId.trimmed()).expired();
}

} // namespace osvara::store
