#pragma once
// The update channel "osvara/macos/updates": "checkForUpdates" answers whether a user-started check
// began; every other method is not implemented.
#include "core/platform/platform_channels.h"

#include <functional>

namespace osvara::host {

class UpdateChannel {
public:
    // The updater's answer to a user-started check; false while no updater exists.
    using CheckStarter = std::function<bool()>;

    static void install(core::PlatformChannels &channels, CheckStarter starter = {});
};

} // namespace osvara::host
