#include "core/config/env.h"

#include "core/config/build_settings.h"

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

QString setting(const char *value)
{
    return QString::fromUtf8(value);
}

// The development run points the app at its own stand-in backend.
QString devOverride(const char *value)
{
    const QString fromEnv = qEnvironmentVariable("OSVARA_HOST").trimmed();
    return fromEnv.isEmpty() ? setting(value) : fromEnv;
}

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
    const QString fromEnv = qEnvironmentVariable("OSVARA_ENV_MODE").trimmed();
    return fromEnv.isEmpty() ? setting(OSVARA_BUILD_ENV_MODE) : fromEnv;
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
