#pragma once
// Sets the content type of every request of the shared client: JSON, or multipart form data.
#include "core/http/http_interceptor.h"
#include "core/logging/qent_logger.h"

namespace osvara::session {

class ContentTypeInterceptor : public core::HttpInterceptor {
public:
    ContentTypeInterceptor();
    void onRequest(core::HttpRequest request, core::RequestHandler handler) override;

private:
    core::QentLogger _log;
};

} // namespace osvara::session
