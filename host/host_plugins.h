#pragma once
// Registration of the platform services that App calls through named channels.
#include "core/platform/platform_channels.h"

#include <QStringList>
#include <functional>

namespace osvara::host {

// Hands out one registrar per service key and records the order of registration.
class HostPluginRegistry {
public:
    explicit HostPluginRegistry(core::PlatformChannels &channels) : _channels(channels) {}

    // Registers a service under its key; a key is registered once per engine.
    bool registerService(const QString &key,
                         const std::function<void(core::PlatformChannels &)> &install = {});
    const QStringList &registered() const { return _registered; }
    core::PlatformChannels &channels() { return _channels; }

private:
    core::PlatformChannels &_channels;
    QStringList _registered;
};

// The platform services in their fixed order.
const QStringList &hostPluginKeys();

// Registers every platform service, in order, before the update channel is opened.
void registerHostPlugins(HostPluginRegistry &registry);

} // namespace osvara::host
