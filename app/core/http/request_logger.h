#pragma once
// Pretty-printing logger of requests, responses and errors; passes everything on unchanged.
// Its output is off by default; headers that carry credentials are never printed.
#include "core/http/http_interceptor.h"
#include "core/logging/qent_logger.h"

namespace osvara::core {

class RequestLogger : public HttpInterceptor {
public:
    explicit RequestLogger(bool enabled = false);
    void onRequest(HttpRequest request, RequestHandler handler) override;
    void onResponse(HttpResponse response, ResponseHandler handler) override;
    void onError(HttpError error, ErrorHandler handler) override;

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

private:
    bool _enabled;
    QentLogger _logger;
};

} // namespace osvara::core
