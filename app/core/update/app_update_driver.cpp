/*
 * Decides whether the user must be made to update. It reads the running version, has the service
 * fetch the policy for it and lets the policy through only if the backend's flags and a local
 * version comparison agree.
 */
#include "core/update/app_update_driver.h"

#include "core/update/app_update_service.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace osvara::core {

AppUpdateDriver::AppUpdateDriver(VersionSource version, ServiceSource service)
    : _version(std::move(version)), _service(std::move(service)), _log(QentLogger::load(u"AppUpdateDriver"_s))
{}

Future<std::optional<AppUpdatePolicy>> AppUpdateDriver::updateAvailable()
{
    using Answer = std::optional<AppUpdatePolicy>;
    try {
        const std::optional<QString> version = _version ? _version() : std::nullopt;
        const QString running = version ? version->trimmed() : QString();
        if (running.isEmpty())
            return Future<Answer>::ready(std::nullopt);
        // An empty _service throws std::bad_function_call, which the handler below turns into
        // none. The continuation captures the version by value and not the driver, so it does not
        // depend on the driver's lifetime.
        return _service().fetchPolicy(running).then(nullptr, [running](const Answer &policy) -> Answer {
            if (!policy || !policy->enabled || !policy->updateAvailable || !policy->forceUpdateRequired)
                return std::nullopt;
            // The backend's flags are not enough: with 1.4.0 running and 1.4 offered the versions
            // compare equal, and the answer is none.
            if (!shouldUpdate(running, policy->latestVersion))
                return std::nullopt;
            return policy;
        });
    } catch (const std::exception &e) {
        _log.warning(u"App update check failed: "_s + QString::fromUtf8(e.what()) + u"\n"_s);
        return Future<Answer>::ready(std::nullopt);
    }
}

} // namespace osvara::core
