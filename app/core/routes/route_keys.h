/*
 * Gives each page path one shared constant, so that code asking for a page and code matching a
 * request use the same text. The constants are inline, so all translation units that include this
 * header share one object for each name, and QStringLiteral lays the characters out at compile
 * time.
 */
#pragma once
// Route names of the application, compared exactly (letter case included).
#include <QString>

namespace osvara::core::routes {

inline const QString root = QStringLiteral("/");
inline const QString onboarding = QStringLiteral("/onboarding");
inline const QString onboardingSetup = QStringLiteral("/onboarding/setup");
inline const QString emailAuth = QStringLiteral("/email-auth");
// This name begins with the whole of "/email-auth", as "/onboarding/setup" does with
// "/onboarding", so a prefix test would take one page for the other.
inline const QString emailAuthVerify = QStringLiteral("/email-auth/verify");
inline const QString chatPage = QStringLiteral("/ChatPage");
inline const QString services = QStringLiteral("/services");
inline const QString serviceDetail = QStringLiteral("/service-detail");
inline const QString scheduledTasks = QStringLiteral("/scheduled-tasks");
inline const QString scheduledTaskDetails = QStringLiteral("/scheduled-task-details");
inline const QString integrations = QStringLiteral("/integrations");
inline const QString files = QStringLiteral("/files");
inline const QString runtime = QStringLiteral("/runtime");
inline const QString devicesSessions = QStringLiteral("/devices-sessions");
inline const QString notificationSettings = QStringLiteral("/notification-settings");
inline const QString contactSupport = QStringLiteral("/contact-support");
inline const QString account = QStringLiteral("/account");
inline const QString home = QStringLiteral("/home");
inline const QString creatorPromptDetail = QStringLiteral("/creator-prompt-detail");

} // namespace osvara::core::routes
