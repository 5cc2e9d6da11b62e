#pragma once
// Attaches the access token to requests for the service's own origin (the client's base address),
// renews it when none is stored, and after a 401 or 403 renews it and repeats the request once on a
// client of its own; requests for any other origin go without a token. Queued: one request and one error at a
// time, so a burst of refused requests waits for one renewal.
#include "core/http/http_interceptor.h"
#include "core/logging/qent_logger.h"

namespace osvara::session {

class BearerTokenInterceptor : public core::QueuedHttpInterceptor {
public:
    BearerTokenInterceptor();

    // True for paths that never renew nor repeat ("/auth/google", "/auth/apple", "/auth/refresh").
    static bool isAuthPath(const QString &path);
    static bool shouldAttemptRefreshBeforeRequest(const core::HttpRequest &request);
    static bool shouldAttemptRefresh(const core::HttpError &error);
    // The same failure carrying a message a user can read, in its body as well.
    static core::HttpError friendlyAuthError(const core::HttpError &error);

protected:
    void handleRequest(core::HttpRequest request, core::RequestHandler handler) override;
    void handleError(core::HttpError error, core::ErrorHandler handler) override;

private:
    static void repeat(core::HttpError first, const QString &token, core::ErrorHandler handler);
    core::QentLogger _log;
};

} // namespace osvara::session
