/*
 * Gathers machine and package facts from Linux system files, with Qt's own system information as
 * the fallback. A replaceable reader, shared by the whole process, takes precedence over the real
 * one on every read. Nothing is cached here, so installing or clearing the reader affects the next
 * call.
 */
#include "core/device/platform_information.h"

#include "core/config/build_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

PlatformInformation::Reader &overrideReader()
{
    static PlatformInformation::Reader reader;
    return reader;
}

// An unreadable file and a blank first line both give an empty string, which lets callers use one
// emptiness test to choose their fallback.
QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

// "6.1.0-18-amd64" -> "6.1.0"
QString threePartVersion(const QString &raw)
{
    // Only the leading number is required. "6.8-generic" gives "6.8.0" because missing parts
    // become 0, while text that does not start with a digit gives "0.0.0".
    static const QRegularExpression numbers(u"^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s);
    const auto m = numbers.match(raw);
    if (!m.hasMatch())
        return u"0.0.0"_s;
    auto part = [&](int i) { return m.captured(i).isEmpty() ? u"0"_s : m.captured(i); };
    return part(1) + u'.' + part(2) + u'.' + part(3);
}

} // namespace

std::optional<PlatformFacts> PlatformInformation::read()
{
    // The override's answer is returned as it is, so an empty optional from it reaches the caller
    // as a failed read and does not fall back to Linux.
    if (overrideReader())
        return overrideReader()();
    return readLinux();
}

std::optional<PlatformFacts> PlatformInformation::readLinux()
{
    PlatformFacts facts;
    facts.appName = u"Osvara"_s;
    facts.packageName = u"app.osvara.desktop"_s;
    facts.version = QString::fromUtf8(OSVARA_BUILD_APP_VERSION);
    facts.buildNumber = u"1"_s;
    const QString machineId = readFirstLine(u"/etc/machine-id"_s);
    // The machine-id file is preferred and Qt's identifier is tried next. If both are empty,
    // deviceId stays unset rather than holding an empty string.
    if (!machineId.isEmpty())
        facts.deviceId = machineId;
    else if (const QByteArray id = QSysInfo::machineUniqueId(); !id.isEmpty())
        facts.deviceId = QString::fromLatin1(id);
    facts.isPhysicalDevice = true;
    facts.os = u"Linux"_s;
    QString vendor = readFirstLine(u"/sys/class/dmi/id/sys_vendor"_s);
    facts.brand = vendor.isEmpty() ? QSysInfo::productType() : vendor;
    QString model = readFirstLine(u"/sys/class/dmi/id/product_name"_s);
    facts.model = model.isEmpty() ? QSysInfo::prettyProductName() : model;
    facts.deviceVersion = threePartVersion(QSysInfo::kernelVersion());
    facts.sdk = QSysInfo::currentCpuArchitecture();
    return facts;
}

PlatformFacts PlatformInformation::macOSExample()
{
    PlatformFacts facts;
    facts.appName = u"Osvara"_s;
    facts.packageName = u"app.osvara.desktop"_s;
    facts.version = u"1.4.2"_s;
    facts.buildNumber = u"42"_s;
    facts.deviceId = u"5A1C2B3D-0000-4000-8000-00000000CAFE"_s;
    facts.isPhysicalDevice = true;
    facts.os = u"macOS"_s;
    facts.brand = u"Apple"_s;
    facts.model = u"Mac14,2"_s;
    facts.deviceVersion = u"14.5.0"_s;
    facts.sdk = u"arm64"_s;
    return facts;
}

// The reader stays in force until it is replaced or cleared, so a test that sets it must clear it
// to keep later reads unaffected.
void PlatformInformation::setOverride(Reader reader)
{
    overrideReader() = std::move(reader);
}

void PlatformInformation::clearOverride()
{
    overrideReader() = {};
}

} // namespace osvara::core
