/*
 * Turns compile-time settings into strings and decides which service address is used and whether
 * it is acceptable. The text settings are built on first use and then kept, so later changes to
 * the process environment do not reach the two base addresses. The mode is recomputed on each
 * call. The current address is one mutable value, seeded from the production address and
 * replaceable afterwards.
 */
#include "core/config/env.h"

#include "core/config/build_settings.h"
#include "core/http/url_policy.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

QString setting(const char *value)
{
    return QString::fromUtf8(value);
}

// A development run may point the app at its own stand-in backend.
QString devOverride(const char *value)
{
    // Both base addresses pass through here, so in a development build a non-blank OSVARA_HOST
    // replaces the production and the development address alike.
    return Env::overridden(setting(value), qEnvironmentVariable("OSVARA_HOST"), Env::isDevelopmentBuild());
}

// The function-local static is seeded on first access, whether that is a read or a write. A write
// that comes first therefore still evaluates the production address before replacing it.
QString &hostValue()
{
    static QString host = Env::hostprod();
    return host;
}

} // namespace

QString Env::token()
{
    static const QString v = setting(OSVARA_BUILD_TOKEN_KEY);
    return v;
}
QString Env::currentUser()
{
    static const QString v = setting(OSVARA_BUILD_CURRENT_USER_KEY);
    return v;
}
QString Env::hostprod()
{
    static const QString v = devOverride(OSVARA_BUILD_HOST_PROD);
    return v;
}
QString Env::hostDev()
{
    static const QString v = devOverride(OSVARA_BUILD_HOST_DEV);
    return v;
}
QString Env::googleServerClientId()
{
    static const QString v = setting(OSVARA_BUILD_GOOGLE_SERVER_CLIENT_ID);
    return v;
}
QString Env::googleOAuthClientId()
{
    static const QString v = setting(OSVARA_BUILD_GOOGLE_OAUTH_CLIENT_ID);
    return v;
}
QString Env::sentryDns()
{
    static const QString v = setting(OSVARA_BUILD_SENTRY_DSN);
    return v;
}
QString Env::webHost()
{
    static const QString v = setting(OSVARA_BUILD_WEB_HOST);
    return v;
}

QString Env::updateFeedUrl()
{
    static const QString v = setting(OSVARA_BUILD_UPDATE_FEED_URL);
    return v;
}
QString Env::updatePublicKey()
{
    static const QString v = setting(OSVARA_BUILD_UPDATE_PUBLIC_KEY);
    return v;
}
bool Env::appleSignInEnabled()
{
    return OSVARA_BUILD_APPLE_SIGN_IN_ENABLED != 0;
}
QString Env::appleServiceId()
{
    static const QString v = setting(OSVARA_BUILD_APPLE_SERVICE_ID);
    return v;
}

QString Env::envMode()
{
    return overridden(setting(OSVARA_BUILD_ENV_MODE), qEnvironmentVariable("OSVARA_ENV_MODE"),
                      isDevelopmentBuild());
}

bool Env::isDevelopmentBuild()
{
    return OSVARA_BUILD_DEVELOPMENT != 0;
}

QString Env::overridden(const QString &built, const QString &fromEnvironment, bool developmentBuild)
{
    // Trimming makes a variable holding only spaces count as unset, and a padded value is returned
    // without its padding. The built value is returned untrimmed.
    const QString fromEnv = fromEnvironment.trimmed();
    return developmentBuild && !fromEnv.isEmpty() ? fromEnv : built;
}

std::optional<QString> Env::hostRefusal(const QString &host, bool developmentBuild)
{
    // Strict parsing rejects malformed text rather than repairing it. Text without a scheme fails
    // too: "localhost:8080" parses with "localhost" as its scheme and no host, so the first check
    // refuses it.
    const QUrl url(host.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return u"This build of Osvara has a service address that is not a web address: "_s + host;
    if (!developmentBuild && scheme != u"https"_s)
        return u"This build of Osvara needs an https service address, not "_s + host;
    if (!isHttpsOrLoopback(url))
        return u"This build of Osvara refuses a plain http service address off this computer: "_s + host;
    return std::nullopt;
}

QStringList Env::missingRequired(bool needsDevHost)
{
    QStringList missing;
    if (token().trimmed().isEmpty())
        missing << u"OSVARA_TOKEN_KEY"_s;
    if (currentUser().trimmed().isEmpty())
        missing << u"OSVARA_CURRENT_USER_KEY"_s;
    if (hostprod().trimmed().isEmpty())
        missing << u"OSVARA_HOST_PROD"_s;
    // The development address counts only when the caller will use it. Values are tested after any
    // override, so a development build with OSVARA_HOST set reports neither address as missing.
    if (needsDevHost && hostDev().trimmed().isEmpty())
        missing << u"OSVARA_HOST_DEV"_s;
    return missing;
}

QString Constant::host()
{
    return hostValue();
}
void Constant::setHost(const QString &host)
{
    hostValue() = host;
}

} // namespace osvara::core
