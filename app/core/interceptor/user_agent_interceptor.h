#pragma once
// Adds the device headers ("user-agent", "x-device-id", "x-device-meta") to every request for the
// service's own origin (the client's base address).
#include "core/http/http_interceptor.h"
#include "core/logging/qent_logger.h"

namespace osvara::session {

class UserAgentInterceptor : public core::HttpInterceptor {
public:
    UserAgentInterceptor();
    void onRequest(core::HttpRequest request, core::RequestHandler handler) override;

private:
    core::QentLogger _log;
};

} // namespace osvara::session
