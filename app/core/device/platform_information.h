#pragma once
// The one place that reads facts about the machine and the package. Tests replace the reader
// (for example with the macOS values) through setOverride.
#include <QString>
#include <functional>
#include <optional>

namespace osvara::core {

struct PlatformFacts {
    // Package information.
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    // Machine information.
    std::optional<QString> deviceId;
    bool isPhysicalDevice = true;
    QString os;
    QString brand;
    QString model;
    QString deviceVersion; // major.minor.patch
    QString sdk;           // processor architecture
};

class PlatformInformation {
public:
    // The facts of this machine (or of the override); empty optional when they cannot be read.
    static std::optional<PlatformFacts> read();
    // The facts read from the running Linux system.
    static std::optional<PlatformFacts> readLinux();
    // The facts a macOS machine would report, for tests that pin both forms.
    static PlatformFacts macOSExample();

    using Reader = std::function<std::optional<PlatformFacts>()>;
    static void setOverride(Reader reader);
    static void clearOverride();
};

} // namespace osvara::core
