/*
 * Keeps an ordered list of service keys, each accepted once, and runs a service's optional install
 * step against the shared channels. Registering the host's services walks a fixed list and passes
 * no install step, so it only records their keys.
 */
#include "host/host_plugins.h"

using namespace Qt::StringLiterals;

namespace osvara::host {

bool HostPluginRegistry::registerService(const QString &key,
                                         const std::function<void(core::PlatformChannels &)> &install)
{
    if (_registered.contains(key))
        return false;
    // Recorded before the install step runs, so a nested registration of the same key answers
    // false instead of installing twice.
    _registered << key;
    if (install)
        install(_channels);
    return true;
}

const QStringList &hostPluginKeys()
{
    // Built on the first call and shared afterwards; its order is the order of registration.
    static const QStringList keys = {
        u"DeepLinkPlugin"_s,     u"AudioSessionPlugin"_s, u"DropTargetPlugin"_s,    u"DeviceInfoPlugin"_s,
        u"FilePickerPlugin"_s,   u"FileSelectorPlugin"_s, u"AnalyticsPlugin"_s,     u"InstallationsPlugin"_s,
        u"PlatformCorePlugin"_s, u"MessagingPlugin"_s,    u"SecureStoragePlugin"_s, u"TimezonePlugin"_s,
        u"GoogleSignInPlugin"_s, u"AudioPlayerPlugin"_s,  u"LocalAuthPlugin"_s,     u"PackageInfoPlugin"_s,
        u"PasteboardPlugin"_s,   u"PathProviderPlugin"_s, u"AudioRecorderPlugin"_s, u"SharePlugin"_s,
        u"PreferencesPlugin"_s,  u"AppleSignInPlugin"_s,  u"UrlLauncherPlugin"_s,   u"VideoPlayerPlugin"_s,
    };
    return keys;
}

void registerHostPlugins(HostPluginRegistry &registry)
{
    // Every service here is served in-process by App's own layers; the registry keeps their order.
    for (const QString &key : hostPluginKeys())
        registry.registerService(key);
}

} // namespace osvara::host
