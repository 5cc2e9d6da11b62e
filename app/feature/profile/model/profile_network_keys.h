/*
 * Keeps the REST paths and fixed body values in one place. The repository takes its paths, target,
 * reason and education version from here, and onboardingBody takes the assistant's name, tone and
 * the onboarding version. Being inline, each string is one object shared by the sources that
 * include the header.
 */
#pragma once
// Wire strings of the profile REST client: paths, keys and the fixed values its bodies carry.
#include <QString>

namespace osvara::profile::netkeys {

// Serves as the list's path and as the base to which a session id is joined for a revoke.
inline const QString deviceSessions = QStringLiteral("/devices/sessions");
inline const QString computeTarget = QStringLiteral("/compute/target");
inline const QString hostedRuntime = QStringLiteral("/compute/hosted-runtime");
inline const QString hostedRuntimeRegister = QStringLiteral("/compute/hosted-runtime/register");
inline const QString accountDelete = QStringLiteral("/auth/account/delete");
inline const QString onboardingStatus = QStringLiteral("/users/onboarding/status");
inline const QString onboardingConfig = QStringLiteral("/users/onboarding/config");
inline const QString onboardingTimezones = QStringLiteral("/users/onboarding/timezones");
inline const QString onboardingDraft = QStringLiteral("/users/onboarding/draft");
inline const QString onboardingComplete = QStringLiteral("/users/onboarding/complete");
inline const QString onboardingRetryFinalization = QStringLiteral("/users/onboarding/retry-finalization");
inline const QString productEducation = QStringLiteral("/users/product-education");

// The one value setRuntimeTarget sends.
inline const QString cloudTarget = QStringLiteral("cloud");
inline const QString deleteReason = QStringLiteral("user_request");
inline const QString assistantName = QStringLiteral("Osvara");
inline const QString assistantTone = QStringLiteral("clear, encouraging, and concise");
// Goes into draft and completion bodies alike, so a change here affects both.
inline constexpr int onboardingVersion = 12;
// Sent with product-education updates; the matching GET carries no version.
inline constexpr int productEducationVersion = 1;

} // namespace osvara::profile::netkeys
