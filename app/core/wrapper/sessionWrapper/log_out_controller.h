#pragma once
// The credential and storage part of logout. Every step runs even when an earlier one fails, so a
// failure never leaves half a session behind; the first failure is reported at the end.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QString>

namespace osvara::session {

class LogOutController {
public:
    static LogOutController &instance();

    // The session, key-value storage (but its kept prefixes), "/onboarding" as the last screen,
    // every biometric setting and credential.
    core::Future<core::Expected<bool, QString>> logOut();
};

} // namespace osvara::session
