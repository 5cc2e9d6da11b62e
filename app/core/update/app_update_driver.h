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

    // The running version and the service that fetches the policy, both asked at each check.
    AppUpdateDriver(VersionSource version, ServiceSource service);

    Future<std::optional<AppUpdatePolicy>> updateAvailable();

private:
    VersionSource _version;
    ServiceSource _service;
    QentLogger _log;
};

} // namespace osvara::core
