#pragma once
// QentAuth: the one place of the session (access token, refresh token, cached user). A static
// facade on the UI thread: synchronous reads from the memory mirror, asynchronous writes to the
// keychain and storage, and the single-flight renewal of the access token.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/model/current_user.h"
#include "core/secure/secure_storage.h"
#include "core/service/qentAuth/auth_refresh_failure_reason.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::session {

// What the session tells analytics about the signed-in user; set by the application.
struct SessionAnalyticsHooks {
    std::function<void(const QString &userId)> identify;
    std::function<void()> flush;
    std::function<void()> clearIdentity;
    // An event with its parameters; includeFlow adds the onboarding flow id.
    std::function<void(const QString &name, const QVariantMap &params, bool includeFlow)> track;
};

using HeaderList = QList<QPair<QString, QString>>;

class QentAuth {
public:
    QentAuth() = delete;

    // The keychain behind the tokens (the system keychain in the app, a memory one in tests).
    static void setSecureStorage(std::shared_ptr<core::SecureStorage> storage);
    static core::SecureStorage &secureStorage();
    static void setAnalyticsHooks(SessionAnalyticsHooks hooks);
    static const SessionAnalyticsHooks &analyticsHooks();

    // The access token from the memory mirror, trimmed; absent when none or blank.
    static std::optional<QString> token();
    // The cached user's map: the memory mirror first, else storage (then mirrored).
    static std::optional<QJsonObject> currentUserJson();
    // The cached user as the record every feature reads; a map that does not read as one is no user.
    // The name keeps the service's own spelling.
    static std::optional<core::CurrentUser> curentUser();
    // True exactly when curentUser yields a user; a token without a user is no session.
    static bool isLoggeIn();

    // Stores the user, then the access token (as given), then the refresh token (trimmed, when
    // not blank), and identifies the user to analytics.
    static core::Future<core::Done> login(const QJsonObject &user, const std::optional<QString> &refreshToken,
                                          const std::optional<QString> &accessToken);
    // Replaces the cached user's map.
    static void updateCurrentUser(const QJsonObject &user);
    static core::CurrentUser updateCurrentUser(const core::CurrentUser &user);
    // Clears the expiry signal, analytics identity, catalog caches, cached user and both tokens.
    // Keychain failures are logged and passed over; a storage failure is reported as an error.
    static core::Future<core::Expected<core::Done, QString>> logout();

    // The refresh token's memory mirror, untrimmed.
    static std::optional<QString> refreshTokenValue();
    // Renews the access token; concurrent callers share one request and one result.
    static core::Future<std::optional<QString>> refreshAccessToken(const QString &baseUrl);
    // Stores renewed tokens; a blank value keeps the stored one.
    static core::Future<core::Done> refreshAuthTokens(const QString &accessToken,
                                                      const QString &refreshToken);
    static AuthRefreshFailureReason lastRefreshFailure();

    // "user-agent", "x-device-meta" and "x-device-id" built from QentDeviceInfo; empty when it holds none.
    static HeaderList deviceHeaders();

    // The refresh token: the mirror, else the keychain (then mirrored). An error means the
    // keychain could not be read, which is not the same as no token.
    static core::Future<core::Expected<std::optional<QString>, core::SecureStorageError>> readRefreshToken();
    // Writes the refresh token to the keychain (a failure is logged) and mirrors it in every case.
    static core::Future<core::Done> injectRefreshToken(const QString &refreshToken);

    // Test hooks: the renewal time-out, and a way back to the initial state.
    static void setRefreshTimeoutForTesting(int ms);
    static void resetForTesting();

private:
    // As injectRefreshToken; true when the keychain took it.
    static core::Future<bool> persistRefreshToken(const QString &refreshToken);
    // Removes the stored user, keeping the memory mirror, until the next sign-in or logout.
    static void keepUserInMemoryOnly();
};

} // namespace osvara::session
