/*
 * Writes one debug line for each request, response and error while enabled, with the query left
 * off the address, and hands the item on through handler.next either way.
 */
#include "core/http/request_logger.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

RequestLogger::RequestLogger(bool enabled) : _enabled(enabled), _logger(QentLogger::load(u"RequestLogger"_s))
{}

void RequestLogger::onRequest(HttpRequest request, RequestHandler handler)
{
    if (_enabled)
        _logger.debug(u"--> "_s + QString::fromLatin1(request.method) + u' ' +
                      request.url().toString(QUrl::RemoveQuery));
    // The move comes last because the log line above still reads the request.
    handler.next(std::move(request));
}

void RequestLogger::onResponse(HttpResponse response, ResponseHandler handler)
{
    if (_enabled)
        _logger.debug(
            u"<-- %1 %2"_s.arg(response.statusCode).arg(response.request.url().toString(QUrl::RemoveQuery)));
    handler.next(std::move(response));
}

void RequestLogger::onError(HttpError error, ErrorHandler handler)
{
    // The kind is logged as its number in HttpErrorKind, so badResponse shows as 4.
    if (_enabled)
        _logger.debug(
            u"<-- error %1 %2"_s.arg(int(error.kind)).arg(error.request.url().toString(QUrl::RemoveQuery)));
    handler.next(std::move(error));
}

} // namespace osvara::core
