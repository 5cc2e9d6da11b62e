/*
 * Checks how platform facts become the ordered key and value pairs of AppDeviceInformation. Tests
 * swap the facts through a process-wide override that the fixture clears afterwards; one test
 * reads the real host first and therefore needs Linux.
 */
#include "core/device/app_device_information.h"
#include "core/device/platform_information.h"
#include "core/device/qent_device_info.h"

#include <gtest/gtest.h>

using namespace osvara::core;

class DeviceInformation : public ::testing::Test {
protected:
    void TearDown() override { PlatformInformation::clearOverride(); }
};

TEST_F(DeviceInformation, MacOSFactsMapInOrder)
{
    PlatformInformation::setOverride([] { return PlatformInformation::macOSExample(); });
    const auto info = AppDeviceInformation::initialize();
    ASSERT_TRUE(info.hasValue());
    QStringList keys;
    // toMap() yields a sequence of pairs, so order is part of the result; the indexes below depend
    // on it, such as 9 for deviceVersion.
    for (const auto &pair : info.value().toMap())
        keys << pair.first;
    EXPECT_EQ(keys.join(u','),
              QStringLiteral("appName,appVersion,buildNumber,isPhysicalDevice,packageName,os,"
                             "deviceId,brand,model,deviceVersion,sdk"));
    const auto map = info.value().toMap();
    EXPECT_EQ(map.at(3).second, QStringLiteral("true"));
    EXPECT_EQ(map.at(5).second, QStringLiteral("macOS"));
    EXPECT_EQ(map.at(7).second, QStringLiteral("Apple"));
    EXPECT_EQ(map.at(9).second, QStringLiteral("14.5.0"));
}

TEST_F(DeviceInformation, AbsentIdGivesTenEntriesEmptyIdIsKept)
{
    PlatformInformation::setOverride([] {
        auto facts = PlatformInformation::macOSExample();
        facts.deviceId.reset();
        return std::optional<PlatformFacts>(facts);
    });
    // An unset id removes its pair, 11 - 1 = 10; the set but empty id below keeps all 11.
    EXPECT_EQ(AppDeviceInformation::initialize().value().toMap().size(), 10);
    PlatformInformation::setOverride([] {
        auto facts = PlatformInformation::macOSExample();
        facts.deviceId = QString();
        return std::optional<PlatformFacts>(facts);
    });
    EXPECT_EQ(AppDeviceInformation::initialize().value().toMap().size(), 11);
}

TEST_F(DeviceInformation, LinuxFactsAreRealAndFailureHasItsText)
{
    const auto linux = PlatformInformation::readLinux();
    ASSERT_TRUE(linux.has_value());
    EXPECT_EQ(linux->os, QStringLiteral("Linux"));
    // Host values vary, so only the shape is checked: two dots mean three parts, as in 14.5.0.
    EXPECT_TRUE(linux->deviceVersion.count(u'.') == 2);
    EXPECT_FALSE(linux->sdk.isEmpty());
    EXPECT_FALSE(PlatformInfo::isMobile());

    // An empty optional stands for facts that could not be read and turns into an error with a
    // fixed text.
    PlatformInformation::setOverride([] { return std::optional<PlatformFacts>(); });
    const auto failed = AppDeviceInformation::initialize();
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error().message, QStringLiteral("Unable to fetch device and package information"));

    QentDeviceInfo holder;
    EXPECT_FALSE(holder.appVersion().has_value());
}
