#pragma once
// Wire strings of onboarding: storage keys of the local draft, the realtime progress event and the
// flag of the status reply that lets the user into the workspace.
#include <QString>

namespace osvara::onboarding::keys {

inline const QString draftCurrentPrefix = QStringLiteral("osvara_onboarding_v12_");
inline const QString draftV11Prefix = QStringLiteral("osvara_onboarding_v11_");
inline const QString draftV10Prefix = QStringLiteral("osvara_onboarding_v10_");
inline const QString draftV9Prefix = QStringLiteral("osvara_onboarding_v9_");
inline const QString draftAnonymousUser = QStringLiteral("signed-in-user");

inline const QString progressEvent = QStringLiteral("onboarding:progress");

inline const QString workspaceState = QStringLiteral("workspaceState");
inline const QString interventionRequired = QStringLiteral("interventionRequired");
inline const QString canEnterChat = QStringLiteral("canEnterChat");
inline const QString provisioning = QStringLiteral("provisioning");

inline const QString flowV10 = QStringLiteral("subscription_v10");
inline const QString flowV11 = QStringLiteral("subscription_v11");
inline const QString flowV12 = QStringLiteral("subscription_v12");

inline constexpr int onboardingVersion = 12;

} // namespace osvara::onboarding::keys
