/*
 * Answers questions about an address from its scheme, host and port alone, without any network
 * lookup.
 */
#include "core/http/url_policy.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace osvara::core {

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int fallback = scheme == u"https"_s || scheme == u"wss"_s ? 443
                         : scheme == u"http"_s || scheme == u"ws"_s ? 80
                                                                    : -1;
    return url.port(fallback);
}

} // namespace

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    // setAddress accepts only a literal address, so a host name other than localhost is not
    // loopback.
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    // An invalid address, or one without a host, shares an origin with nothing, not even itself.
    return a.isValid() && b.isValid() && !a.host().isEmpty() &&
           a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

bool isHttpsOrLoopback(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https"_s || (scheme == u"http"_s && isLoopbackHost(url.host()));
}

} // namespace osvara::core
