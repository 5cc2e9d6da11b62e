#include "core/interceptor/content_type_interceptor.h"

using namespace Qt::StringLiterals;

namespace osvara::session {

ContentTypeInterceptor::ContentTypeInterceptor() : _log(core::QentLogger::load(u"ContentTypeInterceptor"_s))
{}

void ContentTypeInterceptor::onRequest(core::HttpRequest request, core::RequestHandler handler)
{
    if (request.multipart) {
        // The boundary must travel with the type, or the server cannot split the parts.
        request.setHeader(u"content-type"_s, u"multipart/form-data; boundary="_s +
                                                 QString::fromLatin1(request.multipart->boundary()));
    } else {
        request.setHeader(u"content-type"_s, u"application/json"_s);
    }
    handler.next(std::move(request));
}

} // namespace osvara::session
