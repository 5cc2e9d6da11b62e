#pragma once
// ServiceAboutInformation: the rows of an item's information table: category, version, the
// available update (empty without one) and the creator.
#include "feature/store/model/service_pack.h"

namespace osvara::store {

struct ServiceAboutInformation {
    QString category;
    QString version;
    QString availableUpdate;
    QString creator;

    static ServiceAboutInformation of(const ServicePack &pack);
    // The running version, else the installed one, else the latest.
    static QString displayVersion(const ServicePack &pack);
    bool operator==(const ServiceAboutInformation &) const = default;
};

// The busy key of an agent's detail names an authorisation ("auth:...") or a provider
// ("provider:<id>"), both read trimmed.
bool isAuthBusyKey(const std::optional<QString> &busyKey);
// The provider id of a "provider:" key, trimmed; none for any other key.
std::optional<QString> providerBusyId(const std::optional<QString> &busyKey);

} // namespace osvara::store
