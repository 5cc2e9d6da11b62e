/*
 * Converts the flat platform facts into separate package and device groups, and flattens them
 * again into ordered text pairs. If the platform reader yields nothing, the result is a failure
 * and no partly filled value escapes.
 */
#include "core/device/app_device_information.h"

#include "core/device/platform_information.h"
#include "core/logging/qent_logger.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

Expected<AppDeviceInformation, QentAppException> AppDeviceInformation::initialize()
{
    const std::optional<PlatformFacts> facts = PlatformInformation::read();
    if (!facts) {
        QentLogger::load(u"AppDeviceInformation"_s).debug(u"device information unavailable"_s);
        QentAppException failure;
        failure.message = u"Unable to fetch device and package information"_s;
        return unexpected(failure);
    }
    AppDeviceInformation info;
    // Both groups are filled by position, so these lists must follow the field order of the
    // structs. Swapping two QString fields there would still compile and put values under the
    // wrong names.
    info.package = {facts->appName, facts->packageName, facts->version, facts->buildNumber};
    info.device = {facts->deviceId, facts->isPhysicalDevice, facts->os, facts->brand,
                   facts->model,    facts->deviceVersion,    facts->sdk};
    return info;
}

QList<QPair<QString, QString>> AppDeviceInformation::toMap() const
{
    QList<QPair<QString, QString>> map;
    map.append({u"appName"_s, package.appName});
    map.append({u"appVersion"_s, package.version});
    map.append({u"buildNumber"_s, package.buildNumber});
    map.append({u"isPhysicalDevice"_s, device.isPhysicalDevice ? u"true"_s : u"false"_s});
    map.append({u"packageName"_s, package.packageName});
    map.append({u"os"_s, device.os});
    // An absent id drops its pair entirely, giving ten pairs instead of eleven, so callers should
    // look pairs up by key rather than by index.
    if (device.deviceId)
        map.append({u"deviceId"_s, *device.deviceId});
    map.append({u"brand"_s, device.brand});
    map.append({u"model"_s, device.model});
    map.append({u"deviceVersion"_s, device.deviceVersion});
    map.append({u"sdk"_s, device.sdk});
    return map;
}

} // namespace osvara::core
