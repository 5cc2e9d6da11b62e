/*
 * Sorts an address into a logo kind by strict URL parsing, and hands back a URL only when that
 * same sort accepts the address.
 */
#include "shared/service_logo_rule.h"

using namespace Qt::StringLiterals;

namespace osvara::shared {

LogoKind logoKindOf(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return LogoKind::none;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool isAddress =
        url.isValid() && (((scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty()) ||
                          scheme == u"file"_s || scheme == u"qrc"_s);
    if (!isAddress || url.path().isEmpty())
        return LogoKind::none;
    return url.path().endsWith(u".svg"_s, Qt::CaseInsensitive) ? LogoKind::vector : LogoKind::raster;
}

QUrl logoSourceOf(const QString &address)
{
    if (logoKindOf(address) == LogoKind::none)
        return {};
    return QUrl(address.trimmed(), QUrl::StrictMode);
}

} // namespace osvara::shared
