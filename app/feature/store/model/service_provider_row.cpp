/*
 * Decides what a connection row shows and which action it offers. rowsOf pairs each user-facing
 * provider with a connection and hands both to resolve, which settles the status flags first, then
 * the subtitle, then the action. The later steps read those flags, so this order matters. Subtitle
 * and action are chosen by separate chains, where the first case that fits wins.
 */
#include "feature/store/model/service_provider_row.h"

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

QString providerNormalized(const QString &text)
{
    return text.trimmed().toLower();
}

QString friendlyDescription(const QString &id)
{
    const QString key = providerNormalized(id);
    if (key == u"calendar"_s)
        return u"View and manage your schedule"_s;
    if (key == u"sheets"_s)
        return u"Read and update spreadsheets"_s;
    if (key == u"docs"_s)
        return u"Create and edit documents"_s;
    if (key == u"slides"_s)
        return u"Create and update presentations"_s;
    if (key == u"forms"_s)
        return u"Create and manage forms"_s;
    if (key == u"meet"_s)
        return u"Work with meeting details"_s;
    return {};
}

} // namespace

ServiceProviderRow ServiceProviderRow::resolve(const ServicePackProvider &provider,
                                               const std::optional<ServiceProviderConnection> &connection,
                                               const Context &context)
{
    ServiceProviderRow r;
    r.providerId = provider.id();
    r.name = provider.name();
    const QString trimmedName = provider.name().trimmed();
    r.initial = trimmedName.isEmpty() ? u"P"_s : trimmedName.left(1).toUpper();
    r.logoUrl = provider.logoUrl().trimmed();
    r.vectorLogo = r.logoUrl.toLower().endsWith(u".svg"_s);
    // Without a connection the status is "disconnected", which sets neither flag below.
    const QString status = providerNormalized(connection ? connection->status() : u"disconnected"_s);
    r.connected = status == u"connected"_s;
    r.needsAttention = status == u"expired"_s || status == u"error"_s;

    const QString lastError =
        connection && connection->lastError() ? connection->lastError()->trimmed() : QString();
    // The stored error shows only while the status is "expired" or "error", so an old one left on
    // a working connection stays hidden.
    if (r.needsAttention && !lastError.isEmpty()) {
        r.subtitle = lastError;
    } else if (provider.isComingSoon()) {
        r.subtitle = u"Coming soon"_s;
    } else if (const QString friendly = friendlyDescription(provider.id()); !friendly.isEmpty()) {
        r.subtitle = friendly;
    } else {
        // A provider "Drive" whose one capability is "drive" would repeat its name here, so it
        // reads "Available connection".
        const QString summary = provider.displayCapabilitiesSummary();
        // This must stay equal to the text displayCapabilitiesSummary returns when nothing is left
        // to list, or the row would show that text instead.
        if (summary == u"No capabilities listed"_s)
            r.subtitle = u"Optional connection"_s;
        else if (providerNormalized(summary) == providerNormalized(provider.name()))
            r.subtitle = u"Available connection"_s;
        else
            r.subtitle = summary;
    }

    // authorizationBusy disables connect and manage on every row, while actionBusy below marks
    // only the row the busy id names.
    const bool busy = context.busyProviderId.trimmed() == provider.id() || context.authorizationBusy;
    // Order matters: coming soon hides even a live connection, and an inactive agent shows the
    // padlock before sign-in support or connection state is asked.
    if (provider.isComingSoon()) {
        r.action = Action::soon;
        r.actionLabel = u"Soon"_s;
    } else if (!context.agentActive) {
        r.action = Action::padlock;
        r.actionAccessibleName = u"Enable the Agent before using this provider"_s;
    } else if (!context.supportsProviderAuth) {
        r.action = Action::none;
    } else if (r.connected) {
        r.action = Action::manage;
        r.actionLabel = u"Enabled"_s;
        r.actionAccessibleName = u"Manage "_s + provider.name() + u" connection"_s;
        r.actionEnabled = !busy && context.hasDisconnectHandler;
    } else {
        r.action = Action::connect;
        r.actionLabel = r.needsAttention ? u"Fix access"_s : u"Enable"_s;
        r.actionAccessibleName = r.actionLabel;
        r.actionEnabled = !busy && context.hasConnectHandler;
        r.actionBusy = context.busyProviderId.trimmed() == provider.id();
    }
    return r;
}

QList<ServiceProviderRow> ServiceProviderRow::rowsOf(const ServicePack &pack, const Context &context)
{
    QList<ServiceProviderRow> rows;
    for (const ServicePackProvider &provider : pack.userFacingProviders()) {
        std::optional<ServiceProviderConnection> connection;
        for (const ServiceProviderConnection &c : pack.connectionStatus()) {
            // The first match wins when a provider has several connections; without one, resolve
            // still runs with an empty optional, so each provider gets a row.
            if (c.providerId() == provider.id().trimmed()) {
                connection = c;
                break;
            }
        }
        rows.append(resolve(provider, connection, context));
    }
    return rows;
}

QString ServiceProviderRow::sectionSubtitle(bool agentActive)
{
    return agentActive ? u"Choose which apps Osvara can use for you."_s
                       : u"Enable this Agent before connecting your apps."_s;
}

} // namespace osvara::store
