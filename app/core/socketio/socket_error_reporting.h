#pragma once
// Where the gateway client hands a failed request: the application's error reporter at run time,
// a recording stand-in in tests, nothing when none is given.
#include "core/socketio/socket_request_exception.h"

#include <functional>
#include <memory>

namespace osvara::core {
class ErrorReporter;
}

namespace osvara::session {

using SocketFailureReport = std::function<void(const SocketRequestException &exception)>;

// Reports each failure through the given reporter (throttled as the reporter is); a null reporter
// gives no report.
SocketFailureReport socketFailuresThrough(std::shared_ptr<core::ErrorReporter> reporter);

} // namespace osvara::session
