#pragma once
// Interceptors of the shared HTTP client. Each phase hands its item on through a handler:
// next (to the following interceptor), resolve (answer with a response) or reject (fail).
#include "core/http/http_types.h"

#include <deque>
#include <functional>
#include <memory>

namespace osvara::core {

class RequestHandler {
public:
    std::function<void(HttpRequest)> next;
    std::function<void(HttpResponse)> resolve;
    std::function<void(HttpError)> reject;
};

class ResponseHandler {
public:
    std::function<void(HttpResponse)> next;
    std::function<void(HttpError)> reject;
};

class ErrorHandler {
public:
    std::function<void(HttpError)> next;
    std::function<void(HttpResponse)> resolve;
};

class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    virtual void onRequest(HttpRequest request, RequestHandler handler) { handler.next(std::move(request)); }
    virtual void onResponse(HttpResponse response, ResponseHandler handler)
    {
        handler.next(std::move(response));
    }
    virtual void onError(HttpError error, ErrorHandler handler) { handler.next(std::move(error)); }
};

// An interceptor that lets one request, one response and one error at a time through each of its
// phases; the next item of a phase starts when the previous one called its handler. A handler called
// after the interceptor is destroyed does nothing.
class QueuedHttpInterceptor : public HttpInterceptor {
public:
    void onRequest(HttpRequest request, RequestHandler handler) final;
    void onResponse(HttpResponse response, ResponseHandler handler) final;
    void onError(HttpError error, ErrorHandler handler) final;

protected:
    virtual void handleRequest(HttpRequest request, RequestHandler handler)
    {
        handler.next(std::move(request));
    }
    virtual void handleResponse(HttpResponse response, ResponseHandler handler)
    {
        handler.next(std::move(response));
    }
    virtual void handleError(HttpError error, ErrorHandler handler) { handler.next(std::move(error)); }

private:
    struct Lane {
        bool busy = false;
        std::deque<std::function<void()>> waiting;
    };
    void enqueue(Lane &lane, std::function<void(std::function<void()> done)> work);
    Lane _requests, _responses, _errors;
    // Expires with the interceptor: handlers still held by a pending answer check it first.
    std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace osvara::core
