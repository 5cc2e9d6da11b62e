/*
 * Builds a pack from one catalog entry and answers questions about it. fromCatalogJson checks the
 * values that can fail the entry, then fills the fields, and last derives the search texts through
 * the same methods callers use. After that a pack does not change; withStoreMetrics returns a
 * copy. The runtime questions build on each other, from raw status and health up to isReadyForUse,
 * and compare trimmed, lower-cased text because the fields keep the server's spelling.
 */
#include "feature/store/model/service_pack.h"

#include "core/json/json_read.h"
#include "feature/store/model/service_pack_text.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

bool isTrue(const JsonValue &value)
{
    return value.isTrue();
}

// A price: absent or null reads 0; a number is truncated; any other kind fails the entry.
ParseResult<qint64> price(const JsonObject &entry, const QString &key)
{
    const JsonValue value = entry.value(key);
    // An entry without a price therefore counts as free and does not fail.
    if (core::json::isAbsent(value))
        return qint64(0);
    const auto number = json::truncatedNumber(value);
    if (!number)
        return core::formatError(u"\""_s + key + u"\" is not a number"_s);
    return *number;
}

QString normalized(const QString &text)
{
    return text.trimmed().toLower();
}

} // namespace

ParseResult<ServicePack> ServicePack::fromCatalogJson(const JsonObject &entry)
{
    const JsonValue manifestValue = entry.value(u"manifest"_s);
    const JsonObject manifest = json::object(manifestValue);

    // The checks that can fail come before the pack is built, so no half-filled pack is ever
    // returned.
    auto cents = price(entry, u"acquisitionPriceCents"_s);
    if (!cents)
        return core::formatError(cents.error().message);
    auto credits = price(entry, u"acquisitionPriceCredits"_s);
    if (!credits)
        return core::formatError(credits.error().message);
    const JsonValue billing = manifest.value(u"billing"_s);
    if (!core::json::isAbsent(billing) && !billing.isMap())
        return core::formatError(u"\"billing\" is not an object"_s);

    ServicePack p;
    p._id = json::text(manifest.value(u"id"_s));
    p._name = json::text(manifest.value(u"name"_s));
    p._description = json::text(manifest.value(u"description"_s));
    p._category = json::trimmed(manifest.value(u"category"_s));
    p._logoUrl = json::trimmed(manifest.value(u"logoUrl"_s));
    p._creatorName = json::text(entry.value(u"creatorName"_s));
    p._acquisitionPriceCents = cents.value();
    p._acquisitionPriceCredits = credits.value();
    // The default is the opposite of the flags below: anything but an explicit false counts as
    // acquired, while installed, enabled and hasUpdate need an explicit true.
    p._acquired = !entry.value(u"acquired"_s).isFalse();
    // The entry's own latestVersion wins over the version written in the manifest.
    const auto latest = json::asText(entry.value(u"latestVersion"_s));
    p._version = latest ? *latest : json::text(manifest.value(u"version"_s));
    p._installed = isTrue(entry.value(u"installed"_s));
    p._enabled = isTrue(entry.value(u"enabled"_s));
    p._hasUpdate = isTrue(entry.value(u"hasUpdate"_s));
    // An empty text is kept as no version, so that testing the optional is enough to know whether
    // one was given.
    if (const auto installed = json::asText(entry.value(u"installedVersion"_s));
        installed && !installed->isEmpty())
        p._installedVersion = installed;

    const JsonValue providers = manifest.value(u"providers"_s);
    for (const JsonObject &provider : json::objects(providers)) {
        const QString providerName = json::text(provider.value(u"name"_s));
        // Unnamed providers are left out of the names but stay in the provider list, so the two
        // lists can differ in length and must not be matched by index.
        if (!providerName.isEmpty())
            p._providerNames.append(providerName);
        p._providers.append(ServicePackProvider::fromJson(provider));
    }
    for (const JsonObject &connection : json::objects(entry.value(u"connectionStatus"_s)))
        p._connectionStatus.append(ServiceProviderConnection::fromJson(connection));

    p._runtimeReady = isTrue(entry.value(u"runtimeReady"_s));
    p._activeRuntimeVersion = json::optionalTrimmed(entry.value(u"activeRuntimeVersion"_s));
    p._runtimeHealth = json::text(entry.value(u"runtimeHealth"_s), u"unknown"_s);
    p._runtimeStatus = json::text(entry.value(u"runtimeStatus"_s), u"skipped"_s);
    // Without a lifecycle the status stands in for it: "unavailable" gives "offline", and anything
    // else, a missing status included, gives "active".
    if (const auto lifecycle = json::asText(entry.value(u"runtimeLifecycle"_s)))
        p._runtimeLifecycle = *lifecycle;
    else
        p._runtimeLifecycle =
            json::asText(entry.value(u"runtimeStatus"_s)) == u"unavailable"_s ? u"offline"_s : u"active"_s;
    p._billingTier = json::text(json::object(billing).value(u"tier"_s), u"free"_s);

    // Each of these four sections is read only when it is an object. Otherwise the first three
    // keep their default values and _auth stays unset, which the sign-in methods below read as no
    // sign-in configuration.
    if (const JsonValue discovery = manifest.value(u"discovery"_s); discovery.isMap())
        p._discovery = ServicePackDiscovery::fromJson(discovery.toMap());
    if (const JsonValue presentation = manifest.value(u"presentation"_s); presentation.isMap())
        p._presentation = ServicePackPresentation::fromJson(presentation.toMap());
    if (const JsonValue metrics = entry.value(u"storeMetrics"_s); metrics.isMap())
        p._storeMetrics = AgentStoreMetrics::fromJson(metrics.toMap());
    if (const JsonValue auth = manifest.value(u"auth"_s); auth.isMap())
        p._auth = ServicePackAuthConfig::fromJson(auth.toMap());
    p._runtimeError = json::optionalTrimmed(entry.value(u"runtimeError"_s));
    p._lastSyncAt = json::dateTime(entry.value(u"lastSyncAt"_s));
    const QString space(u' ');
    // Has to come after the fields above are filled: the tagline, category, capabilities and
    // prompts are computed from them here, and a field set later would be missing from searches.
    for (const QString &text :
         {p._name, p._creatorName, p._description, p.storefrontTagline(), p.displayCategory(),
          p._providerNames.join(space), p.capabilities().join(space), p._discovery.keywords().join(space),
          p._discovery.intents().join(space), p._discovery.synonyms().join(space),
          p._discovery.examples().join(space), p.examplePrompts().join(space)})
        p._searchTexts.append(text.toLower());
    p._joinedSearchTexts = p._searchTexts.join(u'\n');
    return p;
}

// The needle must already be in lower case, since the stored texts are and the comparison is
// exact. An empty needle matches every pack.
bool ServicePack::searchTextsContain(const QString &needle) const
{
    // A text without a line break can only be found within one of the joined texts.
    if (!needle.contains(u'\n'))
        return _joinedSearchTexts.contains(needle);
    // A needle with a line break could match across the seam between two joined texts, so each
    // text is searched on its own.
    return std::any_of(_searchTexts.cbegin(), _searchTexts.cend(),
                       [&needle](const QString &text) { return text.contains(needle); });
}

ServicePack ServicePack::withStoreMetrics(AgentStoreMetrics metrics) const
{
    // The copied search texts stay correct because the metrics are not part of them. A similar
    // method for a searched field would have to rebuild both forms.
    ServicePack copy = *this;
    copy._storeMetrics = std::move(metrics);
    return copy;
}

bool ServicePack::hasActiveRuntime() const
{
    if (!_enabled || !_runtimeReady)
        return false;
    // The installed version counts only when no active version is set; a blank result means that
    // nothing is active.
    const QString version =
        (_activeRuntimeVersion ? *_activeRuntimeVersion : _installedVersion.value_or(QString()));
    return !version.trimmed().isEmpty();
}

// Keeps the first occurrence of each capability in provider order; the set is there just for the
// lookup. The comparison is case-sensitive, so "mail" and "Mail" both stay. The order matters to
// listSubtitle and detailDescription, which show the first two and the first three.
QStringList ServicePack::capabilities() const
{
    QStringList out;
    QSet<QString> seen;
    for (const ServicePackProvider &provider : _providers) {
        for (const QString &capability : provider.capabilities()) {
            if (!seen.contains(capability)) {
                seen.insert(capability);
                out.append(capability);
            }
        }
    }
    return out;
}

QString ServicePack::displayCapabilitiesSummary() const
{
    QStringList shown;
    for (const QString &capability : capabilities()) {
        const QString pretty = prettyCapability(capability);
        // The test is on the readable form, so whatever reads as "auth" in any case is left out.
        // When nothing else remains, the generic text is shown.
        if (pretty.isEmpty() || pretty.compare(u"auth"_s, Qt::CaseInsensitive) == 0)
            continue;
        shown.append(pretty);
    }
    return shown.isEmpty() ? u"Assistant tasks"_s : shown.join(u", "_s);
}

QString ServicePack::categoryKey() const
{
    const QString key = normalized(_category);
    // The fallback also serves displayCategory, which therefore has a key to work on even for a
    // pack without a category.
    return key.isEmpty() ? u"general"_s : key;
}

QString ServicePack::displayCategory() const
{
    return prettifyCategory(categoryKey());
}

// Merges the listed prompts with the featured one, dropping repeats that differ only in case and
// keeping the first spelling: "Plan my day" followed by "plan my day" gives one prompt. The
// featured prompt goes last, so it is left out when the list already fills the limit.
QStringList ServicePack::examplePrompts() const
{
    QStringList candidates = _presentation.examplePrompts();
    if (!_presentation.featuredPrompt().isEmpty())
        candidates.append(_presentation.featuredPrompt());
    QStringList out;
    QSet<QString> seen;
    for (const QString &prompt : candidates) {
        const QString folded = prompt.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out.append(prompt);
        // Tested after the append, so the loop stops as soon as the limit is reached and
        // duplicates do not use up places.
        if (out.size() == ServicePackPresentation::maxExamplePrompts)
            break;
    }
    return out;
}

QString ServicePack::storefrontTagline() const
{
    const QString tagline = _presentation.storefront().tagline().trimmed();
    return tagline.isEmpty() ? listSubtitle() : tagline;
}

// Falls from the description to the first two capabilities and then to a fixed sentence, so there
// is always something to show. With the capabilities "mail", "calendar" and "files" and no
// description it gives "mail, calendar", before the cap.
QString ServicePack::listSubtitle() const
{
    constexpr int limit = 64;
    const QString description = _description.trimmed();
    if (!description.isEmpty())
        return capSentence(description, limit);
    const QStringList caps = capabilities();
    if (!caps.isEmpty())
        return capSentence(caps.mid(0, 2).join(u", "_s), limit);
    return u"Use this service in Osvara."_s;
}

bool ServicePack::hasFailedRuntime() const
{
    return normalized(_runtimeStatus) == u"failed"_s || normalized(_runtimeHealth) == u"unhealthy"_s;
}

bool ServicePack::hasRuntimeFailure() const
{
    return _installed && _enabled && hasFailedRuntime();
}

bool ServicePack::runtimeSetupPending() const
{
    const QString status = normalized(_runtimeStatus);
    return status == u"pending"_s || status == u"reconciling"_s;
}

bool ServicePack::runtimeTemporarilyUnavailable() const
{
    const QString lifecycle = normalized(_runtimeLifecycle);
    const QString status = normalized(_runtimeStatus);
    return lifecycle == u"offline"_s || lifecycle == u"error"_s || status == u"unavailable"_s ||
           status == u"incompatible"_s;
}

// An error text from the runtime is returned whatever the pack's state, even when it is not
// installed. The generic text needs an installed and enabled pack, so an incompatible one that is
// not installed may have no message.
std::optional<QString> ServicePack::runtimeFailureMessage() const
{
    if (_runtimeError && !_runtimeError->trimmed().isEmpty())
        return _runtimeError->trimmed();
    if (hasRuntimeFailure())
        return u"This service is enabled in Osvara but not ready in the runtime yet."_s;
    return std::nullopt;
}

bool ServicePack::supportsProviderAuth() const
{
    return _auth && _auth->isGoogleWorkspace();
}

QList<ServicePackProvider> ServicePack::userFacingProviders() const
{
    if (!_auth)
        return {};
    const QStringList &ids = _auth->providerIds();
    if (ids.isEmpty())
        return {};
    // Looping over the providers and not over the ids keeps the pack's order, lists a provider
    // once even if its id is repeated, and skips ids that match no provider.
    const QSet<QString> wanted(ids.begin(), ids.end());
    QList<ServicePackProvider> out;
    for (const ServicePackProvider &provider : _providers)
        if (wanted.contains(provider.id()))
            out.append(provider);
    return out;
}

bool ServicePack::isReadyForUse() const
{
    // hasActiveRuntime tests enabled and ready again; what it adds here is that a version is
    // known.
    return _installed && _enabled && _acquired && _runtimeReady && hasActiveRuntime();
}

bool ServicePack::canBeEnabled() const
{
    // An installed pack that is turned off qualifies too, as does one that was never installed.
    return _acquired && !(_installed && _enabled);
}

bool ServicePack::isConnected() const
{
    // One connected provider is enough, even if others are not. Case is ignored here, but the
    // status is not trimmed.
    for (const ServiceProviderConnection &connection : _connectionStatus)
        if (connection.status().toLower() == u"connected"_s)
            return true;
    return false;
}

QString ServicePack::presentationDetails() const
{
    return _presentation.details().isEmpty() ? detailDescription() : _presentation.details();
}

QString ServicePack::detailDescription() const
{
    constexpr int limit = 168;
    // Only the test is trimmed; the description itself is passed on as it was read.
    if (!_description.trimmed().isEmpty())
        return capSentence(_description, limit);
    // Capabilities "mail" and "files" give "Use this service for mail, files inside Osvara."; the
    // cap applies to the whole sentence, not to the list alone.
    const QString listed = capabilities().mid(0, 3).join(u", "_s);
    if (!listed.trimmed().isEmpty())
        return capSentence(u"Use this service for "_s + listed + u" inside Osvara."_s, limit);
    return u"Use this service inside Osvara."_s;
}

} // namespace osvara::store
