#pragma once
// Ends a session across the application: clears user-bound state of every area, the credentials
// and storage, navigates to the sign-in entry and closes the gateway connection.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QString>
#include <functional>

namespace osvara::session {

// What the other areas do on logout; set by the application where it builds them.
struct LogoutParticipants {
    std::function<void()> clearJourney;        // drops journey state and caches
    std::function<void()> invalidateUserScope; // chat and journey controllers built afresh
    std::function<core::Future<core::Done>()> disableNotificationRegistration;
    std::function<void(const QString &route)> clearAllTo; // replaces the navigation stack
    std::function<core::Future<core::Done>()> disconnectSocket;
};

class QentAppSession {
public:
    QentAppSession() = delete;

    static void setParticipants(LogoutParticipants participants);
    static const LogoutParticipants &participants();

    // Runs every step; the error (if a step of the credential part failed) comes after the
    // navigation and the socket clean-up have run all the same.
    static core::Future<core::Expected<core::Done, QString>>
    logOut(const QString &route = QStringLiteral("/onboarding"));

    // Runs the action and swallows its failure (a thrown one too).
    static core::Future<core::Done> ignoreFailure(const std::function<core::Future<core::Done>()> &action);
};

} // namespace osvara::session
