/*
 * Turns a URI into a link through a chain of checks, each ending in no link: origin first, then
 * path shape, kind and id.
 */
#include "feature/store/model/catalog_item_link.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace osvara::store {

std::optional<CatalogItemLink> CatalogItemLink::fromUri(const QUrl &uri, const QString &webHost)
{
    if (!uri.isValid())
        return std::nullopt;
    const QString scheme = uri.scheme();
    const QString host = uri.host();
    const bool app = scheme == u"osvara"_s && host == u"catalog"_s;
    // QUrl gives the host in lower case, so webHost is lowered to match. The empty check stops a
    // hostless https URI from equalling an unset webHost.
    const bool web = scheme == u"https"_s && !webHost.isEmpty() && host == webHost.toLower();
    if (!app && !web)
        return std::nullopt;
    // Exactly two segments: a trailing slash makes a third, empty one.
    const QString path = uri.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/'))
        return std::nullopt;
    // Dropping the leading slash makes "/skills/abc" two segments. The path is already decoded, so
    // a "%2F" within an id splits it and the link is refused.
    const QStringList segments = path.mid(1).split(u'/');
    if (segments.size() != 2)
        return std::nullopt;
    const QString &kind = segments.at(0);
    if (kind != skills && kind != aiTools)
        return std::nullopt;
    static const QRegularExpression idPattern(u"^[a-zA-Z0-9._-]{1,128}$"_s);
    if (!idPattern.match(segments.at(1)).hasMatch())
        return std::nullopt;
    return CatalogItemLink(kind, segments.at(1));
}

} // namespace osvara::store
