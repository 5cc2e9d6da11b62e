/*
 * Splits a DSN text into scheme, host, port, keys, path and project id, and builds the ingestion
 * address from those parts. Parsing stops at the first rule the text breaks, so a SentryDsn it
 * returns has a host, a public key and a project id.
 */
#include "core/error/sentry_dsn.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

// Qt's address parser takes numeric forms only, so a host name other than localhost does not count
// as loopback; nothing is looked up.
bool isLoopback(const QString &host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

Expected<SentryDsn, QString> SentryDsn::parse(const QString &dsn)
{
    const QString trimmed = dsn.trimmed();
    if (trimmed.isEmpty())
        return unexpected(u"no error-reporting DSN is configured"_s);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return unexpected(u"the error-reporting DSN is not a valid address"_s);
    SentryDsn out;
    out._raw = trimmed;
    out._scheme = url.scheme().toLower();
    out._host = url.host();
    if (out._scheme != u"https"_s && !(out._scheme == u"http"_s && isLoopback(out._host)))
        return unexpected(u"the error-reporting DSN must use HTTPS"_s);
    out._port = url.port();
    out._publicKey = url.userName();
    out._secretKey = url.password();
    if (out._publicKey.isEmpty())
        return unexpected(u"the error-reporting DSN has no public key"_s);
    // Trailing slashes go first so that the last segment is the id: "/a/b/42/" gives id "42" and
    // path "/a/b", while "/42" gives an empty path.
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    out._projectId = slash < 0 ? QString() : path.mid(slash + 1);
    out._path = slash < 0 ? QString() : path.left(slash);
    if (out._projectId.isEmpty())
        return unexpected(u"the error-reporting DSN has no project id"_s);
    return out;
}

QUrl SentryDsn::envelopeUrl() const
{
    QUrl url;
    url.setScheme(_scheme);
    url.setHost(_host);
    if (_port > 0)
        url.setPort(_port);
    url.setPath(_path + u"/api/"_s + _projectId + u"/envelope/"_s);
    return url;
}

QStringList SentryDsn::secrets() const
{
    QStringList out{_raw, _publicKey};
    if (!_secretKey.isEmpty())
        out << _secretKey;
    return out;
}

} // namespace osvara::core
