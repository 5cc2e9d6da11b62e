#include "core/socketio/socket_error_reporting.h"

#include "core/logging/qent_logger.h"

using namespace Qt::StringLiterals;

namespace osvara::session {

void reportSocketRequestException(const SocketRequestException &exception)
{
    // No error reporter in this build yet: the failure is only logged.
    core::QentLogger::load(u"ClientSocketService"_s)
        .warning(u"gateway request %1 (%2) failed: %3"_s.arg(exception.method, exception.category, exception.message));
}

} // namespace osvara::session
