#pragma once
// Build settings, read once. Values come from the build (cmake/OsvaraBuildSettings.cmake); a
// development build (any mode but prod) may override the backend address with OSVARA_HOST and the
// mode with OSVARA_ENV_MODE; a release build ignores both.
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::core {

struct Env {
    static QString token();       // keychain entry name of the access token
    static QString currentUser(); // storage key of the cached signed-in user
    static QString hostprod();    // production base address
    static QString hostDev();     // development base address
    static QString googleServerClientId();
    static QString googleOAuthClientId(); // OAuth client id of the desktop application
    static QString sentryDns();           // error-reporting DSN
    static QString updateFeedUrl();
    static QString updatePublicKey();
    static QString webHost(); // host name of the service's web site
    static bool appleSignInEnabled();
    static QString appleServiceId();
    static QString envMode(); // name of the environment chosen at build time
    // Whether the build's mode is other than prod.
    static bool isDevelopmentBuild();
    // The environment's text when the build is a development build and the text is not blank;
    // else the build's value.
    static QString overridden(const QString &built, const QString &fromEnvironment, bool developmentBuild);

    // Names of the build settings that the running system needs and that are empty.
    static QStringList missingRequired(bool needsDevHost);
    // Why the service address cannot be used, or none: a release build needs an https address;
    // any build refuses plain http off this computer, and anything that is not a web address.
    static std::optional<QString> hostRefusal(const QString &host, bool developmentBuild);
};

// The base address of the REST API and the realtime gateway. Starts as the production address;
// start-up sets it once by environment.
struct Constant {
    static QString host();
    static void setHost(const QString &host);
};

} // namespace osvara::core
