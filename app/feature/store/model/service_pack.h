#pragma once
// ServicePack: an agent of the store, as one catalog entry describes it: the manifest the store
// publishes and the signed-in user's state for it. Built only by fromCatalogJson; there is no
// writer, because the catalog cache keeps the server's own JSON.
#include "feature/store/model/agent_store_metrics.h"
#include "feature/store/model/service_pack_auth_config.h"
#include "feature/store/model/service_pack_discovery.h"
#include "feature/store/model/service_pack_presentation.h"
#include "feature/store/model/service_pack_provider.h"
#include "feature/store/model/service_provider_connection.h"

#include <QList>

namespace osvara::store {

class ServicePack {
public:
    // Lenient but for three values: "acquisitionPriceCents" and "acquisitionPriceCredits" must be
    // numbers and the manifest's "billing" an object when present; any other kind fails the entry.
    static ParseResult<ServicePack> fromCatalogJson(const JsonObject &entry);

    // A copy that shows other store metrics (the catalog keeps the list's metrics over a reload
    // whose reply carries none).
    ServicePack withStoreMetrics(AgentStoreMetrics metrics) const;

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    const QString &description() const { return _description; }
    const QString &category() const { return _category; }
    const QString &logoUrl() const { return _logoUrl; }
    const QString &creatorName() const { return _creatorName; }
    qint64 acquisitionPriceCents() const { return _acquisitionPriceCents; }
    qint64 acquisitionPriceCredits() const { return _acquisitionPriceCredits; }
    bool acquired() const { return _acquired; }
    const QString &version() const { return _version; }
    bool installed() const { return _installed; }
    bool enabled() const { return _enabled; }
    bool hasUpdate() const { return _hasUpdate; }
    const std::optional<QString> &installedVersion() const { return _installedVersion; }
    const QStringList &providerNames() const { return _providerNames; }
    const QList<ServicePackProvider> &providers() const { return _providers; }
    const QList<ServiceProviderConnection> &connectionStatus() const { return _connectionStatus; }
    bool runtimeReady() const { return _runtimeReady; }
    const std::optional<QString> &activeRuntimeVersion() const { return _activeRuntimeVersion; }
    const QString &runtimeHealth() const { return _runtimeHealth; }
    const QString &runtimeStatus() const { return _runtimeStatus; }
    const QString &runtimeLifecycle() const { return _runtimeLifecycle; }
    const QString &billingTier() const { return _billingTier; }
    const ServicePackDiscovery &discovery() const { return _discovery; }
    const ServicePackPresentation &presentation() const { return _presentation; }
    const AgentStoreMetrics &storeMetrics() const { return _storeMetrics; }
    const std::optional<ServicePackAuthConfig> &auth() const { return _auth; }
    const std::optional<QString> &runtimeError() const { return _runtimeError; }
    const std::optional<QDateTime> &lastSyncAt() const { return _lastSyncAt; }

    // Derived on every call.
    bool hasActiveRuntime() const;
    QStringList capabilities() const;
    QString displayCapabilitiesSummary() const;
    QString categoryKey() const;
    QString displayCategory() const;
    QStringList examplePrompts() const;
    QString storefrontTagline() const;
    QString listSubtitle() const;
    // The runtime status trimmed and lower-cased is "failed" or the health "unhealthy".
    bool hasFailedRuntime() const;
    // hasFailedRuntime, for an installed and enabled pack only.
    bool hasRuntimeFailure() const;
    // The runtime status is "pending" or "reconciling".
    bool runtimeSetupPending() const;
    // The lifecycle is "offline" or "error", or the runtime status "unavailable" or "incompatible".
    bool runtimeTemporarilyUnavailable() const;
    // The runtime's error text; else a generic text when hasRuntimeFailure; else none.
    std::optional<QString> runtimeFailureMessage() const;
    // The pack signs in through a Google Workspace configuration.
    bool supportsProviderAuth() const;
    // The providers the sign-in configuration names, in the order of providers().
    QList<ServicePackProvider> userFacingProviders() const;
    bool hasUserFacingConnections() const { return !userFacingProviders().isEmpty(); }
    // Installed, enabled, entitled, runtime-ready and hasActiveRuntime: the agent can be used now.
    bool isReadyForUse() const;
    // Entitled and not both installed and enabled: enabling it is what the user can do.
    bool canBeEnabled() const;
    // Some provider connection's status is "connected".
    bool isConnected() const;
    // The presentation's details, else detailDescription().
    QString presentationDetails() const;
    // The description, else a sentence over the first three capabilities, capped at 168 characters.
    QString detailDescription() const;
    // The lower-cased texts a catalog search looks in, in order: name, creator, description,
    // storefront tagline, display category, then provider names, capabilities, the four discovery
    // lists and the example prompts, each list joined by single spaces. Read once with the pack.
    const QStringList &searchTexts() const { return _searchTexts; }
    // Whether one of the search texts holds that lower-cased text.
    bool searchTextsContain(const QString &needle) const;

private:
    ServicePack() = default;

    QString _id;
    QString _name;
    QString _description;
    QString _category;
    QString _logoUrl;
    QString _creatorName;
    qint64 _acquisitionPriceCents = 0;
    qint64 _acquisitionPriceCredits = 0;
    bool _acquired = true;
    QString _version;
    bool _installed = false;
    bool _enabled = false;
    bool _hasUpdate = false;
    std::optional<QString> _installedVersion;
    QStringList _providerNames;
    QList<ServicePackProvider> _providers;
    QList<ServiceProviderConnection> _connectionStatus;
    bool _runtimeReady = false;
    std::optional<QString> _activeRuntimeVersion;
    QString _runtimeHealth;
    QString _runtimeStatus;
    QString _runtimeLifecycle;
    QString _billingTier;
    ServicePackDiscovery _discovery;
    ServicePackPresentation _presentation;
    AgentStoreMetrics _storeMetrics;
    std::optional<ServicePackAuthConfig> _auth;
    std::optional<QString> _runtimeError;
    std::optional<QDateTime> _lastSyncAt;
    QStringList _searchTexts;
    // The search texts joined by line breaks, so that a search reads one text per pack.
    QString _joinedSearchTexts;
};

} // namespace osvara::store
