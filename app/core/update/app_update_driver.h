#pragma once
// AppUpdateDriver: judges the update policy against the running version. Only a forced update to
// a strictly newer version is answered; everything else, failures included, is none.
#include "core/async/future.h"
#include "core/logging/qent_logger.h"
#include "core/update/app_update_policy.h"

#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {

class AppUpdateService;

class AppUpdateDriver {
public:
    using VersionSource = std::function<std::optional<QString>()>;
    using ServiceSource = std::function<AppUpdateService &()>;

    // Process-wide: the running version from QentDeviceInfo, the service from the locator.
    static AppUpdateDriver &instance();
    AppUpdateDriver(VersionSource version, ServiceSource service);

    Future<std::optional<AppUpdatePolicy>> updateAvailable();

private:
    VersionSource _version;
    ServiceSource _service;
    QentLogger _log;
};

} // namespace osvara::core
