#pragma once
// SelectedMiniApp: an agent chosen for a message or task, sent in message metadata under
// "selectedMiniapps".
#include "core/json/json_value.h"

#include <QString>
#include <QStringList>

namespace osvara::chat {

struct SelectedMiniApp {
    QString packId{};  // may be empty
    QString name{};    // may be empty
    QString logoUrl{}; // empty when there is none

    // From a store pack's id, name, own logo and its providers' logos, in the pack's order.
    static SelectedMiniApp fromServicePack(const QString &id, const QString &name, const QString &logoUrl,
                                           const QStringList &providerLogoUrls);
    // Any pack record with public id, name, logoUrl and providers[].logoUrl.
    template <typename Pack> static SelectedMiniApp fromServicePack(const Pack &pack)
    {
        QStringList providerLogos;
        for (const auto &provider : pack.providers)
            providerLogos.append(provider.logoUrl);
        return fromServicePack(pack.id, pack.name, pack.logoUrl, providerLogos);
    }

    // Never fails: "packId" (else "miniappId"), "name" (else the pack id), "logoUrl", trimmed.
    static SelectedMiniApp fromJson(const core::JsonObject &json);
    // "packId", "name", and "logoUrl" only when not blank.
    core::JsonObject toJson() const;

    bool operator==(const SelectedMiniApp &) const = default;
};

} // namespace osvara::chat
