#pragma once
// Records the events it is given; answers at once, or keeps them pending until told.
#include "core/device/app_device_information.h"
#include "core/device/platform_information.h"
#include "core/error/error_report_client.h"

#include <QList>

namespace osvara::test {

class FakeErrorReportClient : public core::ErrorReportClient {
public:
    core::Future<core::Expected<core::Done, QString>> captureEvent(const QJsonObject &event) override
    {
        events << event;
        if (failWith.isEmpty())
            return core::Future<core::Expected<core::Done, QString>>::ready(core::Done{});
        return core::Future<core::Expected<core::Done, QString>>::ready(core::unexpected(failWith));
    }

    QList<QJsonObject> events;
    QString failWith;
};

inline core::AppDeviceInformation macInformation()
{
    const core::PlatformFacts f = core::PlatformInformation::macOSExample();
    core::AppDeviceInformation info;
    info.package = {f.appName, f.packageName, f.version, f.buildNumber};
    info.device = {f.deviceId, f.isPhysicalDevice, f.os, f.brand, f.model, f.deviceVersion, f.sdk};
    return info;
}

} // namespace osvara::test
