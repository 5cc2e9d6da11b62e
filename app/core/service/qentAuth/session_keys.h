#pragma once
// Wire strings and storage keys of the session: endpoints, keychain entries, storage keys.
#include <QString>

namespace osvara::session {

// Keychain entry of the refresh token (the access token's entry is the build setting Env::token).
inline const QString kRefreshTokenKey = QStringLiteral("auth.refresh_token");
// The one service name under which every keychain entry of the application is kept.
inline const QString kKeychainService = QStringLiteral("app.osvara.desktop");

inline const QString kRefreshPath = QStringLiteral("/auth/refresh");
inline const QString kGoogleAuthPath = QStringLiteral("/auth/google");
inline const QString kAppleAuthPath = QStringLiteral("/auth/apple");
inline const QString kEmailRequestPath = QStringLiteral("/auth/email/request");
inline const QString kEmailVerifyPath = QStringLiteral("/auth/email/verify");

// Agent-catalog caches dropped on logout (storage only).
inline const QString kUserCatalogPrefix = QStringLiteral("mini_app_catalog_v2:");
inline const QString kComposerCatalogKey = QStringLiteral("composer_mini_app_catalog_v1");

// Request mark of a request repeated after a renewal.
inline const QString kAuthRetriedMark = QStringLiteral("_authRetried");

inline constexpr int kRefreshTimeoutMs = 45000;

} // namespace osvara::session
