/*
 * Picks the values of an item's information table from its pack, and separately reads what a busy
 * key refers to from its prefix.
 */
#include "feature/store/model/service_about_information.h"

#include "feature/store/model/service_pack_text.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

QString ServiceAboutInformation::displayVersion(const ServicePack &pack)
{
    // A blank version is passed over like a missing one; the version chosen is returned untrimmed.
    if (const auto &active = pack.activeRuntimeVersion(); active && !active->trimmed().isEmpty())
        return *active;
    if (const auto &installed = pack.installedVersion(); installed && !installed->trimmed().isEmpty())
        return *installed;
    return pack.version();
}

ServiceAboutInformation ServiceAboutInformation::of(const ServicePack &pack)
{
    ServiceAboutInformation info;
    info.category = prettifyCategory(pack.categoryKey());
    info.version = displayVersion(pack);
    // The pack's own version is the newest: running 1.2 with 1.3 on offer shows 1.2 as the version
    // and 1.3 as the update.
    if (pack.hasUpdate())
        info.availableUpdate = pack.version();
    info.creator = pack.creatorName().isEmpty() ? u"Osvara"_s : pack.creatorName();
    return info;
}

bool isAuthBusyKey(const std::optional<QString> &busyKey)
{
    return busyKey && busyKey->trimmed().startsWith(u"auth:"_s);
}

std::optional<QString> providerBusyId(const std::optional<QString> &busyKey)
{
    if (!busyKey)
        return std::nullopt;
    const QString key = busyKey->trimmed();
    if (!key.startsWith(u"provider:"_s))
        return std::nullopt;
    // 9 is the length of "provider:". A key with nothing after it gives an empty id, not none.
    return key.mid(9).trimmed();
}

} // namespace osvara::store
