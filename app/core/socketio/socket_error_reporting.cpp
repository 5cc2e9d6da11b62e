#include "core/socketio/socket_error_reporting.h"

#include "core/error/error_reporter.h"
#include "core/locator/service_locator.h"

namespace osvara::session {

void reportSocketRequestException(const SocketRequestException &exception)
{
    auto &services = core::locator();
    if (!services.isRegistered<core::ErrorReporter>())
        return;
    services.get<core::ErrorReporter>().report(exception);
}

} // namespace osvara::session
