#pragma once
// Signs every request with one access token of the stand-in backend, for clients that run without a
// session.
#include "core/http/http_interceptor.h"

#include <QString>

namespace osvara::test {

class FixedBearerInterceptor final : public core::HttpInterceptor {
public:
    explicit FixedBearerInterceptor(QString token) : _token(std::move(token)) {}
    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        request.setHeader(QStringLiteral("authorization"), QStringLiteral("Bearer ") + _token);
        handler.next(std::move(request));
    }

private:
    QString _token;
};

} // namespace osvara::test
