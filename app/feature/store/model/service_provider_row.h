#pragma once
// ServiceProviderRow: one row of an agent's connections, decided from the provider, its connection
// and what the page can do now; rowsOf gives the rows of a pack in order.
#include "feature/store/model/service_pack.h"

#include <QList>

namespace osvara::store {

struct ServiceProviderRow {
    enum class Action { soon, padlock, none, manage, connect };

    QString providerId;
    QString name;
    QString initial; // the name's first character in upper case, "P" without a name
    QString logoUrl;
    bool vectorLogo = false; // the whole lower-cased address ends in ".svg"
    QString subtitle;
    bool needsAttention = false;
    bool connected = false;
    Action action = Action::none;
    QString actionLabel; // "Enabled", "Fix access" or "Enable"
    QString actionAccessibleName;
    bool actionEnabled = false;
    bool actionBusy = false; // this provider's action runs

    struct Context {
        bool agentActive = false;
        bool supportsProviderAuth = false;
        QString busyProviderId;
        bool authorizationBusy = false;
        bool hasConnectHandler = false;
        bool hasDisconnectHandler = false;
    };

    static ServiceProviderRow resolve(const ServicePackProvider &provider,
                                      const std::optional<ServiceProviderConnection> &connection,
                                      const Context &context);
    // The pack's user-facing providers, each with its first connection.
    static QList<ServiceProviderRow> rowsOf(const ServicePack &pack, const Context &context);
    // "Choose which apps Osvara can use for you." or "Enable this Agent before connecting your apps.".
    static QString sectionSubtitle(bool agentActive);
};

} // namespace osvara::store
