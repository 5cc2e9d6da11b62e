/*
 * Wraps a reporter in a callback that shares its ownership; the callback is empty for a null
 * reporter, so test it before calling.
 */
#include "core/socketio/socket_error_reporting.h"

#include "core/error/error_reporter.h"

namespace osvara::session {

SocketFailureReport socketFailuresThrough(std::shared_ptr<core::ErrorReporter> reporter)
{
    if (!reporter)
        return {};
    return [reporter](const SocketRequestException &exception) { reporter->report(exception); };
}

} // namespace osvara::session
