/*
 * Sets the headers from QentAuth::deviceHeaders on requests to the base origin, replacing a header
 * of the same name, and passes requests for other origins on without them.
 */
#include "core/interceptor/user_agent_interceptor.h"

#include "core/service/qentAuth/qent_auth.h"

using namespace Qt::StringLiterals;

namespace osvara::session {

UserAgentInterceptor::UserAgentInterceptor() : _log(core::QentLogger::load(u"UserAgentInterceptor"_s)) {}

void UserAgentInterceptor::onRequest(core::HttpRequest request, core::RequestHandler handler)
{
    // The device's identity is for the service alone.
    if (request.isToBaseOrigin())
        for (const auto &header : QentAuth::deviceHeaders())
            request.setHeader(header.first, header.second);
    handler.next(std::move(request));
}

} // namespace osvara::session
