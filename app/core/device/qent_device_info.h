#pragma once
// Holds this process's AppDeviceInformation for the rest of the system (absent until start-up fills it).
#include "core/device/app_device_information.h"

#include <optional>

namespace osvara::core {

class QentDeviceInfo {
public:
    std::optional<AppDeviceInformation> information;

    std::optional<QString> appVersion() const
    {
        if (!information)
            return std::nullopt;
        return information->package.version;
    }
};

struct PlatformInfo {
    // True only on phones; false on the desktop.
    static constexpr bool isMobile() { return false; }
};

} // namespace osvara::core
