#pragma once
// Build settings, read once. Values come from the build (cmake/OsvaraBuildSettings.cmake); the
// development run may override the backend address with OSVARA_HOST.
#include <QString>
#include <QStringList>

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
    static bool appleSignInEnabled();
    static QString appleServiceId();
    static QString envMode(); // name of the environment chosen at build time

    // Names of the build settings that the running system needs and that are empty.
    static QStringList missingRequired(bool needsDevHost);
};

// The base address of the REST API and the realtime gateway. Starts as the production address;
// start-up sets it once by environment.
struct Constant {
    static QString host();
    static void setHost(const QString &host);
};

} // namespace osvara::core
