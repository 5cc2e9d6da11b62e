#pragma once
// The device and package facts collected once at start and sent in device headers and error reports.
#include "core/async/expected.h"
#include "core/exception/qent_app_exception.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace osvara::core {

struct PackageInformation {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    bool operator==(const PackageInformation &) const = default;
};

struct DeviceFacts {
    std::optional<QString> deviceId;
    bool isPhysicalDevice = true;
    QString os;
    QString brand;
    QString model;
    QString deviceVersion;
    QString sdk;
    bool operator==(const DeviceFacts &) const = default;
};

struct AppDeviceInformation {
    PackageInformation package;
    DeviceFacts device;

    // Collects the facts through PlatformInformation; fails with
    // "Unable to fetch device and package information".
    static Expected<AppDeviceInformation, QentAppException> initialize();

    // The facts as ordered text pairs; "deviceId" only when the id is present.
    QList<QPair<QString, QString>> toMap() const;

    bool operator==(const AppDeviceInformation &) const = default;
};

} // namespace osvara::core
