#pragma once
// Why the most recent renewal of the access token failed.
#include <QString>

namespace osvara::session {

enum class AuthRefreshFailureReason { none, missingRefreshToken, rejected, temporary };

// "AuthRefreshFailureReason." followed by the value's name.
QString authRefreshFailureReasonText(AuthRefreshFailureReason reason);

} // namespace osvara::session
